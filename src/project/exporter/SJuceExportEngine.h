#pragma once

#include "project/exporter/SExportEngine.h"

/**
    The program's export engines: a new `SJuceSoundEngine` of the range's track for every
    range, its session built from the track (solo as the setup says), located at the range's
    start with the range's length, the soundtrack volume and the left edge, which writes the
    file through the engine's export writers and is destroyed afterwards.
*/
class SJuceExportEngineFactory : public SExportEngineFactory
{
public:
    std::unique_ptr<SExportEngine> MakeEngine(const SExportEngineSetup& setup) override;
};
