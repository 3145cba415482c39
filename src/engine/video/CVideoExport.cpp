/*
 * Checks that a video has sound and a known length before handing it to the extractor, and turns
 * down muxing with a fixed error.
 */
#include "engine/video/CVideoExport.h"

#include "engine/video/CMediaInput.h"
#include "engine/video/VideoSoundExtractor.h"

bool CVideoExport::extractAudio(const juce::String& video, const juce::String& out, int rate, int& error,
                                SProgressBoxBase* progress)
{
    {
        // The probe lives only in this block, so it is gone before the extractor starts on the
        // same file.
        CMediaInput input;
        if (!input.open(video, error))
            return false;
        if (input.context()->nb_streams == 0 || input.bestStream(AVMEDIA_TYPE_AUDIO) < 0 || input.durationInSeconds() <= 0.0)
        {
            error = 1;
            return false;
        }
    }
    VideoSoundExtractor extractor;
    extractor.setProgressBox(progress);
    return extractor.extractAudio(video, out, rate, error);
}

bool CVideoExport::muxAudio(const juce::String&, CAudioRenderInfo&, int& error)
{
    error = 7;
    return false;
}
