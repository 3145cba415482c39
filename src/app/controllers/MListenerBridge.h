#pragma once

#include "app/controllers/SProjectController.h"
#include "app/controllers/SProjectMessageListener.h"

#include <functional>

class SCueInfo;
class SRangeTime;
class SSeqTrack;

/**
 * The general message handlers an object can offer a listener bridge. An empty entry means the
 * object does not handle that message. Each handler returns whether later listeners still get
 * the message.
 */
struct MListenerHandlers
{
    std::function<bool(SChanges*)> OnSChanges;                              // 1
    std::function<bool(SSoundFile*)> OnFileImported;                        // 8
    std::function<bool(SSoundFile*)> OnFileClosed;                          // 9
    std::function<bool(SCueInfo*, const SRangeTime*)> OnInsertCue;          // 10
    std::function<bool(SSeqTrack*, const STime*)> OnInsertTrack;            // 11
    std::function<bool(const SBitFlags*)> OnLibrariesChanged;               // 12
    std::function<bool()> OnFramerateChanged;                               // 13
    std::function<bool()> OnCDMounted;                                      // 14
    std::function<bool()> OnCDDismounted;                                   // 15
    std::function<bool(SString*)> OnStatusMessage;                          // 16
    std::function<bool(const STime*, const STime*)> OnCuratorStartWithLength;  // 21
    std::function<bool(const SCuratorShowStruct*)> OnShowInCurator;         // 22
    std::function<bool(SSoundFile*)> OnWaveDataLoaded;                      // 27
    std::function<bool(unsigned long)> OnWaveLoadStatusChange;              // 30
    std::function<bool()> OnLoginChanged;                                   // 35
    std::function<bool()> OnStorePrefsChanged;                              // 36
    std::function<bool(unsigned long)> OnDisplayingModelessBox;             // 38
};

/**
 * The document message handlers an object can offer a project listener bridge. The first
 * argument is the sender's project controller, except for OnShowWaveData.
 */
struct MProjectListenerHandlers
{
    std::function<bool(SProjectController*)> OnDocumentOpened;                                     // 2
    std::function<bool(SProjectController*)> OnDocumentSwitchCurrent;                              // 3
    std::function<bool(SProjectController*)> OnDocumentClosed;                                     // 4
    std::function<bool(SProjectController*, SSeqTrackBase*, SBitFlags*)> OnTrackChanged;           // 5
    std::function<bool(SProjectController*, const SBitFlags*)> OnDocumentChanged;                  // 6
    std::function<bool(SProjectController*, const STime*)> OnPlayheadPosChanged;                   // 19
    std::function<bool(SProjectController*, const STime*)> OnPlayheadLocate;                       // 20
    std::function<bool(SProjectController*, int, const STime*)> OnSequencePlaybackAction;          // 23
    std::function<bool(SProjectController*)> OnRefVideoChanged;                                    // 24
    std::function<bool(SProjectController*, const float*)> OnSoundtrackVolumeChanged;              // 25
    std::function<bool()> OnShowWaveData;                                                          // 28
    std::function<bool(SProjectController*, SSoundFile*, unsigned long*)> OnIsSoundFileUsed;       // 29
    std::function<bool(SProjectController*, unsigned long)> OnUndoRedoStatus;                      // 31
    std::function<bool(SProjectController*)> OnClearDocumentUndos;                                 // 32
};

/** Every handler an object can offer a bridge: the general ones and the document ones. */
struct MBridgeHandlers : MListenerHandlers, MProjectListenerHandlers
{
};

/**
 * An object that is not a listener itself (a toolkit component, a controller) but receives
 * broadcast messages through a bridge. It names the handlers it implements; a bridge asks once,
 * when the object connects, and forwards only those messages.
 */
class MBridgedObject
{
public:
    virtual ~MBridgedObject() = default;

    /** The handlers this object implements; the entries left empty are not forwarded. */
    virtual MBridgeHandlers GetBridgeHandlers() = 0;
};

/**
 * A listener that forwards the general messages to a connected object, for the handlers the
 * object implemented when it connected. The object is not owned and must outlive the bridge.
 * A message without a recorded handler passes the bridge with the result true.
 *
 * Messages 10 and 11 (insert cue, insert track) are forwarded like the others. The one object
 * that acts on them is the application's shell, through its own bridge (AppShell); the main
 * window's listeners leave both messages alone, so each insertion happens once.
 */
class MListenerBridge : public SProjectMessageListener
{
public:
    /** Registers the bridge and records the object's general handlers (none for null). */
    explicit MListenerBridge(MBridgedObject* object);

    /** Connects another object (or null), forgetting the old object's handlers first. */
    virtual void ConnectObject(MBridgedObject* object);

    /** The connected object, or null. */
    MBridgedObject* GetConnectedObject() const { return m_pObject; }

    bool OnSChanges(SChanges* record) override;
    bool OnFileImported(SSoundFile* file) override;
    bool OnFileClosed(SSoundFile* file) override;
    bool OnInsertCue(SCueInfo* cue, const SRangeTime* range) override;
    bool OnInsertTrack(SSeqTrack* track, const STime* time) override;
    bool OnLibrariesChanged(const SBitFlags& flags) override;
    bool OnFramerateChanged() override;
    bool OnCDMounted() override;
    bool OnCDDismounted() override;
    bool OnStatusMessage(SString* text) override;
    bool OnCuratorStartAndLength(const STime* start, const STime* length) override;
    bool OnShowInCurator(const SCuratorShowStruct* request) override;
    bool OnWaveDataLoaded(SSoundFile* file) override;
    bool OnWaveLoadStatusChange(unsigned long status) override;
    bool OnLoginChanged() override;
    bool OnStorePrefsChanged() override;
    bool OnDisplayingModelessBox(unsigned long opening) override;

protected:
    /** Clears the recorded general handlers, then records those the connected object implements. */
    void PrecheckConnectedMethods();

    MBridgedObject* m_pObject = nullptr;

private:
    MListenerHandlers m_General;
};

/** A bridge that also forwards the document messages. */
class MProjectListenerBridge : public MListenerBridge
{
public:
    /** Registers the bridge and records the object's general and document handlers. */
    explicit MProjectListenerBridge(MBridgedObject* object);

    void ConnectObject(MBridgedObject* object) override;

    bool OnDocumentOpened(SProjectController* controller) override;
    bool OnDocumentClosed(SProjectController* controller) override;
    bool OnDocumentChanged(SProjectController* controller, const SBitFlags& flags) override;
    bool OnDocumentSwitchCurrent(SProjectController* controller) override;
    bool OnPlayheadLocate(SProjectController* controller, const STime* position) override;
    bool OnPlayheadPosChanged(SProjectController* controller, const STime* position) override;
    bool OnSequencePlaybackAction(SProjectController* controller, eSequencePlaybackAction action,
                                  const STime* time) override;
    bool OnSoundtrackVolumeChanged(SProjectController* controller, const float* volume) override;
    bool OnRefVideoChanged(SProjectController* controller) override;
    bool OnTrackChanged(SProjectController* controller, SSeqTrackBase* track, SBitFlags& flags) override;
    bool OnShowWaveData() override;
    bool OnIsSoundFileUsed(SProjectController* controller, SSoundFile* file, unsigned long* count) override;
    bool OnUndoRedoStatus(SProjectController* controller, unsigned long status) override;
    bool OnClearDocumentUndos(SProjectController* controller) override;

protected:
    /** Clears the recorded document handlers, then records those the connected object implements. */
    void PrecheckConnectProjectMethods();

private:
    MProjectListenerHandlers m_Document;
};
