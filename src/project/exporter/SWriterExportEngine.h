#pragma once

#include <memory>

#include "engine/export/CExportWriters.h"
#include "project/exporter/SExportEngine.h"

/**
    An export engine over an offline renderer: the engine's export writers turn the settings
    into the render request of the range (frames at the session rate, 48000 Hz, from the
    setup's times) and wait for the renderer behind the settings' progress box.
*/
class SWriterExportEngine : public SExportEngine
{
public:
    /** The session rate the bridge gives every engine session. */
    static constexpr double kSessionRate = 48000.0;

    /** The renderer lives as long as the engine. */
    SWriterExportEngine(const SExportEngineSetup& setup, std::shared_ptr<CExportRenderer> renderer);

    short ExportFile(const SFileSpec& target, const SExportSettings& settings) override;

    /** The frames of the setup's times: floor(rate × seconds + 0.5), negative times as 0. */
    static CExportRange RangeOf(const SExportEngineSetup& setup);

private:
    std::shared_ptr<CExportRenderer> m_pRenderer;
    CExportRange m_Range;
};
