#pragma once

#include <memory>

#include "JuceHeader.h"

class SDemoLibraryBuild;

/**
    What the first start of the user interface tells and offers, once the main window is up:
    one box for each thing that is missing (no music library, naming the Libraries folder
    looked in, with the offer to write the demo library there; no store set up, or the store
    not reachable; else, with a store to log in to, store passwords not remembered on this
    desktop), each also a log line: one box at most about the store. An accepted demo is
    written in the background and, once moved into the common folder, added to the catalogue;
    a failed one says why. Main thread.
*/
class SFirstRunHelp
{
public:
    /** Whether the application controller runs the help on a first run (the program turns it on). */
    static void SetEnabled(bool enabled);
    static bool IsEnabled();

    /** `window`: where boxes centre (may be null). */
    explicit SFirstRunHelp(juce::Component* window);
    ~SFirstRunHelp();
    SFirstRunHelp(const SFirstRunHelp&) = delete;
    SFirstRunHelp& operator=(const SFirstRunHelp&) = delete;

    /** The checks and their boxes, in order; an accepted demo starts building. */
    void Run();
    /** The tick: a demo build that has ended is completed (added, or its failure told). */
    void OnPeriodicalAction();
    /** Whether a demo build is under way. */
    bool IsBuildingDemo() const { return m_pDemo != nullptr; }

private:
    void CheckLibrary();
    /** Tells when no store is set up or it cannot be reached; true when it is there. */
    bool CheckStore();
    void CheckPasswords();
    void AddDemo();

    juce::Component::SafePointer<juce::Component> m_pWindow;
    std::unique_ptr<SDemoLibraryBuild> m_pDemo;
};
