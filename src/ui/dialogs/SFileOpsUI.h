#pragma once
// The interactive copy: file operations whose copy shows a progress box with a Stop button.

#include "foundation/files/SFileOps.h"

/**
    Copies with a progress box: the number of items still to copy, the current item's name, a
    bar, and a Stop button that ends the copy with -128 (the items copied before stay). At the
    end, stopped or not, the box shows no items remaining and a full bar for half a second.
    Unlike CopyNoUI, an item whose name the destination folder already holds is left alone
    there and counted as done. A large file updates the box while it is copied, and Stop
    also ends a copy half-way through a file, leaving nothing of it behind.
*/
class SFileOpsUI : public SFileOps
{
public:
    using SFileOps::SFileOps;

    /** The shortest time between two updates of the box while one file is copied (ms). */
    static constexpr int kUpdateIntervalMs = 50;
    /** How long the box stays, full, after the last item (ms). */
    static constexpr int kFinalPauseMs = 500;

    /**
        Copies every item into the destination folder keeping its name, or the first item to the
        destination's folder and name when the destination is not a folder. title names the
        box ("WINDOW_TITLE" when empty). 0, -128 when the user stopped, or the error that stopped
        the copy, whose text GetErrorText then gives.
    */
    int Copy(const SFileSpec& destination, const SString& title, juce::Component* window = nullptr) override;

    /** The text of the error that stopped the last failed copy ("-43 file "/a.wav"."); empty when none. */
    const SString& GetErrorText() const { return m_ErrorText; }
    /** The text of an error of an item: the error number, " file ", the path in quotes, a full stop. */
    static SString ErrorText(int error, const SFileSpec& item);

private:
    SString m_ErrorText;
};
