// The enabled, solo and locked marks of a group and its layer tracks, which go together: a
// change of the group's mark goes to its layers, enabling (soloing) a layer does the same to
// the group, and the group loses the mark with its last layer that had it. Each cascade runs
// only when the track's own mark changed, and goes one level (the lock goes through the tree).
#include "sequence/tracks/SSeqTrack.h"

template <typename Mark> bool SSeqTrack::AnyChild(eTrackUsage usage, Mark mark) const
{
    for (const std::shared_ptr<SSeqTrackBase>& child : m_Children)
        if (child->IsUsage(usage) && mark(*child))
            return true;
    return false;
}

bool SSeqTrack::SetEnabled(bool enabled)
{
    if (!SSeqTrackEdit::SetEnabled(enabled))
        return false;
    if (IsUsage(eUsageGroup))
        for (const std::shared_ptr<SSeqTrackBase>& child : m_Children)
            if (child->IsUsage(eUsageAudio))
                child->SSeqTrackBase::SetEnabled(enabled);
    SSeqTrack* parent = GetParentTrack();
    if (IsLayerTrack() && parent != nullptr)
    {
        if (enabled)
            parent->SSeqTrackBase::SetEnabled(true);
        else if (!parent->AnyChild(eUsageAudio, [](const SSeqTrackBase& t) { return t.IsEnabled(); }))
            parent->SSeqTrackBase::SetEnabled(false);
    }
    return true;
}

bool SSeqTrack::SetSolo(bool solo)
{
    if (!SSeqTrackEdit::SetSolo(solo))
        return false;
    if (IsUsage(eUsageGroup))
        for (const std::shared_ptr<SSeqTrackBase>& child : m_Children)
            if (child->IsUsage(eUsageAudio))
                if (auto* elements = dynamic_cast<SSeqTrackEdit*>(child.get()))
                    elements->SSeqTrackEdit::SetSolo(solo);
    SSeqTrack* parent = GetParentTrack();
    if (IsLayerTrack() && parent != nullptr)
    {
        if (solo)
            parent->SSeqTrackEdit::SetSolo(true);
        else if (!parent->AnyChild(eUsageAudio, [](const SSeqTrackBase& t) { return t.IsSolo(); }))
            parent->SSeqTrackEdit::SetSolo(false);
    }
    return true;
}

bool SSeqTrack::SetLocked(bool locked)
{
    if (!SSeqTrackEdit::SetLocked(locked))
        return false;
    for (const std::shared_ptr<SSeqTrackBase>& child : m_Children)
        child->SetLocked(locked);
    return true;
}
