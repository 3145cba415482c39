/*
 * Translates export requests into the mixer's render requests and forwards every other call to the
 * mixer, which holds all state of the render.
 */
#include "engine/render/CMixerRenderer.h"

#include "engine/mixer/CMixer.h"
#include "engine/render/CAudioRenderInfo.h"

bool CMixerRenderer::renderAudio(const CExportRequest& request)
{
    CAudioRenderInfo info;
    info.setDestination(request.destination);
    // The first value out of range ends the call before the mixer is touched. The start has no
    // check here; CMixer::renderAudio refuses one at or past the stop.
    if (!info.setRenderType(request.renderType) || !info.setRenderFileType(request.format.fileType) ||
        !info.setBitDepth(request.format.bitDepth, request.format.isFloat) || !info.setStopPosition(request.stopFrame))
        return false;
    info.setStartPosition(request.startFrame);
    info.setSampleRate(request.format.sampleRate);
    int error = 0;
    // The error is not passed on; callers get a render's error from renderResult.
    return m_Mixer.renderAudio(info, error);
}

bool CMixerRenderer::isRendering() const
{
    return m_Mixer.isRendering();
}

float CMixerRenderer::renderProgress() const
{
    return m_Mixer.renderProgress();
}

void CMixerRenderer::cancelRender()
{
    m_Mixer.cancelRender();
}

bool CMixerRenderer::renderResult(int& error) const
{
    return m_Mixer.renderResult(error);
}

void CMixerRenderer::waitForRender(int milliseconds)
{
    m_Mixer.waitForRender(milliseconds);
}
