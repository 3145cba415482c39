#pragma once

#include "foundation/messaging/SBroadcastMessage.h"

/**
 * The controller of one open project document. It derives first from SMessageId, so the
 * controller is the sender id that the document's messages carry and listeners can compare
 * a message's id with the controller they serve.
 *
 * Every controller is known, by address, from its construction to its destruction, so a
 * message's id can be told to be a live controller without touching the object it points to
 * (a queued message may outlive its sender). A controller being destroyed takes its queued
 * messages with it.
 */
class SProjectController : public SMessageId
{
public:
    SProjectController();
    SProjectController(const SProjectController&) = delete;
    SProjectController& operator=(const SProjectController&) = delete;
    ~SProjectController() override;

    /**
     * The live controller whose identity is the id, or null for any other id (one that is no
     * controller, or a controller destroyed since). Compares addresses only: the id is never
     * read.
     */
    static SProjectController* FromId(const SMessageId* id);
};
