#pragma once

#include "foundation/messaging/SBroadcastMessage.h"

class SBitFlags;
class SChanges;
class SCueInfo;
class SPurchaseBrowser;
class SRangeTime;
class SSeqTrack;
class SSoundFile;
class SString;
class STime;
class STransportInterface;
struct SCuratorShowStruct;

/**
 * The base of every receiver of broadcast messages. A listener registers itself with the
 * broadcaster when it is built and leaves when it is destroyed; OnMessage turns each message
 * number into a call of one virtual handler. Every handler returns whether the walk over the
 * listeners goes on: the defaults do nothing and return true.
 */
class SMessageListener
{
public:
    SMessageListener();
    SMessageListener(const SMessageListener&) = delete;
    SMessageListener& operator=(const SMessageListener&) = delete;
    virtual ~SMessageListener();

    /**
     * Dispatches one message to its handler. Numbers without a handler here return true.
     * @return the handler's result: false ends the delivery of this message to later listeners.
     */
    virtual bool OnMessage(eBroadcastMessage msg, SMessageId* id, void* p1, void* p2);

    virtual bool OnFileImported(SSoundFile* file);
    virtual bool OnFileClosed(SSoundFile* file);
    virtual bool OnLibrariesChanged(const SBitFlags& flags);
    virtual bool OnFramerateChanged();
    virtual bool OnCDMounted();
    virtual bool OnCDDismounted();
    virtual bool OnStatusMessage(SString* text);
    virtual bool OnSChanges(SChanges* record);
    virtual bool OnWaveDataLoaded(SSoundFile* file);
    virtual bool OnWaveLoadStatusChange(unsigned long status);
    virtual bool OnInsertCue(SCueInfo* cue, const SRangeTime* range);
    virtual bool OnInsertTrack(SSeqTrack* track, const STime* time);
    virtual bool OnPlayerFocused(STransportInterface* player);
    virtual bool OnPlayStateChanged();
    virtual bool OnCuratorStartAndLength(const STime* start, const STime* length);
    virtual bool OnShowInCurator(const SCuratorShowStruct* request);
    virtual bool OnAppModeChange();
    virtual bool OnCartChanged();
    virtual bool OnLoginChanged();
    virtual bool OnStorePrefsChanged();
    virtual bool OnAsyncBrowserCompleted(SPurchaseBrowser* browser);
    /** @param opening 1 when a modeless box opens, 0 when it closes. */
    virtual bool OnDisplayingModelessBox(unsigned long opening);
    virtual bool OnSendProjectToAvidStudio(unsigned long value);
    virtual bool OnCancelToAvidStudio();
    virtual bool OnSendToAdobe();
    virtual bool OnSendCancelToAdobe();
    virtual bool OnSendToVegas();
    virtual bool OnSendCancelToVegas();

    /** Whether the listener receives messages; a disabled listener is skipped. */
    bool IsEnabled() const { return m_bEnabled; }
    void SetEnabled(bool enabled) { m_bEnabled = enabled; }

protected:
    /** A whole number carried in a message parameter. */
    static unsigned long ParamValue(void* p);

private:
    bool m_bEnabled = true;
};
