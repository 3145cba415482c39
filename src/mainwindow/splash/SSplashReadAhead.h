#pragma once

#include <future>

#include "JuceHeader.h"

/**
    What the start-up splash needs from disk, read on a thread of its own while the program
    starts: its picture (decoded, handed to the splash when it is made), the system's font
    list and the regular typeface its text is laid out with (`SFontTypeface`). Lives in `main`'s scope, around the toolkit's whole run;
    its end waits for the thread and lets go of a picture or typeface nobody took. One at a time.
*/
class SSplashReadAhead
{
public:
    /** Starts reading the picture file and the font list. */
    explicit SSplashReadAhead(const juce::File& picture);
    ~SSplashReadAhead();

    SSplashReadAhead(const SSplashReadAhead&) = delete;
    SSplashReadAhead& operator=(const SSplashReadAhead&) = delete;

    /**
        The picture of `file` read ahead, waiting for it if the thread is still reading; an
        invalid image when none is read ahead for that file (or it was taken already), and the
        caller reads the file itself. Main thread.
    */
    static juce::Image Take(const juce::File& file);

private:
    juce::File m_File;
    std::future<juce::Image> m_Picture;
};
