#pragma once

#include <memory>

#include "foundation/xml/SXMLBase.h"

class SSeqTrackBase;

/**
    A track's view settings (lane height, zoom, what it shows), kept with the track and saved in
    its `SeqTrack` node. The document that shows the tracks makes them (SViewExtras); the model
    only holds, copies and saves them.
*/
class SViewExtrasBase
{
public:
    virtual ~SViewExtrasBase() = default;

    /** Attaches the settings to a track; with reset, sets them to their defaults for it. */
    virtual void SetParentSeqTrack(SSeqTrackBase* track, bool reset) = 0;
    /** A new settings object with the same values, attached to no track. */
    virtual std::unique_ptr<SViewExtrasBase> Copy() const = 0;
    /**
        Writes the `ViewExtras` node under the track's `SeqTrack` node (load false), or reads it
        (load true; the node is the track's node or the `ViewExtras` node itself).
    */
    virtual bool Serialize(bool load, SXMLBase* xml, DOMNode* trackNode, unsigned long version) = 0;
    /** A diagnostic hook; no effect. */
    virtual void LogObject() const {}
};
