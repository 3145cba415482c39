#include "project/exporter/SExportEngine.h"

#include "project/exporter/SJuceExportEngine.h"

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
    // Without another factory installed, exports render through the program's sound engine.
    if (!Installed())
        Installed() = std::make_shared<SJuceExportEngineFactory>();
    return Installed();
}

void SExportEngineFactory::Install(std::shared_ptr<SExportEngineFactory> factory)
{
    Installed() = std::move(factory);
}
