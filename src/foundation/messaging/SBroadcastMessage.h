#pragma once

#include <cstdint>

/**
 * The numbered messages of the program-wide broadcaster. The numbers are fixed: the queue is
 * sorted by them and every listener dispatches on them.
 */
enum eBroadcastMessage : std::int32_t
{
    kMsgNone = 0,                     ///< not a message; a change record's owner without one
    kMsgSChanges = 1,                 ///< a change record has pending changes
    kMsgDocumentOpened = 2,
    kMsgDocumentSwitchCurrent = 3,
    kMsgDocumentClosed = 4,
    kMsgTrackChanged = 5,
    kMsgDocumentChanged = 6,
    kMsgPerformTask = 7,              ///< first parameter: an SBroadcastTask to run
    kMsgFileImported = 8,
    kMsgFileClosed = 9,
    kMsgInsertCue = 10,
    kMsgInsertTrack = 11,
    kMsgLibrariesChanged = 12,
    kMsgFramerateChanged = 13,
    kMsgCDMounted = 14,
    kMsgCDDismounted = 15,
    kMsgStatusMessage = 16,
    kMsgPlayerFocused = 17,
    kMsgPlayStateChanged = 18,
    kMsgPlayheadPosChanged = 19,
    kMsgPlayheadLocate = 20,
    kMsgCuratorStartAndLength = 21,
    kMsgShowInCurator = 22,
    kMsgSequencePlaybackAction = 23,
    kMsgRefVideoChanged = 24,
    kMsgSoundtrackVolumeChanged = 25,
    kMsgUnused26 = 26,
    kMsgWaveDataLoaded = 27,
    kMsgShowWaveData = 28,
    kMsgIsSoundFileUsed = 29,
    kMsgWaveLoadStatusChange = 30,
    kMsgUndoRedoStatus = 31,
    kMsgClearDocumentUndos = 32,
    kMsgAppModeChange = 33,           ///< the application or host-link mode changed
    kMsgCartChanged = 34,
    kMsgLoginChanged = 35,
    kMsgStorePrefsChanged = 36,
    kMsgAsyncBrowserCompleted = 37,
    kMsgDisplayingModelessBox = 38,
    kMsgSendProjectToAvidStudio = 39,
    kMsgCancelToAvidStudio = 40,
    kMsgSendToAdobe = 41,
    kMsgSendCancelToAdobe = 42,
    kMsgSendToVegas = 43,
    kMsgSendCancelToVegas = 44,
    kMsgReserved45 = 45,
    kMsgClearSoundEngine = 46,
    kMsgReinitSoundEngine = 47,
};

/**
 * The identity of a message's sender document. It holds nothing: only its address matters,
 * and listeners compare it with the document they serve. A document's project controller
 * derives from it first, so the controller and its identity share one address.
 */
class SMessageId
{
public:
    virtual ~SMessageId() = default;
};

/**
 * A unit of work carried by message 7: when the message is delivered, the broadcaster runs
 * the task instead of handing the message to listeners. The poster keeps ownership and keeps
 * the task alive until it has run or its message has been deleted from the queue.
 */
class SBroadcastTask
{
public:
    virtual ~SBroadcastTask() = default;

    /** Does the task's work on the thread that delivers the message. */
    virtual void Run() = 0;
};

/** One posted message: its number, its sender (null for a global message) and two parameters. */
struct SBroadcastMessage
{
    eBroadcastMessage m_Message = kMsgNone;
    SMessageId* m_pId = nullptr;
    void* m_pParam1 = nullptr;
    void* m_pParam2 = nullptr;

    /** Two messages are equal when all four fields are. */
    friend bool operator==(const SBroadcastMessage&, const SBroadcastMessage&) = default;
};
