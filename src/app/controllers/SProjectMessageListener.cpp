#include "app/controllers/SProjectMessageListener.h"

#include "app/controllers/SProjectController.h"
#include "foundation/messaging/SChanges.h"
#include "foundation/types/SBitFlags.h"
#include "sequence/tracks/SSeqTrackBase.h"

#include <cstdint>

bool SProjectMessageListener::OnMessage(eBroadcastMessage msg, SMessageId* id, void* p1, void* p2)
{
    // Document messages carry their project controller as the id. The id is compared, by
    // address, with the controllers that exist, never read: a queued message may name a
    // controller that is gone. An id that is no live controller arrives as null.
    SProjectController* const controller = SProjectController::FromId(id);
    switch (msg)
    {
    case kMsgDocumentOpened: return OnDocumentOpened(controller);
    case kMsgDocumentSwitchCurrent: return OnDocumentSwitchCurrent(controller);
    case kMsgDocumentClosed: return OnDocumentClosed(controller);
    case kMsgTrackChanged:
    {
        // The first parameter is the change record of the track that announces the message.
        // The record is a base of the track, so the track is found through the record's own
        // type; a record that belongs to no track arrives as null.
        SSeqTrackBase* const track = dynamic_cast<SSeqTrackBase*>(static_cast<SChanges*>(p1));
        SBitFlags flags(static_cast<std::uint32_t>(ParamValue(p2)));
        return OnTrackChanged(controller, track, flags);
    }
    case kMsgDocumentChanged:
    {
        SBitFlags flags(static_cast<std::uint32_t>(ParamValue(p2)));
        return OnDocumentChanged(controller, flags);
    }
    case kMsgPlayheadPosChanged: return OnPlayheadPosChanged(controller, static_cast<const STime*>(p1));
    case kMsgPlayheadLocate: return OnPlayheadLocate(controller, static_cast<const STime*>(p1));
    case kMsgSequencePlaybackAction:
        return OnSequencePlaybackAction(controller, static_cast<eSequencePlaybackAction>(ParamValue(p1)),
                                        static_cast<const STime*>(p2));
    case kMsgRefVideoChanged: return OnRefVideoChanged(controller);
    case kMsgSoundtrackVolumeChanged: return OnSoundtrackVolumeChanged(controller, static_cast<const float*>(p1));
    case kMsgShowWaveData: return OnShowWaveData();
    case kMsgIsSoundFileUsed:
        return OnIsSoundFileUsed(controller, static_cast<SSoundFile*>(p1), static_cast<unsigned long*>(p2));
    case kMsgUndoRedoStatus: return OnUndoRedoStatus(controller, ParamValue(p1));
    case kMsgClearDocumentUndos: return OnClearDocumentUndos(controller);
    case kMsgClearSoundEngine: return OnClearSoundEngine(controller);
    case kMsgReinitSoundEngine: return OnReinitSoundEngine(controller);
    default: return SMessageListener::OnMessage(msg, id, p1, p2);
    }
}

bool SProjectMessageListener::OnDocumentOpened(SProjectController*) { return true; }
bool SProjectMessageListener::OnDocumentClosed(SProjectController*) { return true; }
bool SProjectMessageListener::OnDocumentChanged(SProjectController*, const SBitFlags&) { return true; }
bool SProjectMessageListener::OnDocumentSwitchCurrent(SProjectController*) { return true; }
bool SProjectMessageListener::OnPlayheadLocate(SProjectController*, const STime*) { return true; }
bool SProjectMessageListener::OnPlayheadPosChanged(SProjectController*, const STime*) { return true; }
bool SProjectMessageListener::OnSequencePlaybackAction(SProjectController*, eSequencePlaybackAction, const STime*)
{
    return true;
}
bool SProjectMessageListener::OnSoundtrackVolumeChanged(SProjectController*, const float*) { return true; }
bool SProjectMessageListener::OnRefVideoChanged(SProjectController*) { return true; }
bool SProjectMessageListener::OnTrackChanged(SProjectController*, SSeqTrackBase*, SBitFlags&) { return true; }
bool SProjectMessageListener::OnShowWaveData() { return true; }
bool SProjectMessageListener::OnIsSoundFileUsed(SProjectController*, SSoundFile*, unsigned long*) { return true; }
bool SProjectMessageListener::OnUndoRedoStatus(SProjectController*, unsigned long) { return true; }
bool SProjectMessageListener::OnClearDocumentUndos(SProjectController*) { return true; }
bool SProjectMessageListener::OnClearSoundEngine(SProjectController*) { return true; }
bool SProjectMessageListener::OnReinitSoundEngine(SProjectController*) { return true; }
