#pragma once

#include <atomic>
#include <future>
#include <thread>

#include "JuceHeader.h"

/**
    What the start's first windows need from disk, read on a thread of its own while the
    toolkit and the core start: the system's font list and the regular typeface
    (`SFontTypeface`), the splash's picture (decoded, handed to the splash when it is made), and
    then the pictures the main window shows first (`SImage::ReadPicturesAhead`; a picture the
    main window needs before the thread came to it is read by the main thread as ever). Lives
    in `main`'s scope, around the toolkit's whole run. The main window waits for the thread
    when its start-up is done (`AwaitPictures`), so the thread has ended before the toolkit
    shuts down; its end stops a thread still reading and lets go of what nobody took. One at
    a time.
*/
class SStartupReadAhead
{
public:
    /** Starts reading; `picture` is the splash's picture file. */
    explicit SStartupReadAhead(const juce::File& picture);
    ~SStartupReadAhead();

    SStartupReadAhead(const SStartupReadAhead&) = delete;
    SStartupReadAhead& operator=(const SStartupReadAhead&) = delete;

    /**
        The picture of `file` read ahead, waiting for it if the thread is still reading; an
        invalid image when none is read ahead for that file (or it was taken already), and the
        caller reads the file itself. Main thread.
    */
    static juce::Image Take(const juce::File& file);
    /** Waits until the thread has read everything (at once when there is no read-ahead). Main thread. */
    static void AwaitPictures();

private:
    juce::File m_File;
    std::promise<juce::Image> m_PicturePromise;
    std::future<juce::Image> m_Picture;
    std::atomic<bool> m_Stop{false};
    std::thread m_Thread;
};
