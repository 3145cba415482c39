#pragma once

#include "foundation/messaging/SBroadcastMessage.h"

/**
 * The controller of one open project document. It derives first from SMessageId, so the
 * controller is the sender id that the document's messages carry and listeners can compare
 * a message's id with the controller they serve.
 */
class SProjectController : public SMessageId
{
public:
    SProjectController() = default;
    SProjectController(const SProjectController&) = delete;
    SProjectController& operator=(const SProjectController&) = delete;
    ~SProjectController() override = default;
};
