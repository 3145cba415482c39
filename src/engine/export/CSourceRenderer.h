#pragma once

#include <atomic>
#include <memory>

#include "engine/export/CExportRenderer.h"

class CExportSampleSource;

/**
    Renders a sample source into the request's file on a thread of its own, block by block,
    through `CExportFileWriter`. The file takes its name only when every frame of the request
    was written: a cancel gives -128 and a source that ends early gives error 1, and neither
    leaves a file behind.
*/
class CSourceRenderer : public CExportRenderer
{
public:
    /** Frames per block read from the source. */
    static constexpr int kBlockFrames = 4096;

    /** The source must outlive the renderer. */
    explicit CSourceRenderer(CExportSampleSource& source);
    ~CSourceRenderer() override;

    bool renderAudio(const CExportRequest& request) override;
    bool isRendering() const override;
    float renderProgress() const override { return m_Progress.load(); }
    void cancelRender() override;
    bool renderResult(int& error) const override;
    void waitForRender(int milliseconds) override;

private:
    class RenderThread;
    void render(const CExportRequest& request, juce::Thread& thread);

    CExportSampleSource& m_Source;
    std::unique_ptr<RenderThread> m_Thread;
    std::atomic<float> m_Progress{0.0f};
    std::atomic<bool> m_Success{false};
    std::atomic<int> m_Error{0};
    juce::WaitableEvent m_Ended{true};
};
