#pragma once

#include <memory>

#include "foundation/messaging/SChanges.h"
#include "foundation/text/SString.h"
#include "foundation/time/STime.h"
#include "sequence/tracks/SViewExtrasBase.h"

/**
    What the track tree needs of the project document that owns it: the document's change
    record (it announces message 6, DocumentChanged), its sender id, its default track names,
    the view settings it makes for its tracks and where the project ends. The project document
    derives from it.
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

    /** The project's end, where the last automation segment of a track ends. */
    virtual STime GetProjectEnd() const = 0;

    /** New view settings for a track; none unless the document shows its tracks. */
    virtual std::unique_ptr<SViewExtrasBase> CreateViewExtras() const { return nullptr; }
};
