#pragma once

namespace juce
{
class Component;
}

class SFileSpec;

/** The content updater: installs packages and runs the update of start-up. */
class SUpdateMgr
{
public:
    /** How a package is installed; the library installs downloads with handling 3. */
    enum EHandling
    {
        eHandlingNone = 0,
        eHandlingLibraryDownload = 3
    };

    /** The singleton, created on first use. */
    static SUpdateMgr* Get();
    /** Deletes the singleton. */
    static void Destroy();

    /** Installs a package; false when it was not installed (always, while the store is not available). */
    bool InstallFile(const SFileSpec& package, EHandling handling, juce::Component* window);
    /** Runs the update of start-up; the dialog's result (0: nothing ran). */
    long PerformStartupUpdate();
};
