/*
 * Runs one render at a time on a worker thread that pulls blocks from the sample source and passes
 * them to the file writer. The worker reports back only through the progress, success and error
 * atomics and the end event, which the caller polls. The success flag is already true while the
 * render runs, so the result means something only once the render has ended.
 */
#include "engine/export/CSourceRenderer.h"

#include "engine/export/CExportFileWriter.h"
#include "engine/export/CExportSampleSource.h"

namespace
{
constexpr int kCancelled = -128;
constexpr int kShortRead = 1;
} // namespace

class CSourceRenderer::RenderThread : public juce::Thread
{
public:
    RenderThread(CSourceRenderer& owner, const CExportRequest& request)
        : juce::Thread("ExportRenderThread"), m_Owner(owner), m_Request(request)
    {
    }
    void run() override
    {
        m_Owner.render(m_Request, *this);
        // Signalled after the result is stored; the thread may still count as running for a moment
        // afterwards.
        m_Owner.m_Ended.signal();
    }

private:
    CSourceRenderer& m_Owner;
    CExportRequest m_Request;
};

CSourceRenderer::CSourceRenderer(CExportSampleSource& source) : m_Source(source) {}

CSourceRenderer::~CSourceRenderer()
{
    cancelRender();
}

bool CSourceRenderer::renderAudio(const CExportRequest& request)
{
    // Joins the previous worker first, so two threads never write the result fields or read the
    // source at once.
    cancelRender();
    if (request.destination.isEmpty() || request.stopFrame <= request.startFrame)
        return false;
    m_Progress = 0.0f;
    // The worker writes the result only on failure, so success has to be set before it starts.
    m_Success = true;
    m_Error = 0;
    m_Ended.reset();
    m_Thread = std::make_unique<RenderThread>(*this, request);
    m_Thread->startThread();
    return true;
}

bool CSourceRenderer::isRendering() const
{
    return m_Thread != nullptr && m_Thread->isThreadRunning();
}

void CSourceRenderer::cancelRender()
{
    if (m_Thread == nullptr)
        return;
    m_Thread->signalThreadShouldExit();
    while (!m_Thread->waitForThreadToExit(20))
    {
    }
    m_Thread.reset();
}

bool CSourceRenderer::renderResult(int& error) const
{
    error = m_Error;
    return m_Success;
}

void CSourceRenderer::waitForRender(int milliseconds)
{
    m_Ended.wait(milliseconds);
}

void CSourceRenderer::render(const CExportRequest& request, juce::Thread& thread)
{
    auto fail = [this](int error) {
        m_Error = error;
        m_Success = false;
    };

    int error = 0;
    if (!m_Source.prepareToRender(request, error))
        return fail(error != 0 ? error : 1);
    const int channels = m_Source.getNumChannels();
    const std::uint64_t total = m_Source.getTotalFrames();
    if (channels <= 0 || total == 0)
        return fail(1);

    CExportFileWriter writer(juce::File(request.destination));
    if (!writer.open(request.format, channels, error))
        return fail(error);

    juce::AudioBuffer<float> block(channels, kBlockFrames);
    std::uint64_t written = 0;
    while (written < total)
    {
        if (thread.threadShouldExit())
            return fail(kCancelled); // the writer removes its temporary file
        // The last block is cut to what remains: 10000 frames are asked for as 4096, 4096 and
        // 1808.
        const int wanted = static_cast<int>(std::min<std::uint64_t>(kBlockFrames, total - written));
        const int got = m_Source.readFrames(block, wanted);
        if (got <= 0)
            return fail(thread.threadShouldExit() ? kCancelled : kShortRead);
        if (!writer.write(block, got))
            return fail(writer.failure());
        written += static_cast<std::uint64_t>(got);
        m_Progress = static_cast<float>(100.0 * static_cast<double>(written) / static_cast<double>(total));
    }
    if (!writer.commit(error))
        return fail(error);
    m_Progress = 100.0f;
}
