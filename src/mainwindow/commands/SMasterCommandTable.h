#pragma once
// Every application command as data: for each of the 93 ids, its names, category, default
// keys, who answers it (the main window or the document tab), when it is active or ticked and
// what the window does. The tab's rows take their texts and keys from the tab's own table, so
// each command is described once.

#include <vector>

#include "JuceHeader.h"

class SMasterWindow;

/** One application command. */
struct SMasterCommand
{
    using Rule = bool (*)(SMasterWindow&);
    using Action = void (*)(SMasterWindow&);

    juce::CommandID id;
    const char* name;
    const char* description;
    const char* category;
    /** The default keys (the toolkit's command modifier is Ctrl here). */
    std::vector<juce::KeyPress> keys;
    /** True: the document tab answers and performs it; the window reports it disabled. */
    bool document = false;
    /** Null: always active. */
    Rule active = nullptr;
    /** Null: never ticked. */
    Rule ticked = nullptr;
    /** Null: performing it does nothing (and counts as done). */
    Action perform = nullptr;
};

class SMasterCommandTable
{
public:
    /** The window's own command ids (the tab's are STimelineCommandTable's). */
    enum eCommandId : juce::CommandID
    {
        kNew = 0x2000,
        kOpen = 0x2001,
        kOpenRecent = 0x2002,
        kClose = 0x2008,
        kSave = 0x2009,
        kSaveAs = 0x200a,
        kRevert = 0x200b,
        kExport = 0x200c,
        kExportCutVideo = 0x200d,
        kSendToPremiere = 0x200e,
        kSendToAfterEffects = 0x200f,
        kSendToFCPX = 0x2010,
        kSendToAvidStudio = 0x2011,
        kSendToSonyVegas = 0x2012,
        kCancelPlugin = 0x2013,
        kReport = 0x2014,
        kImportAudio = 0x2015,
        kImportFCPX = 0x2016,
        kImportAvid = 0x2017,
        kCloseFiles = 0x2018,
        kSelectUnused = 0x2019,
        kShowFile = 0x201a,
        kChooseVideo = 0x201b,
        kCloseVideo = 0x201c,
        kImportVideoAudio = 0x201d,
        kProjectSettings = 0x201e,
        kQuit = 0x201f,
        kSelectAll = 0x210a,
        kShowWaveforms = 0x2204,
        kCollapseByDefault = 0x2208,
        kAutoAudition = 0x2209,
        kSnapping = 0x220a,
        kScrollDuringPlayback = 0x220b,
        kPlayFromStart = 0x2500,
        kPlayStop = 0x2501,
        kStop = 0x2502,
        kSkipBack = 0x2503,
        kSkipForward = 0x2504,
        kLibraryUpdateCheck = 0x2600,
        kPreferences = 0x2601
    };

    /** The 93 commands in the order the window lists them. */
    static const std::vector<SMasterCommand>& Get();
    /** The command of an id, or null for an id no table knows. */
    static const SMasterCommand* Find(juce::CommandID id);
    /** The ids in order. */
    static void GetAllCommands(juce::Array<juce::CommandID>& ids);
    /** Fills the record as the window answers it; false (untouched) for an id outside the table. */
    static bool GetCommandInfo(juce::CommandID id, juce::ApplicationCommandInfo& info, SMasterWindow& window);
    /** Runs the window's action; true for every id of the table, false for any other. */
    static bool Perform(juce::CommandID id, SMasterWindow& window);
};
