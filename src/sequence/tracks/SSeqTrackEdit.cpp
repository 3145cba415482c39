#include "sequence/tracks/SSeqTrackEdit.h"

#include <algorithm>
#include <cmath>

#include "sequence/elements/SElementFactory.h"
#include "sequence/sound/SEnvelope.h"
#include "sequence/sound/SSoundFile.h"
#include "sequence/tracks/SStartOrderedElements.h"

SSeqTrackEdit::SSeqTrackEdit(eTrackUsage usage)
    : SSeqTrackBase(usage)
{
    SetClass(eTrackClassEdit);
}

SSeqTrackEdit::SSeqTrackEdit(const SSeqTrackEdit& other)
    : SSeqTrackBase(other)
    , m_bSolo(other.m_bSolo)
{
    SetClass(eTrackClassEdit);
    SetUsage(static_cast<eTrackUsage>(other.GetUsage() & kUsageCopyMask));
    for (const SElementPtr& element : other.m_Elements)
    {
        AppendCopyOf(*element);
        m_Elements.back()->Changed(SElementBase::kChangeAdded, true);
    }
}

SSeqTrackEdit::~SSeqTrackEdit()
{
    DropElements();
}

void SSeqTrackEdit::AppendCopyOf(const SElementBase& element)
{
    // Marked as copied, so that the copy does not push itself into layer tracks.
    SElementPtr copy = element.MakeCopy();
    if (copy == nullptr)
        return;
    copy->Changed(SElementBase::kChangeLoading, true);
    copy->SetTrack(this);
    m_Elements.push_back(std::move(copy));
}

void SSeqTrackEdit::DropElements()
{
    for (const SElementPtr& element : m_Elements)
        if (element->GetTrack() == this)
            element->DropTrack();
    m_Elements.clear();
}

// ----- adding and removing -----

void SSeqTrackEdit::AddElement(const SElementPtr& element, const STime& t)
{
    if (element == nullptr || element->GetTrack() == this)
        return;
    if (SSeqTrackEdit* other = element->GetTrack())
        other->DetachElement(element);

    PlaceOnTrack(*element, t);

    // Before every element whose start is not more than 1e-5 s earlier than t.
    const auto place = std::lower_bound(m_Elements.begin(), m_Elements.end(), t,
                                        [](const SElementPtr& e, const STime& time) { return e->GetStart() < time; });
    const auto index = static_cast<unsigned long>(place - m_Elements.begin());
    m_Elements.insert(place, element);
    // The elements before the new one are as they were, apart as every edit leaves them: the
    // repair starts at the pair the new element makes with the one before it, so adding a
    // list of elements in time order costs the same for each, however long the track.
    FixElementOverlap(index);
}

void SSeqTrackEdit::AddElements(const std::vector<Placement>& placements, const AfterAdd& after)
{
    // One AddElement after another moves every element after the new one in memory and walks
    // the overlap repair to the end of the list: for elements that share a time (markers at
    // one point), each goes in before all the others, so a read took the square of their
    // number. While the list stays in exact start order free of overlaps, the ordered list
    // gives the same result in log n for each; once it does not (or an element comes from
    // another track, whose leaving is announced at once), the rest goes one by one.
    const auto fromOtherTrack = [this](const Placement& p) {
        return p.element != nullptr && p.element->GetTrack() != nullptr && p.element->GetTrack() != this;
    };
    std::size_t next = 0;
    if (std::none_of(placements.begin(), placements.end(), fromOtherTrack)
        && SStartOrderedElements::IsOrderedWithoutOverlap(m_Elements))
    {
        SStartOrderedElements ordered(std::move(m_Elements));
        for (; next < placements.size(); ++next)
        {
            const SElementPtr& element = placements[next].element;
            if (element == nullptr)
                continue;
            // One already here is left alone, as AddElement leaves it, but after may change it
            // wherever it is; a time that is no number has no place in the index.
            if (element->GetTrack() == this || std::isnan(placements[next].at.GetSeconds()))
                break;
            PrepareAddedElement(*element);
            PlaceOnTrack(*element, placements[next].at);
            bool stillOrdered = ordered.Add(element);
            if (after)
            {
                after(next, *element);
                stillOrdered = stillOrdered && ordered.LastAddedStillFits();
            }
            if (!stillOrdered)
            {
                ++next;
                break;
            }
        }
        m_Elements = ordered.Take();
    }
    for (; next < placements.size(); ++next)
    {
        const SElementPtr& element = placements[next].element;
        if (element == nullptr)
            continue;
        AddElement(element, placements[next].at);
        if (after)
            after(next, *element);
    }
}

void SSeqTrackEdit::AppendElement(const SElementPtr& element)
{
    AddElement(element, GetLength());
}

void SSeqTrackEdit::PlaceOnTrack(SElementBase& element, const STime& t)
{
    element.SetStart(t);
    element.SetLength(element.GetDuration());
    element.SetTrack(this);
    element.Changed(SElementBase::kChangeAdded | SElementBase::kChangeTiming, true);
}

SElementPtr SSeqTrackEdit::CreateElement(SElementBase::eElementType type, const STime& t)
{
    SElementPtr element = SElementFactory::Create_static(type);
    if (element != nullptr)
        AddElement(element, t);
    return element;
}

void SSeqTrackEdit::CopyElements(const SElementList& elements)
{
    for (const SElementPtr& element : elements)
        if (element != nullptr)
            AddElement(element->MakeCopy(), GetLength());
}

void SSeqTrackEdit::PropagateLayeredTracks(SElementBase* element)
{
    if (element == nullptr || !IsUsage(eUsageGroup))
        return;
    element->PropagateIntoLayeredTracks(SBitFlags(0x3), false);
}

bool SSeqTrackEdit::DetachElement(const SElementPtr& element)
{
    if (element == nullptr || std::find(m_Elements.begin(), m_Elements.end(), element) == m_Elements.end())
        return false;
    // Keep the element alive while it leaves, even when the list held its last reference.
    const SElementPtr keep = element;
    PropagateLayeredTracks(keep.get());
    keep->SetTrack(nullptr);
    m_Elements.erase(std::find(m_Elements.begin(), m_Elements.end(), keep));
    return true;
}

void SSeqTrackEdit::ClearElements()
{
    const SElementList leaving = m_Elements;
    for (const SElementPtr& element : leaving)
    {
        PropagateLayeredTracks(element.get());
        element->SetTrack(nullptr);
    }
    m_Elements.clear();
}

bool SSeqTrackEdit::ClearElements(const SRangeTime& range)
{
    if (!(range.GetLength().GetSeconds() > STime::kTolerance))
        return false;
    unsigned long first = kNoElement;
    unsigned long last = kNoElement;
    if (!GetElementIndexes(range, first, last))
        return false;
    const SElementList leaving(m_Elements.begin() + static_cast<long>(first),
                               m_Elements.begin() + static_cast<long>(last) + 1);
    for (const SElementPtr& element : leaving)
    {
        PropagateLayeredTracks(element.get());
        element->SetTrack(nullptr);
    }
    for (const SElementPtr& element : leaving)
        m_Elements.erase(std::find(m_Elements.begin(), m_Elements.end(), element));
    return true;
}

void SSeqTrackEdit::FixElementOverlap(unsigned long from)
{
    if (m_Elements.size() < 2 || from >= m_Elements.size())
        return;
    // A push ripples on through every later element it makes overlap, and stops having an
    // effect at the first gap wide enough to take it.
    for (std::size_t i = std::max<std::size_t>(from, 1); i < m_Elements.size(); ++i)
    {
        SElementBase& previous = *m_Elements[i - 1];
        SElementBase& element = *m_Elements[i];
        const STime previousEnd = previous.SnapAfterTime();
        if (previousEnd > element.GetStart())
        {
            const STime length = element.GetLength();
            element.SetStart(previousEnd + element.Spacing());
            element.SetLength(length);
        }
    }
}

// ----- marks -----

bool SSeqTrackEdit::SetSolo(bool solo)
{
    if (solo == m_bSolo)
        return false;
    m_bSolo = solo;
    Changed(kChangeEnabled, true);
    return true;
}

bool SSeqTrackEdit::SetLocked(bool locked)
{
    // Deselect first: once the track is locked its elements refuse selection changes.
    if (locked && !IsLocked())
        for (const SElementPtr& element : m_Elements)
            element->SetSelected(false);
    return SSeqTrackBase::SetLocked(locked);
}

void SSeqTrackEdit::SetTargetRange(const SRangeTime& range)
{
    CacheRange(m_TargetRange);
    m_TargetRange = SRangeTime(range.GetStart(), range.GetEnd());
    CacheRange(m_TargetRange);
    Changed(kChangeTargetRange, true);
}

// ----- change record, links, copies -----

void SSeqTrackEdit::SetMessageID(SMessageId* id)
{
    SSeqTrackBase::SetMessageID(id);
    for (const SElementPtr& element : m_Elements)
        element->SetMessageID(id);
}

void SSeqTrackEdit::SetParentProject(SProjectDataBase* project)
{
    SSeqTrackBase::SetParentProject(project);
    for (const SElementPtr& element : m_Elements)
    {
        const SElementBase::eElementType type = element->GetType();
        if (type == SElementBase::eElementSmart || type == SElementBase::eElementBlock)
            element->SetMessageID(GetMessageID());
    }
}

void SSeqTrackEdit::HandleChange()
{
    const std::uint32_t rebuild = SElementBase::kChangeLeftTrack | SElementBase::kChangeTiming | SElementBase::kChangeContent;
    if ((GetChangeFlags() & rebuild) != 0 && IsUsage(eUsageAudio))
        BuildSoundClipVector();
    SSeqTrackBase::HandleChange();
}

void SSeqTrackEdit::CopyInternally(const SSeqTrackBase* other)
{
    if (other == nullptr)
        return;
    SSeqTrackBase::CopyInternally(other);
    // An element still held elsewhere (an undo action, a selection) no longer belongs here.
    DropElements();
    if (const auto* source = dynamic_cast<const SSeqTrackEdit*>(other))
        for (const SElementPtr& element : source->m_Elements)
            AppendCopyOf(*element);
}

STime SSeqTrackEdit::GetLength() const
{
    return m_Elements.empty() ? STime(0.0) : m_Elements.back()->GetEnd();
}

bool SSeqTrackEdit::IsCriteria(eTrackSearchCriteria criteria) const
{
    if (criteria == eTrackSearchHasSelectedElement)
        return std::any_of(m_Elements.begin(), m_Elements.end(), [](const SElementPtr& e) { return e->IsSelected(); });
    return SSeqTrackBase::IsCriteria(criteria);
}

std::shared_ptr<SSeqTrackBase> SSeqTrackEdit::MakeCopy() const
{
    return std::make_shared<SSeqTrackEdit>(*this);
}

void SSeqTrackEdit::LogObject() const {}

// ----- clips -----

void SSeqTrackEdit::BuildSoundClipVector()
{
    m_bBuilding = true;
    m_Clips.clear();
    for (const SElementPtr& element : m_Elements)
    {
        const SSoundFile* file = element->GetSourceFile();
        if (file == nullptr || !file->IsOpened() || !element->IsEnabled())
            continue;
        const long count = element->GetNumSoundClips();
        SEnvelope envelope;
        element->GetEnvelope(envelope);
        for (long i = 0; i < count; ++i)
        {
            SSoundClip clip;
            if (element->GetSoundClip(i, clip) == STime(0.0))
                continue;
            m_Clips.push_back(clip);
            if (envelope.IsActive())
            {
                // The clip gets the part of the element's fades and gain that lies over it.
                SSoundClip& added = m_Clips.back();
                added.SyncEnvelopeWithClip();
                envelope.GetSubEnvelope(added.GetEnvelope());
            }
        }
    }
    m_bBuilding = false;
}
