#include "project/exporter/SExportEngine.h"

namespace
{
std::shared_ptr<SExportEngineFactory>& Installed()
{
    static std::shared_ptr<SExportEngineFactory> factory;
    return factory;
}
} // namespace

std::shared_ptr<SExportEngineFactory> SExportEngineFactory::GetInstalled()
{
    return Installed();
}

void SExportEngineFactory::Install(std::shared_ptr<SExportEngineFactory> factory)
{
    Installed() = std::move(factory);
}
