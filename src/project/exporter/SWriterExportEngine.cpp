/*
 * Exports one range through CExportWriters, turning the setup's times into whole session frames
 * once, at construction, and keeping shared ownership of the renderer for later ExportFile calls.
 */
#include "project/exporter/SWriterExportEngine.h"

#include <cmath>

#include "project/export/SExportEngineOptions.h"

namespace
{
std::uint64_t FramesOf(const STime& time)
{
    // Adding 0.5 before floor rounds to the nearest frame: 10.4 gives 10 and 10.5 gives 11.
    // Negative times become 0, as the result is unsigned.
    const double frames = std::floor(SWriterExportEngine::kSessionRate * time.GetSeconds() + 0.5);
    return frames > 0.0 ? static_cast<std::uint64_t>(frames) : 0;
}
} // namespace

SWriterExportEngine::SWriterExportEngine(const SExportEngineSetup& setup, std::shared_ptr<CExportRenderer> renderer)
    : m_pRenderer(std::move(renderer)), m_Range(RangeOf(setup))
{
}

CExportRange SWriterExportEngine::RangeOf(const SExportEngineSetup& setup)
{
    CExportRange range;
    range.leftEdgeFrame = FramesOf(setup.leftEdge);
    range.startFrame = FramesOf(setup.start);
    range.lengthFrames = FramesOf(setup.length);
    return range;
}

short SWriterExportEngine::ExportFile(const SFileSpec& target, const SExportSettings& settings)
{
    if (!m_pRenderer)
        return CExportWriters::kBadRequest;
    CExportWriters writers(*m_pRenderer, m_Range);
    return writers.exportFile(target, MakeEngineExportOptions(settings));
}
