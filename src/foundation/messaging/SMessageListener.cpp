/*
 * Connects an object to the broadcaster for its whole lifetime and unpacks the untyped message
 * parameters into typed handler calls. The constructor and destructor do the joining and leaving;
 * in between, OnMessage picks a handler by message number and hands back its result unchanged. The
 * handlers at the end of the file are the neutral defaults, so a subclass overrides just those it
 * cares about.
 */
#include "foundation/messaging/SMessageListener.h"

#include "foundation/types/SBitFlags.h"
#include "foundation/messaging/SBroadcast.h"

#include <cstdint>

// Creates no state beyond the registration. Get is used here, whereas the destructor asks
// GetIfExists, so that a late destruction does not depend on a broadcaster being there.
SMessageListener::SMessageListener()
{
    SBroadcast::Get()->AddListener(this);
}

SMessageListener::~SMessageListener()
{
    // After shut-down has destroyed the broadcaster there is nothing to leave.
    if (SBroadcast* broadcaster = SBroadcast::GetIfExists())
        broadcaster->RemoveListener(this);
}

// The number travels in the pointer's own bits and the pointer is never dereferenced. A sender
// that passes 1 cast to void* is read here as 1, and a null pointer reads as 0.
unsigned long SMessageListener::ParamValue(void* p)
{
    return static_cast<unsigned long>(reinterpret_cast<std::uintptr_t>(p));
}

// The enabled flag is not looked at here, so a direct call dispatches even for a disabled
// listener. An override that handles further numbers should pass the rest on to this method, or
// the typed handlers are no longer reached.
bool SMessageListener::OnMessage(eBroadcastMessage msg, SMessageId* /*id*/, void* p1, void* p2)
{
    // The casts from void* are unchecked: sender and case must agree on the exact type and on
    // which parameter carries it. A sender holding a derived object has to convert it to the type
    // named here before passing it, because a cast from void* cannot adjust the address. Null
    // pointers go through to the handlers as they are.
    switch (msg)
    {
    case kMsgSChanges: return OnSChanges(static_cast<SChanges*>(p1));
    case kMsgFileImported: return OnFileImported(static_cast<SSoundFile*>(p1));
    case kMsgFileClosed: return OnFileClosed(static_cast<SSoundFile*>(p1));
    case kMsgInsertCue: return OnInsertCue(static_cast<SCueInfo*>(p1), static_cast<const SRangeTime*>(p2));
    case kMsgInsertTrack: return OnInsertTrack(static_cast<SSeqTrack*>(p1), static_cast<const STime*>(p2));
    case kMsgLibrariesChanged:
    {
        // The flags come as a number in the second parameter, not the first, and are narrowed to
        // 32 bits. The object lives on this stack frame, so a handler must copy it to keep it
        // beyond the call.
        SBitFlags flags(static_cast<std::uint32_t>(ParamValue(p2)));
        return OnLibrariesChanged(flags);
    }
    case kMsgFramerateChanged: return OnFramerateChanged();
    case kMsgCDMounted: return OnCDMounted();
    case kMsgCDDismounted: return OnCDDismounted();
    case kMsgStatusMessage: return OnStatusMessage(static_cast<SString*>(p1));
    case kMsgPlayerFocused: return OnPlayerFocused(static_cast<STransportInterface*>(p1));
    case kMsgPlayStateChanged: return OnPlayStateChanged();
    case kMsgCuratorStartAndLength:
        return OnCuratorStartAndLength(static_cast<const STime*>(p1), static_cast<const STime*>(p2));
    case kMsgShowInCurator: return OnShowInCurator(static_cast<const SCuratorShowStruct*>(p1));
    case kMsgWaveDataLoaded: return OnWaveDataLoaded(static_cast<SSoundFile*>(p1));
    // The parameter is a number here, not an address, so it goes through ParamValue instead of a
    // cast to an object type.
    case kMsgWaveLoadStatusChange: return OnWaveLoadStatusChange(ParamValue(p1));
    case kMsgAppModeChange: return OnAppModeChange();
    case kMsgCartChanged: return OnCartChanged();
    case kMsgLoginChanged: return OnLoginChanged();
    case kMsgStorePrefsChanged: return OnStorePrefsChanged();
    case kMsgAsyncBrowserCompleted: return OnAsyncBrowserCompleted(static_cast<SPurchaseBrowser*>(p1));
    case kMsgDisplayingModelessBox: return OnDisplayingModelessBox(ParamValue(p1));
    case kMsgSendProjectToAvidStudio: return OnSendProjectToAvidStudio(ParamValue(p1));
    case kMsgCancelToAvidStudio: return OnCancelToAvidStudio();
    case kMsgSendToAdobe: return OnSendToAdobe();
    case kMsgSendCancelToAdobe: return OnSendCancelToAdobe();
    case kMsgSendToVegas: return OnSendToVegas();
    case kMsgSendCancelToVegas: return OnSendCancelToVegas();
    // An unhandled number must not end the walk, since a later listener may know it.
    default: return true;
    }
}

// Returning true by default keeps a listener that ignores a message from hiding it from those
// after it.
bool SMessageListener::OnFileImported(SSoundFile*) { return true; }
bool SMessageListener::OnFileClosed(SSoundFile*) { return true; }
bool SMessageListener::OnLibrariesChanged(const SBitFlags&) { return true; }
bool SMessageListener::OnFramerateChanged() { return true; }
bool SMessageListener::OnCDMounted() { return true; }
bool SMessageListener::OnCDDismounted() { return true; }
bool SMessageListener::OnStatusMessage(SString*) { return true; }
bool SMessageListener::OnSChanges(SChanges*) { return true; }
bool SMessageListener::OnWaveDataLoaded(SSoundFile*) { return true; }
bool SMessageListener::OnWaveLoadStatusChange(unsigned long) { return true; }
bool SMessageListener::OnInsertCue(SCueInfo*, const SRangeTime*) { return true; }
bool SMessageListener::OnInsertTrack(SSeqTrack*, const STime*) { return true; }
bool SMessageListener::OnPlayerFocused(STransportInterface*) { return true; }
bool SMessageListener::OnPlayStateChanged() { return true; }
bool SMessageListener::OnCuratorStartAndLength(const STime*, const STime*) { return true; }
bool SMessageListener::OnShowInCurator(const SCuratorShowStruct*) { return true; }
bool SMessageListener::OnAppModeChange() { return true; }
bool SMessageListener::OnCartChanged() { return true; }
bool SMessageListener::OnLoginChanged() { return true; }
bool SMessageListener::OnStorePrefsChanged() { return true; }
bool SMessageListener::OnAsyncBrowserCompleted(SPurchaseBrowser*) { return true; }
bool SMessageListener::OnDisplayingModelessBox(unsigned long) { return true; }
bool SMessageListener::OnSendProjectToAvidStudio(unsigned long) { return true; }
bool SMessageListener::OnCancelToAvidStudio() { return true; }
bool SMessageListener::OnSendToAdobe() { return true; }
bool SMessageListener::OnSendCancelToAdobe() { return true; }
bool SMessageListener::OnSendToVegas() { return true; }
bool SMessageListener::OnSendCancelToVegas() { return true; }
