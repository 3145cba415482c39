#pragma once

#include "app/controllers/eSequencePlaybackAction.h"
#include "foundation/messaging/SMessageListener.h"

class SProjectController;
class SSeqTrackBase;
class SSoundFile;
class STime;
class SBitFlags;

/**
 * A listener that also receives the document messages. Their handlers get the sender's project
 * controller first (the message's id); OnShowWaveData gets nothing. Every other message number
 * goes to SMessageListener's dispatch. The defaults do nothing and return true.
 */
class SProjectMessageListener : public SMessageListener
{
public:
    SProjectMessageListener() = default;

    bool OnMessage(eBroadcastMessage msg, SMessageId* id, void* p1, void* p2) override;

    virtual bool OnDocumentOpened(SProjectController* controller);
    virtual bool OnDocumentClosed(SProjectController* controller);
    virtual bool OnDocumentChanged(SProjectController* controller, const SBitFlags& flags);
    virtual bool OnDocumentSwitchCurrent(SProjectController* controller);
    virtual bool OnPlayheadLocate(SProjectController* controller, const STime* position);
    virtual bool OnPlayheadPosChanged(SProjectController* controller, const STime* position);
    virtual bool OnSequencePlaybackAction(SProjectController* controller, eSequencePlaybackAction action,
                                          const STime* time);
    virtual bool OnSoundtrackVolumeChanged(SProjectController* controller, const float* volume);
    virtual bool OnRefVideoChanged(SProjectController* controller);
    virtual bool OnTrackChanged(SProjectController* controller, SSeqTrackBase* track, SBitFlags& flags);
    virtual bool OnShowWaveData();
    /** @param count the number of users of the file; each handler that uses it adds to it */
    virtual bool OnIsSoundFileUsed(SProjectController* controller, SSoundFile* file, unsigned long* count);
    virtual bool OnUndoRedoStatus(SProjectController* controller, unsigned long status);
    virtual bool OnClearDocumentUndos(SProjectController* controller);
    virtual bool OnClearSoundEngine(SProjectController* controller);
    virtual bool OnReinitSoundEngine(SProjectController* controller);
};
