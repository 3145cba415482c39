/*
 * Keeps an ordered list of child tracks under an element track and carries identity, copies and
 * numbering through the whole subtree. AddChildTrack links a child before announcing it and
 * DetachChildTrack announces it before unlinking, because a change travels over the parent and
 * project links. Children hold plain pointers to their parent, so a child leaves the list with
 * that link cleared. Copying clones the children, while taking moves the same objects over. Both
 * index searches walk the list in one order, so a number from one finds the same track in the
 * other as long as the tree is unchanged.
 */
#include "sequence/tracks/SSeqTrack.h"

#include <algorithm>

#include "sequence/automation/SParamTrack.h"
#include "sequence/sound/SSoundFile.h"

namespace
{
/** A child of one of these usages announces that it was attached. */
bool AnnouncesAttach(std::uint32_t usage)
{
    // Only the top eight bits are ignored, so the comparison is otherwise exact: usage 0x2
    // announces, while Audio with Preview, 0x42, does not.
    const std::uint32_t kind = usage & SSeqTrackBase::kUsageCopyMask;
    return kind == SSeqTrackBase::eUsageGroup || kind == SSeqTrackBase::eUsageAudio
        || kind == SSeqTrackBase::eUsageMarkers;
}

// Param 0x10 with Volume 0x10000 gives 0x10010, compared as a whole in GetVolumeTrackSP.
constexpr auto kSeqTrackVolumeUsage = static_cast<SSeqTrackBase::eTrackUsage>(SSeqTrackBase::eUsageParam | SSeqTrackBase::eUsageVolume);
} // namespace

SSeqTrack::SSeqTrack(eTrackUsage usage, SSoundFile* sourceFile)
    : SSeqTrackEdit(usage)
    , m_pSourceFile(sourceFile)
{
    // Every constructor sets the class, since the base copy does not carry it and GetChildTracks
    // descends only into children of this class.
    SetClass(eTrackClassSequence);
    GetVolumeTrackSP();
}

SSeqTrack::SSeqTrack(const SSeqTrackEdit& elements)
    : SSeqTrackEdit(elements)
{
    SetClass(eTrackClassSequence);
    ParentCopiedElements();
    GetVolumeTrackSP();
}

// Children are cloned straight into the list rather than through AddChildTrack, so copying raises
// no attached flags. The volume track arrives as one of the clones. The source file is shared, not
// copied.
SSeqTrack::SSeqTrack(const SSeqTrack& other)
    : SSeqTrackEdit(other)
    , m_pSourceFile(other.m_pSourceFile)
    , m_bHitFile(other.m_bHitFile)
{
    SetClass(eTrackClassSequence);
    ParentCopiedElements();
    for (const std::shared_ptr<SSeqTrackBase>& child : other.m_Children)
    {
        std::shared_ptr<SSeqTrackBase> copy = child->MakeCopy();
        copy->SetParentTrack(this);
        m_Children.push_back(std::move(copy));
    }
}

// Somebody else may still hold a child, so each one loses its pointer to this track before the
// track goes.
SSeqTrack::~SSeqTrack()
{
    ClearChildTracks();
}

void SSeqTrack::ParentCopiedElements()
{
    // The elements were copied while this was still only an element track; placed again on
    // the finished track, the elements that own mix tracks give them this track as parent.
    for (const SElementPtr& element : GetElementList())
        element->SetTrack(this);
}

// ----- the tree -----

bool SSeqTrack::AddChildTrack(const std::shared_ptr<SSeqTrackBase>& track, unsigned long index)
{
    if (track == nullptr)
        return false;
    // With three children, index 1 makes the track the second child, while 3 or kAppend puts it
    // last.
    const auto place = index < m_Children.size() ? m_Children.begin() + static_cast<long>(index) : m_Children.end();
    m_Children.insert(place, track);
    // The link must come before the announcement, since HandleChange looks up its recipient
    // through the parent and project.
    track->SetParentTrack(this);
    if (AnnouncesAttach(track->GetUsage()))
        track->Changed(kChangeAttached, false);
    return true;
}

bool SSeqTrack::AddSiblingTrack(const std::shared_ptr<SSeqTrackBase>& track, bool after)
{
    SSeqTrack* parent = GetParentTrack();
    if (parent == nullptr || track == nullptr)
        return false;
    const long here = parent->GetChildLocalIndex(this);
    if (here < 0)
        return false;
    // For the last of three children, here is 2, so placing after passes 3, which AddChildTrack
    // treats as an append.
    return parent->AddChildTrack(track, static_cast<unsigned long>(after ? here + 1 : here));
}

std::shared_ptr<SSeqTrackBase> SSeqTrack::CreateChildTrack(eTrackClass trackClass, eTrackUsage usage, unsigned long index)
{
    std::shared_ptr<SSeqTrackBase> track;
    switch (trackClass)
    {
    case eTrackClassEdit: track = std::make_shared<SSeqTrackEdit>(usage); break;
    case eTrackClassSequence: track = std::make_shared<SSeqTrack>(usage); break;
    case eTrackClassParam: track = std::make_shared<SParamTrack>(usage); break;
    // Mix tracks are not made here; the caller gets null and the list stays as it was.
    default: return nullptr;
    }
    AddChildTrack(track, index);
    return track;
}

bool SSeqTrack::DetachChildTrack(const std::shared_ptr<SSeqTrackBase>& track)
{
    const auto found = std::find(m_Children.begin(), m_Children.end(), track);
    if (track == nullptr || found == m_Children.end())
        return false;
    // The child tells its parent and project before it loses them.
    const std::shared_ptr<SSeqTrackBase> keep = track;
    // The local pointer keeps the child alive even if the argument refers to the list's own entry,
    // which the erase below removes. The position is searched again afterwards because delivering
    // the announcement runs other code, and an iterator would not survive a change to the list.
    keep->Changed(kChangeDetached, false);
    keep->SetParentTrack(nullptr);
    m_Children.erase(std::find(m_Children.begin(), m_Children.end(), keep));
    return true;
}

void SSeqTrack::ClearChildTracks()
{
    DetachChildTracks();
}

SSeqTrack::TrackList SSeqTrack::DetachChildTracks()
{
    // The loop runs over a copy, so the children stay alive and the iteration stays valid whatever
    // the announcements do to the list. The list is cleared only after every child is unlinked.
    TrackList leaving = m_Children;
    for (const std::shared_ptr<SSeqTrackBase>& child : leaving)
    {
        child->Changed(kChangeDetached, false);
        child->SetParentTrack(nullptr);
    }
    m_Children.clear();
    return leaving;
}

bool SSeqTrack::MoveChildTrack(const std::shared_ptr<SSeqTrackBase>& track, const std::shared_ptr<SSeqTrackBase>& target,
                               bool after)
{
    if (track == nullptr || target == nullptr || track == target)
        return false;
    if (GetChildLocalIndex(track.get()) < 0 || GetChildLocalIndex(target.get()) < 0)
        return false;
    const std::shared_ptr<SSeqTrackBase> moving = track;
    m_Children.erase(m_Children.begin() + GetChildLocalIndex(moving.get()));
    // The target is looked up after the removal because everything behind the moved child has
    // shifted by one. Moving A after C in A B C D leaves B C D, finds C at 1 and inserts at 2,
    // giving B C A D.
    const long at = GetChildLocalIndex(target.get()) + (after ? 1 : 0);
    m_Children.insert(m_Children.begin() + at, moving);
    return true;
}

long SSeqTrack::GetChildLocalIndex(const SSeqTrackBase* track) const
{
    for (std::size_t i = 0; i < m_Children.size(); ++i)
        if (m_Children[i].get() == track)
            return static_cast<long>(i);
    return -1;
}

// A child that does not match is still searched: asking for Audio tracks skips a group itself but
// finds the layers inside it.
void SSeqTrack::GetChildTracks(TrackList& out, eTrackUsage mask, eTrackSearchCriteria criteria, bool recursive) const
{
    for (const std::shared_ptr<SSeqTrackBase>& child : m_Children)
    {
        if (child->IsUsage(mask) && child->IsCriteria(criteria))
            out.push_back(child);
        if (recursive && child->GetClass() == eTrackClassSequence)
            if (const auto* sequence = dynamic_cast<const SSeqTrack*>(child.get()))
                sequence->GetChildTracks(out, mask, criteria, true);
    }
}

unsigned long SSeqTrack::GetNumChildTracks(eTrackUsage mask, bool recursive) const
{
    TrackList found;
    GetChildTracks(found, mask, eTrackSearchAny, recursive);
    return static_cast<unsigned long>(found.size());
}

// On success counter holds the track's number. For a root with children A and B, where A has
// children A1 and A2, a start at 0 gives A 1, A1 2, A2 3 and B 4. Volume tracks are counted like
// any other child.
bool SSeqTrack::FindTrackIndex(const SSeqTrackBase* track, unsigned long& counter) const
{
    if (track == this)
        return true;
    ++counter;
    for (const std::shared_ptr<SSeqTrackBase>& child : m_Children)
        if (child->FindTrackIndex(track, counter))
            return true;
    return false;
}

// This track itself is never returned, so a search from the root starts with counter at 1. The
// counter is shared with the recursion: after a failed search inside a child it already stands at
// the number of the next sibling.
std::shared_ptr<SSeqTrackBase> SSeqTrack::FindChildTrack(unsigned long index, unsigned long& counter) const
{
    for (const std::shared_ptr<SSeqTrackBase>& child : m_Children)
    {
        if (counter == index)
            return child;
        ++counter;
        if (const auto* sequence = dynamic_cast<const SSeqTrack*>(child.get()))
            if (std::shared_ptr<SSeqTrackBase> found = sequence->FindChildTrack(index, counter))
                return found;
    }
    return nullptr;
}

// ----- volume -----

std::shared_ptr<SSeqTrackBase> SSeqTrack::GetVolumeTrackSP()
{
    // Exactly the volume usage: a pan track (Param and Pan) listed before it is not the volume.
    for (const std::shared_ptr<SSeqTrackBase>& child : m_Children)
        if (child->GetUsage() == kSeqTrackVolumeUsage)
            return child;
    // A missing volume track goes to the end of the list, which moves the numbers of all tracks
    // after this subtree up by one. Its usage is not among the announcing kinds, so no attached
    // flag is raised.
    auto volume = std::make_shared<SParamTrack>(kSeqTrackVolumeUsage);
    AddChildTrack(volume, kAppend);
    return volume;
}

SParamTrack* SSeqTrack::GetVolumeTrack()
{
    // The child list keeps the track alive, so the plain pointer holds only while the track
    // remains a child.
    return dynamic_cast<SParamTrack*>(GetVolumeTrackSP().get());
}

void SSeqTrack::ClearVolumeTrack()
{
    if (auto* volume = dynamic_cast<SParamTrackBase*>(GetVolumeTrackSP().get()))
        volume->ClearParams();
}

float SSeqTrack::GetVolumeAtTime(const STime& t)
{
    const SParamTrack* volume = GetVolumeTrack();
    // The fallback of 1 applies when the volume child is not a value automation track; a missing
    // one is created first, which is why the method is not const.
    return volume != nullptr ? volume->GetParamValue(t, true) : 1.0f;
}

// ----- the source file -----

long SSeqTrack::GetLayerNumber() const
{
    return m_pSourceFile != nullptr ? m_pSourceFile->GetLayerNumber() : 0;
}

bool SSeqTrack::IsLayerTrack() const
{
    return (GetUsage() & kUsageCopyMask) == eUsageAudio && m_pSourceFile != nullptr;
}

// ----- overrides -----

void SSeqTrack::AddElement(const SElementPtr& element, const STime& t)
{
    if (element != nullptr)
        PrepareAddedElement(*element);
    SSeqTrackEdit::AddElement(element, t);
}

void SSeqTrack::PrepareAddedElement(SElementBase& element)
{
    // A layer track of a group plays its own layer file.
    const SSeqTrack* parent = GetParentTrack();
    // The usage test is looser than IsLayerTrack: an Audio track that also carries Preview takes
    // the layer file too. In all other cases the element keeps the file it came with.
    if (IsUsage(eUsageAudio) && parent != nullptr && parent->IsUsage(eUsageGroup) && m_pSourceFile != nullptr)
        element.SetSourceFile(m_pSourceFile);
}

void SSeqTrack::SetMessageID(SMessageId* id)
{
    SSeqTrackEdit::SetMessageID(id);
    for (const std::shared_ptr<SSeqTrackBase>& child : m_Children)
        child->SetMessageID(GetMessageID());
}

void SSeqTrack::SetParentProject(SProjectDataBase* project)
{
    // The element track's part may already send the project's id down through SetMessageID; the
    // loop then hands down the project itself. A null project clears the link in the whole subtree
    // but leaves the sender ids.
    SSeqTrackEdit::SetParentProject(project);
    for (const std::shared_ptr<SSeqTrackBase>& child : m_Children)
        child->SetParentProject(GetParentProject());
}

void SSeqTrack::CopyInternally(const SSeqTrackBase* other)
{
    if (other == nullptr)
        return;
    ClearChildTracks();
    SSeqTrackEdit::CopyInternally(other);
    // The clones go through AddChildTrack, so they take this track's project and announce
    // themselves. If other is a plain element track, no children remain, and the next request for
    // the volume makes a new one.
    if (const auto* source = dynamic_cast<const SSeqTrack*>(other))
        for (const std::shared_ptr<SSeqTrackBase>& child : source->m_Children)
            AddChildTrack(child->MakeCopy(), kAppend);
}

void SSeqTrack::TakeInternally(SSeqTrackBase& other)
{
    TrackList replaced;
    TakeInternally(other, replaced);
}

void SSeqTrack::TakeInternally(SSeqTrackBase& other, TrackList& replaced)
{
    auto* source = dynamic_cast<SSeqTrack*>(&other);
    if (source == nullptr || source == this)
    {
        CopyInternally(&other);
        return;
    }
    replaced = DetachChildTracks();
    // The call names the element track's version, because this class's own CopyInternally would
    // clone the children that are about to be moved. This track's elements are therefore copied;
    // only the child tracks change hands.
    SSeqTrackEdit::CopyInternally(source);
    TrackList children;
    // Emptying the source's list first gives the children a single owner. Otherwise the source's
    // destructor would detach them and clear the parent they have just been given.
    children.swap(source->m_Children);
    for (const std::shared_ptr<SSeqTrackBase>& child : children)
    {
        AddChildTrack(child, kAppend);
        AnnounceTakenElements(*child);
    }
}

// Moved elements are never placed again, so nothing else would announce them. A sequence track
// passes both casts: its own elements come first, then its children's, down the whole subtree.
void SSeqTrack::AnnounceTakenElements(SSeqTrackBase& track)
{
    if (auto* elements = dynamic_cast<SSeqTrackEdit*>(&track))
        for (const SElementPtr& element : elements->GetElementList())
            element->Changed(SElementBase::kChangeAdded | SElementBase::kChangeLoading | SElementBase::kChangeTiming, true);
    if (auto* tree = dynamic_cast<SSeqTrack*>(&track))
        for (const std::shared_ptr<SSeqTrackBase>& child : tree->m_Children)
            AnnounceTakenElements(*child);
}

// Each child is cloned by its own MakeCopy, so the copy is deep. It starts without parent or
// project and gets them when it is added to a tree.
std::shared_ptr<SSeqTrackBase> SSeqTrack::MakeCopy() const
{
    return std::make_shared<SSeqTrack>(*this);
}

void SSeqTrack::LogObject() const
{
    SSeqTrackEdit::LogObject();
    for (const std::shared_ptr<SSeqTrackBase>& child : m_Children)
        child->LogObject();
}
