#pragma once

#include <memory>

#include "foundation/messaging/SChanges.h"
#include "foundation/text/SString.h"
#include "sequence/tracks/SViewExtras.h"

/**
    What the track tree needs of the project document that owns it: the document's change
    record (it announces message 6, DocumentChanged), its sender id, its default track names
    and the view settings it makes for its tracks. The project document derives from it.
*/
class SProjectDataBase : public SChanges
{
public:
    SProjectDataBase() = default;
    ~SProjectDataBase() override = default;

    /** A project document announces its changes as message 6. */
    eBroadcastMessage ChangeMessage() const override { return kMsgDocumentChanged; }

    /** The next default name for a new track of the project. */
    virtual SString NextDefaultTrackName() = 0;

    /** New view settings for a track; none unless the document shows its tracks. */
    virtual std::unique_ptr<SViewExtras> CreateViewExtras() const { return nullptr; }
};
