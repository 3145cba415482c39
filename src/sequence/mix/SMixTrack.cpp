/*
 * Keeps an element's mix points in order on one track and turns them into volume points on its
 * layer tracks. The AddParam and CreateParam overloads here all end in AddParam(const SParamPtr&),
 * which inserts the point and refits two transitions. Before that, a point has to be initialised
 * with this track, which fails without a source file. HandleChange enforces the segment limits
 * after an addition and passes the change on to the owner element, while PropagateIntoLayer writes
 * the curve of one layer.
 */
#include "sequence/mix/SMixTrack.h"

#include "foundation/messaging/SStSuspendChanges.h"
#include "sequence/elements/SElementBase.h"

namespace
{
const SString kMixTrackSoundFileIndexValue(u"SoundFileIndex");
} // namespace

SMixTrack::SMixTrack(SSoundFile* sourceFile)
    : SParamTrackBase(eUsageMix)
    , m_pSourceFile(sourceFile)
{
    SetClass(eTrackClassMix);
    // The guard lasts until the constructor ends, so adding the first point announces nothing. The
    // source file is already stored by then, which the point needs; with a null file no point is
    // created.
    const SStSuspendChanges quiet;
    AddParam(STime(0.0), 0UL, true);
}

SMixTrack::SMixTrack(const SMixTrack& other)
    : SParamTrackBase(other)
    , m_pSourceFile(other.m_pSourceFile)
{
    SetClass(eTrackClassMix);
    SetUsage(other.GetUsage());
}

std::shared_ptr<SSeqTrackBase> SMixTrack::MakeCopy() const
{
    return std::make_shared<SMixTrack>(*this);
}

// ----- points -----

bool SMixTrack::AddParam(const STime& t, unsigned long mixNumber, bool trackRelative)
{
    return CreateParam(t, mixNumber, trackRelative) != nullptr;
}

bool SMixTrack::AddParam(const SParamBase& point)
{
    const auto* mix = dynamic_cast<const SMixParam*>(&point);
    if (mix == nullptr)
        return false;
    // The copy constructor leaves out the transition, so Initialize has to bring it over along
    // with the new track.
    auto copy = std::make_shared<SMixParam>(*mix);
    if (!copy->Initialize(this, *mix))
        return false;
    return AddParam(SParamPtr(copy));
}

bool SMixTrack::AddParam(const SParamPtr& point)
{
    if (!SParamTrackBase::AddParam(point))
        return false;
    // The new point splits a segment: both transitions must fit the segments they now end.
    const SParamPtr previous = GetParam(point->GetStart(true), eParamBefore, true);
    // The getter gives 0 for a transition that does not fit, so an oversized one is dropped, not
    // shortened: a 2 s transition in a segment cut to 1 s is stored as 0. A null predecessor fails
    // the cast and is skipped.
    for (const SParamPtr& fitted : {point, previous})
        if (auto* mix = dynamic_cast<SMixParam*>(fitted.get()))
            mix->SetTransitionDuration(mix->GetTransitionDuration());
    return true;
}

std::shared_ptr<SMixParam> SMixTrack::CreateParam(const STime& t, const SParamBase& like, bool trackRelative)
{
    const auto* mix = dynamic_cast<const SMixParam*>(&like);
    if (mix == nullptr)
        return nullptr;
    auto point = std::make_shared<SMixParam>(*mix);
    if (!point->Initialize(this, *mix))
        return nullptr;
    // The copy still carries the start of the point it was made from, so the clamped position has
    // to replace it before the insertion.
    STime position = GetTrackPos(t, trackRelative);
    AdjTimeToLimits(position);
    point->SetStart(position);
    return AddParam(SParamPtr(point)) ? point : nullptr;
}

std::shared_ptr<SMixParam> SMixTrack::CreateParam(const STime& t, unsigned long mixNumber, bool trackRelative)
{
    STime position = GetTrackPos(t, trackRelative);
    AdjTimeToLimits(position);
    auto point = std::make_shared<SMixParam>(position);
    if (!point->Initialize(this, mixNumber))
        return nullptr;
    return AddParam(SParamPtr(point)) ? point : nullptr;
}

void SMixTrack::AddDefaultParam()
{
    AddParam(STime(0.0), 0UL, true);
}

bool SMixTrack::CanMoveParam(const SParamBase& point) const
{
    return point.GetStart(true) != STime(0.0);
}

bool SMixTrack::ToggleParam(const STime& t, bool trackRelative)
{
    STime position = GetTrackPos(t, trackRelative);
    // A click outside the element toggles nothing.
    if (const SElementBase* owner = GetOwnerElement())
        if (position < STime(0.0) || position > owner->GetLength())
            return false;
    AdjTimeToLimits(position);
    if (const SParamPtr existing = GetParam(position, eParamAt, true))
    {
        DetachParam(existing);
        return true;
    }
    // The new point takes over the mix, custom edits and stored transition of the point before it,
    // so the gains at its start stay those of that mix; preset mix 0 serves only when no point
    // comes before.
    const SParamPtr before = GetParam(position, eParamBefore, true);
    const std::shared_ptr<SMixParam> created =
        before != nullptr ? CreateParam(position, *before, true) : CreateParam(position, 0UL, true);
    // A point that could not be created changes no selection, and the result is still true: false
    // only says that the time lies outside the element.
    if (created != nullptr)
        SetOnlyParamSelected(created);
    return true;
}

bool SMixTrack::SetParamLength(const SParamBase& point, const STime& length)
{
    const STime atLeast = length < STime(kMinSegment) ? STime(kMinSegment) : length;
    return SParamTrackBase::SetParamLength(point, atLeast);
}

void SMixTrack::PostRemoveParam()
{
    if (IsEmpty())
    {
        AddDefaultParam();
        return;
    }
    // The mix at 0 becomes the next point's.
    const SParamPtr first = GetParam(0UL);
    // With points left at 3 s and 8 s, the one at 3 s moves to 0 and its mix then holds from
    // there. It is taken out before its start changes and added again afterwards, which also
    // refits its transition; the local pointer keeps it alive in between.
    if (first->GetStart(true) > STime(0.0))
    {
        DeleteParam(first);
        first->SetStart(0.0);
        AddParam(first);
    }
}

bool SMixTrack::SetToMixNumber(unsigned long mixNumber)
{
    // Only a lone, unedited point with this number counts as no change. A custom point may carry
    // the same number with other gains, so it is replaced by the preset.
    if (GetNumParams() == 1)
    {
        const auto* only = dynamic_cast<const SMixParam*>(GetParam(0UL).get());
        if (only != nullptr && !only->IsCustom() && only->GetMixNumber() == static_cast<std::int32_t>(mixNumber))
            return false;
    }
    ClearAllParams();
    AddParam(STime(0.0), mixNumber, true);
    return true;
}

bool SMixTrack::SetLayerInfo(SMixParam& point, const SLayerMix& mix, unsigned long mixNumber, bool custom)
{
    return point.SetLayerInfo(mix, mixNumber, custom);
}

bool SMixTrack::SetTransitionDuration(SMixParam& point, const STime& duration)
{
    return point.SetTransitionDuration(duration);
}

bool SMixTrack::SetToMixNumber(SMixParam& point, unsigned long mixNumber)
{
    return point.SetToMixNumber(mixNumber);
}

// ----- changes and layers -----

STime SMixTrack::LastPointLimit(const SElementBase& owner)
{
    // The point at 0 stays even on an element shorter than a segment.
    const STime limit = owner.GetLength() - STime(kMinSegment);
    // A 10 s element gives 9.5 s; a 0.3 s element would give −0.2 s and gets 0.
    return limit < STime(0.0) ? STime(0.0) : limit;
}

void SMixTrack::HandleChange()
{
    const std::uint32_t flags = GetChangeFlags();
    if ((flags & SParamBase::kChangeAdded) != 0)
    {
        // A copy of the list: lengthening a segment slides the next point.
        const SParamList points = GetParamList();
        // Points at 2.0 s and 2.2 s leave a segment of 0.2 s, so the second slides to 2.5 s. The
        // copied list keeps its points alive, and the parent test passes over one that has left
        // the track meanwhile.
        for (const SParamPtr& point : points)
            if (point->GetParentTrack() == this && point->GetLength() < STime(kMinSegment))
                SetParamLength(*point, STime(kMinSegment));
    }
    SElementBase* const owner = GetOwnerElement();
    if (owner == nullptr)
    {
        SSeqTrackBase::HandleChange();
        return;
    }
    // This has to follow the lengthening, which can push a point past the limit.
    if ((flags & SParamBase::kChangeAdded) != 0)
        ClearParamsAfter(LastPointLimit(*owner), true);
    owner->Changed(TranslateFlagsForParent(flags), true);
}

void SMixTrack::PropagateIntoLayer(SSeqTrack& layerTrack, unsigned long layer, bool insert)
{
    // HandleChange applies this limit only after an addition, so it is applied again here in case
    // the element has become shorter since.
    if (const SElementBase* owner = GetOwnerElement())
        ClearParamsAfter(LastPointLimit(*owner), true);
    const SParamList points = GetParamList();
    for (const SParamPtr& point : points)
        if (const auto* mix = dynamic_cast<const SMixParam*>(point.get()))
            mix->PropagateIntoLayer(layerTrack, layer, insert);
}

// ----- copies and the project file -----

void SMixTrack::CopyInternally(const SSeqTrackBase* other)
{
    if (other == nullptr)
        return;
    // The source file first: the copied points need it to be initialised for this track.
    if (const auto* mix = dynamic_cast<const SMixTrack*>(other))
        m_pSourceFile = mix->m_pSourceFile;
    SParamTrackBase::CopyInternally(other);
}

SParamPtr SMixTrack::NewPointToRead()
{
    auto point = std::make_shared<SMixParam>();
    if (!point->Initialize(this))
        return nullptr;
    return point;
}

bool SMixTrack::Serialize(bool load, SXMLBase* xml, DOMNode* node, SSoundFileMap& files, unsigned long version,
                          bool nested)
{
    if (xml == nullptr || node == nullptr)
        return false;
    DOMNode* const previous = xml->GetDefaultNode();
    // Passing true for nested leaves the track's own node as the default node, so that the source
    // file index goes beside the automation data. On failure the caller's default node is put
    // back.
    if (!SParamTrackBase::Serialize(load, xml, node, files, version, true))
    {
        xml->SetDefaultNode(previous);
        return false;
    }
    DOMNode* const track = xml->GetDefaultNode();
    if (!load)
        xml->SetValueString(SoundFileMapKeyOf(files, m_pSourceFile), kMixTrackSoundFileIndexValue);
    else
        m_pSourceFile = files[xml->GetValueString(kMixTrackSoundFileIndexValue)];
    // A nested caller goes on in the track's node; any other gets its earlier default node back.
    xml->SetDefaultNode(nested ? track : previous);
    return true;
}
