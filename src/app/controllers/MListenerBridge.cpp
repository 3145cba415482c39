/*
 * Relays each listener message to the function recorded for it, in m_General for the general
 * messages and m_Document for those about a project. Connecting an object copies its handlers out
 * of GetBridgeHandlers, and from then on a message reads only these two tables, so a handler the
 * object starts to offer later goes unnoticed until it is connected again. Both classes send their
 * messages through Forward, whose answer goes back to the broadcaster unchanged.
 */
#include "app/controllers/MListenerBridge.h"

#include <utility>

namespace
{
// One forwarding step: with no recorded handler the message passes (true); otherwise the
// handler's answer decides whether later listeners get the message. The handler is called
// through a copy, so a handler that reconnects the bridge does not destroy itself mid-call.
template <typename Handler, typename... Args>
bool Forward(const Handler& recorded, Args&&... args)
{
    // Calling an empty std::function throws std::bad_function_call, so the missing handler has to
    // be answered here, before the call.
    if (!recorded)
        return true;
    const Handler handler = recorded;
    return handler(std::forward<Args>(args)...);
}
} // namespace

// ---------------------------------------------------------------------------------------------
// MListenerBridge

MListenerBridge::MListenerBridge(MBridgedObject* object)
    : m_pObject(object)
{
    // For null the table stays as constructed, with every entry empty. A virtual call made here
    // would not reach a derived class yet, so MProjectListenerBridge fills its own table in its
    // own constructor.
    if (object != nullptr)
        PrecheckConnectedMethods();
}

void MListenerBridge::ConnectObject(MBridgedObject* object)
{
    // The pointer has to change first, because the precheck reads m_pObject to find out whom to
    // ask.
    m_pObject = object;
    PrecheckConnectedMethods();
}

void MListenerBridge::PrecheckConnectedMethods()
{
    // Emptying the table before the null test is what makes ConnectObject(nullptr) a disconnect:
    // every general message then returns true without reaching the old object.
    m_General = MListenerHandlers();
    // GetBridgeHandlers returns both sets in one MBridgeHandlers; this assignment keeps only its
    // MListenerHandlers part and drops the document entries.
    if (m_pObject != nullptr)
        m_General = m_pObject->GetBridgeHandlers();
}

bool MListenerBridge::OnSChanges(SChanges* record) { return Forward(m_General.OnSChanges, record); }
bool MListenerBridge::OnFileImported(SSoundFile* file) { return Forward(m_General.OnFileImported, file); }
bool MListenerBridge::OnFileClosed(SSoundFile* file) { return Forward(m_General.OnFileClosed, file); }
bool MListenerBridge::OnInsertCue(SCueInfo* cue, const SRangeTime* range)
{
    return Forward(m_General.OnInsertCue, cue, range);
}
bool MListenerBridge::OnInsertTrack(SSeqTrack* track, const STime* time)
{
    return Forward(m_General.OnInsertTrack, track, time);
}
// Handlers take the flags by pointer. It is the address of the sender's own object, so it is never
// null, but a handler must not keep it after returning.
bool MListenerBridge::OnLibrariesChanged(const SBitFlags& flags)
{
    return Forward(m_General.OnLibrariesChanged, &flags);
}
bool MListenerBridge::OnFramerateChanged() { return Forward(m_General.OnFramerateChanged); }
bool MListenerBridge::OnCDMounted() { return Forward(m_General.OnCDMounted); }
bool MListenerBridge::OnCDDismounted() { return Forward(m_General.OnCDDismounted); }
bool MListenerBridge::OnStatusMessage(SString* text) { return Forward(m_General.OnStatusMessage, text); }
// The handler entry for this message is spelled OnCuratorStartWithLength, unlike the method.
bool MListenerBridge::OnCuratorStartAndLength(const STime* start, const STime* length)
{
    return Forward(m_General.OnCuratorStartWithLength, start, length);
}
bool MListenerBridge::OnShowInCurator(const SCuratorShowStruct* request)
{
    return Forward(m_General.OnShowInCurator, request);
}
bool MListenerBridge::OnWaveDataLoaded(SSoundFile* file) { return Forward(m_General.OnWaveDataLoaded, file); }
bool MListenerBridge::OnWaveLoadStatusChange(unsigned long status)
{
    return Forward(m_General.OnWaveLoadStatusChange, status);
}
bool MListenerBridge::OnLoginChanged() { return Forward(m_General.OnLoginChanged); }
bool MListenerBridge::OnStorePrefsChanged() { return Forward(m_General.OnStorePrefsChanged); }
bool MListenerBridge::OnDisplayingModelessBox(unsigned long opening)
{
    return Forward(m_General.OnDisplayingModelessBox, opening);
}

// ---------------------------------------------------------------------------------------------
// MProjectListenerBridge

MProjectListenerBridge::MProjectListenerBridge(MBridgedObject* object)
    : MListenerBridge(object)
{
    // The base constructor has already set m_pObject and recorded the general handlers. The object
    // is asked a second time here, so GetBridgeHandlers runs twice for each connection and should
    // give the same answer both times.
    if (object != nullptr)
        PrecheckConnectProjectMethods();
}

void MProjectListenerBridge::ConnectObject(MBridgedObject* object)
{
    // The base goes first because it stores the new pointer; in the reverse order the document
    // handlers would be read from the previous object.
    MListenerBridge::ConnectObject(object);
    PrecheckConnectProjectMethods();
}

void MProjectListenerBridge::PrecheckConnectProjectMethods()
{
    m_Document = MProjectListenerHandlers();
    // Keeps only the MProjectListenerHandlers part of the answer, the counterpart of the base's
    // table.
    if (m_pObject != nullptr)
        m_Document = m_pObject->GetBridgeHandlers();
}

// The controller is passed on without being compared with anything, here and in the methods below,
// so a handler that serves one project has to check the sender itself.
bool MProjectListenerBridge::OnDocumentOpened(SProjectController* controller)
{
    return Forward(m_Document.OnDocumentOpened, controller);
}
bool MProjectListenerBridge::OnDocumentClosed(SProjectController* controller)
{
    return Forward(m_Document.OnDocumentClosed, controller);
}
bool MProjectListenerBridge::OnDocumentChanged(SProjectController* controller, const SBitFlags& flags)
{
    return Forward(m_Document.OnDocumentChanged, controller, &flags);
}
bool MProjectListenerBridge::OnDocumentSwitchCurrent(SProjectController* controller)
{
    return Forward(m_Document.OnDocumentSwitchCurrent, controller);
}
bool MProjectListenerBridge::OnPlayheadLocate(SProjectController* controller, const STime* position)
{
    return Forward(m_Document.OnPlayheadLocate, controller, position);
}
bool MProjectListenerBridge::OnPlayheadPosChanged(SProjectController* controller, const STime* position)
{
    return Forward(m_Document.OnPlayheadPosChanged, controller, position);
}
// The handler entry takes a plain int, so the action is cast here and a handler compares it with
// the enum's values after converting back.
bool MProjectListenerBridge::OnSequencePlaybackAction(SProjectController* controller, eSequencePlaybackAction action,
                                                      const STime* time)
{
    return Forward(m_Document.OnSequencePlaybackAction, controller, static_cast<int>(action), time);
}
bool MProjectListenerBridge::OnSoundtrackVolumeChanged(SProjectController* controller, const float* volume)
{
    return Forward(m_Document.OnSoundtrackVolumeChanged, controller, volume);
}
bool MProjectListenerBridge::OnRefVideoChanged(SProjectController* controller)
{
    return Forward(m_Document.OnRefVideoChanged, controller);
}
// The flags are not const here, unlike in OnDocumentChanged: a handler that writes through the
// pointer changes the sender's own flags, which listeners called later may then see.
bool MProjectListenerBridge::OnTrackChanged(SProjectController* controller, SSeqTrackBase* track, SBitFlags& flags)
{
    return Forward(m_Document.OnTrackChanged, controller, track, &flags);
}
bool MProjectListenerBridge::OnShowWaveData() { return Forward(m_Document.OnShowWaveData); }
// A handler can write its result through count into the caller's variable. The returned bool is
// separate and only decides whether later listeners are asked too.
bool MProjectListenerBridge::OnIsSoundFileUsed(SProjectController* controller, SSoundFile* file, unsigned long* count)
{
    return Forward(m_Document.OnIsSoundFileUsed, controller, file, count);
}
bool MProjectListenerBridge::OnUndoRedoStatus(SProjectController* controller, unsigned long status)
{
    return Forward(m_Document.OnUndoRedoStatus, controller, status);
}
bool MProjectListenerBridge::OnClearDocumentUndos(SProjectController* controller)
{
    return Forward(m_Document.OnClearDocumentUndos, controller);
}
