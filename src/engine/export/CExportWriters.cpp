#include "engine/export/CExportWriters.h"

#include <memory>

#include "foundation/files/SFileSpec.h"
#include "foundation/jobs/SProgressBoxBase.h"
#include "foundation/system/SAppInfo.h"
#include "ui/dialogs/SProgressBox.h"

namespace
{
// How long the writer waits for the render between two looks at its progress. A box on the
// screen runs the message loop on each update, so the window keeps painting meanwhile.
constexpr int kPollMilliseconds = 5;
} // namespace

CExportWriters::CExportWriters(CExportRenderer& renderer, const CExportRange& range)
    : m_Renderer(renderer), m_Range(range)
{
}

bool CExportWriters::canReplace(const SFileSpec& target)
{
    if (!target.IsValid() || !target.IsLocal())
        return false;
    const juce::File file = target.GetJuceFile();
    if (!file.exists())
        return true;
    if (file.isDirectory() || target.IsLocked() || !file.hasWriteAccess())
        return false;
    return file.getParentDirectory().hasWriteAccess();
}

short CExportWriters::exportFile(const SFileSpec& target, const CExportOptions& options)
{
    if (!canReplace(target))
        return kCannotReplace;
    const juce::String path = target.GetJuceFile().getFullPathName();
    switch (options.exportType)
    {
    case 1: return exportFullSoundtrack(path, options);
    case 3: return exportCurrentSelection(path, options);
    case 4: return exportTracksIntoFiles(path, options);
    case 5: return exportLayersIntoFiles(path, options);
    case 6: return exportSelectedBlocksIntoFiles(path, options);
    default: return kBadRequest;
    }
}

short CExportWriters::exportFullSoundtrack(const juce::String& path, const CExportOptions& options)
{
    return runRender(1, path, options);
}

short CExportWriters::exportCurrentSelection(const juce::String& path, const CExportOptions& options)
{
    return runRender(3, path, options);
}

short CExportWriters::exportTracksIntoFiles(const juce::String& path, const CExportOptions& options)
{
    return runRender(4, path, options);
}

short CExportWriters::exportLayersIntoFiles(const juce::String& path, const CExportOptions& options)
{
    return runRender(5, path, options);
}

short CExportWriters::exportSelectedBlocksIntoFiles(const juce::String& path, const CExportOptions& options)
{
    return runRender(6, path, options);
}

bool CExportWriters::makeRequest(long exportType, const juce::String& path, const CExportOptions& options,
                                 CExportRequest& request) const
{
    bool fromLeftEdge = true;
    switch (exportType)
    {
    case 1: request.renderType = CExportRequest::kRenderMix; break;
    case 3: request.renderType = CExportRequest::kRenderMix; fromLeftEdge = false; break;
    case 4: request.renderType = CExportRequest::kRenderTracks; break;
    case 5: request.renderType = CExportRequest::kRenderLayers; break;
    case 6: request.renderType = CExportRequest::kRenderMix; fromLeftEdge = false; break;
    default: return false;
    }
    // Every kind, the selection included, renders at the rate the user chose.
    request.format = CExportFormat::fromChoices(options.quality, options.bitDepthChoice, options.fileType);
    request.destination = path;
    request.startFrame = fromLeftEdge ? m_Range.leftEdgeFrame : m_Range.startFrame;
    request.stopFrame = m_Range.startFrame + m_Range.lengthFrames;
    return true;
}

short CExportWriters::runRender(long exportType, const juce::String& path, const CExportOptions& options)
{
    CExportRequest request;
    if (!makeRequest(exportType, path, options, request))
        return kBadRequest;

    std::unique_ptr<SProgressBoxBase> ownBox;
    SProgressBoxBase* box = options.progressBox;
    if (box == nullptr)
    {
        // A box of the writer's own, with Cancel: without one on the screen the render would
        // hold the message thread until it ended, the window frozen and nothing to stop it by.
        ownBox = std::make_unique<SProgressBox>(nullptr, true);
        box = ownBox.get();
    }
    box->SetTitle(SAppInfo::Get()->GetProductName());
    box->Begin();
    // What is being made, by the name the user gave it; Cancel stops it.
    const juce::String name = options.shownName.isNotEmpty() ? options.shownName : juce::File(path).getFileName();
    box->SetTaskMessage(SString(juce::String("Exporting \"") + name + "\"..."));
    box->SetMaximumValue(100);
    box->SetCurrentValue(30);

    short result = kDone;
    if (box->IsCancelled())
        result = kCancelled; // Cancel was pressed while the box opened: nothing is rendered
    else if (!m_Renderer.renderAudio(request))
        result = kBadRequest;
    else
    {
        bool cancelled = false;
        while (m_Renderer.isRendering())
        {
            box->SetCurrentValue(static_cast<long>(m_Renderer.renderProgress()));
            if (box->IsCancelled())
            {
                m_Renderer.cancelRender();
                cancelled = true;
                result = kCancelled;
                break;
            }
            m_Renderer.waitForRender(kPollMilliseconds);
        }
        if (!cancelled)
        {
            int error = 0;
            if (!m_Renderer.renderResult(error))
                result = static_cast<short>(error != 0 ? error : kBadRequest);
        }
    }

    if (exportType == 1)
    {
        box->Finish();
        box->SetCurrentValue(options.renderStep ? 20 : 100);
    }
    else
    {
        box->SetCurrentValue(100);
        box->Finish();
    }
    return result;
}
