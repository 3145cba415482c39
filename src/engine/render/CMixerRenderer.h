#pragma once

#include "engine/export/CExportRenderer.h"

class CMixer;

/**
    The export writers' renderer over a mixer: each export request becomes a render request
    (CAudioRenderInfo) of the mixer's session, rendered by CMixer::renderAudio.
*/
class CMixerRenderer : public CExportRenderer
{
public:
    /** The mixer must outlive the renderer. */
    explicit CMixerRenderer(CMixer& mixer) : m_Mixer(mixer) {}

    bool renderAudio(const CExportRequest& request) override;
    bool isRendering() const override;
    float renderProgress() const override;
    void cancelRender() override;
    bool renderResult(int& error) const override;
    void waitForRender(int milliseconds) override;

private:
    CMixer& m_Mixer;
};
