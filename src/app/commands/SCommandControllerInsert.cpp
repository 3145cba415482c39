// Where inserted material lands: cues, sound files, the elements of another track, the preview.

#include "app/commands/SCommandController.h"

#include "app/controllers/SSoundController.h"
#include "foundation/messaging/SBroadcast.h"
#include "foundation/prefs/SUserPrefs.h"
#include "library/records/SCueInfo.h"
#include "project/document/SProjectData.h"
#include "sequence/sound/SSoundFile.h"
#include "sequence/sound/SSoundFileMgr.h"

// GetNextHitTrackName compares this base name without regard to case and adds a number only when
// the bare name is taken.
const char16_t* const SCommandController::ksHitTrackName = u"Hit Track";

namespace
{
// InsertTrack passes this value as the type filter when it collects the elements it has just
// placed, in order to select them.
const auto kCommandControllerInsertAudioAndMarkers = static_cast<SElementBase::eElementType>(15);

// Layer numbers count from 1 here; a null file or a number of 0 is not a layer file.
bool IsLayerFile(const SSoundFile* file) { return file != nullptr && file->GetLayerNumber() >= 1; }
bool IsLayeredCueFile(const SSoundFile* file) { return file != nullptr && file->IsMultiLayerParentFile(); }
bool IsGroup(const SSeqTrackBase* track) { return track != nullptr && track->IsUsage(SSeqTrackBase::eUsageGroup); }
bool IsAudio(const SSeqTrackBase* track) { return track != nullptr && track->IsUsage(SSeqTrackBase::eUsageAudio); }

/** Whether the track holds an assembled cue. */
bool HoldsAssembledCue(const SSeqTrack& track)
{
    // One smart element settles it; a track without elements gives false.
    for (const SElementPtr& element : track.GetElementList())
        if (element->GetType() == SElementBase::eElementSmart)
            return true;
    return false;
}
// Two separate SSoundFile objects match when GetFile() is equal, which is looser than the pointer
// comparison used for group tracks. Two null files do not match.
bool SameSpec(const SSoundFile* a, const SSoundFile* b)
{
    return a != nullptr && b != nullptr && a->GetFile() == b->GetFile();
}

/** Takes the placeholder's range and flag word and removes it from its track. */
void Consume(const SElementPtr& placeholder, SRangeTime& range, unsigned long& flags, bool& flagsSet)
{
    // Read before the detach below, so the caller gets the range and flags the placeholder had on
    // its track.
    range = placeholder->GetRange();
    flags = placeholder->GetElementFlags();
    flagsSet = true;
    if (placeholder->GetTrack() != nullptr)
        placeholder->GetTrack()->DetachElement(placeholder);
}
} // namespace

// ----- tracks -----

SSeqTrack* SCommandController::GetTheMasterTrack() const
{
    return m_pProject != nullptr ? m_pProject->GetRootTrack() : nullptr;
}

// A null parent and one that is not an SSeqTrack both fail the cast and give null, before Touch is
// called. The index is the place among the parent's children.
std::shared_ptr<SSeqTrackBase> SCommandController::CreateTrack(SSeqTrackBase* parent, SSeqTrackBase::eTrackUsage usage,
                                                               unsigned long index)
{
    auto* track = dynamic_cast<SSeqTrack*>(parent);
    if (track == nullptr)
        return nullptr;
    Touch();
    return track->CreateChildTrack(SSeqTrackBase::eTrackClassSequence, usage, index);
}

std::shared_ptr<SSeqTrackBase> SCommandController::CreateAudioTrack(unsigned long index)
{
    return CreateTrack(GetTheMasterTrack(), SSeqTrackBase::eUsageAudio, index);
}

// Turns a track into the child index at which a new track goes in under the master. Without a
// position or a master the answer is kAppend.
unsigned long SCommandController::PositionIndex(SSeqTrack* position) const
{
    const SSeqTrack* master = GetTheMasterTrack();
    if (position == nullptr || master == nullptr)
        return SSeqTrack::kAppend;
    const long index = master->GetChildLocalIndex(position);
    // A position that is not a child of the master gives a negative index; it is caught before the
    // cast, which would turn it into a huge unsigned number.
    return index < 0 ? SSeqTrack::kAppend : static_cast<unsigned long>(index);
}

// The default name matters later: InsertSoundFile and InsertTrack rename a track only while
// IsDefaultName holds. The shared pointer from CreateAudioTrack is dropped here, so the raw
// pointer returned relies on the parent to keep the track.
SSeqTrack* SCommandController::NewAudioTrack(SSeqTrack* position)
{
    auto* track = dynamic_cast<SSeqTrack*>(CreateAudioTrack(PositionIndex(position)).get());
    if (track != nullptr)
        track->SetNameToDefault();
    return track;
}

// Tries the bare name, then the numbers from 1 upward, and returns the first that is free. With
// "Hit Track" and "hit track 1" present the result is "Hit Track 2".
SString SCommandController::GetNextHitTrackName() const
{
    SSeqTrack::TrackList tracks;
    if (m_pProject != nullptr)
        m_pProject->GetTracks(tracks, static_cast<SSeqTrackBase::eTrackUsage>(7), SSeqTrackBase::eTrackSearchAny);
    const auto taken = [&tracks](const SString& name) {
        for (const std::shared_ptr<SSeqTrackBase>& track : tracks)
            if (track->GetName().CompareIgnoreCase(name) == 0)
                return true;
        return false;
    };
    const SString base(ksHitTrackName);
    if (!taken(base))
        return base;
    for (unsigned long n = 1; n <= kMaxHitTrackNumber; ++n)
    {
        SString name = base + SString(u" ") + SString(n);
        if (!taken(name))
            return name;
    }
    // Reached only when the bare name and each number up to kMaxHitTrackNumber are taken.
    return base + SString(u" ") + SString(kMaxHitTrackNumber + 1);
}

// Returns a group track that plays exactly this file object: the given track if it already does,
// otherwise a new one placed under the master at the position. Null means there is no master or it
// refused the child.
SSeqTrack* SCommandController::CreateMultiLayerTrackForSoundFile(SSoundFile& file, SSeqTrack* track,
                                                                 SSeqTrack* position)
{
    if (track != nullptr && track->GetSourceFile() == &file)
        return track;
    SSeqTrack* master = GetTheMasterTrack();
    if (master == nullptr)
        return nullptr;
    // The local pointer owns the group until AddChildTrack succeeds; if the master refuses it, the
    // group is destroyed on return. The layer tracks are created only once the group is in the
    // tree.
    auto group = std::make_shared<SSeqTrack>(SSeqTrackBase::eUsageGroup, &file);
    Touch();
    if (!master->AddChildTrack(group, PositionIndex(position)))
        return nullptr;
    group->CreateLayerTracks();
    return group.get();
}

void SCommandController::DeleteAllAudioTracks()
{
    SSeqTrack* master = GetTheMasterTrack();
    if (master == nullptr)
        return;
    // The tracks are gathered first because detaching changes the master's children. The list also
    // keeps each detached track alive until the method returns.
    SSeqTrack::TrackList tracks;
    master->GetChildTracks(tracks, static_cast<SSeqTrackBase::eTrackUsage>(3), SSeqTrackBase::eTrackSearchAny, false);
    for (const std::shared_ptr<SSeqTrackBase>& track : tracks)
        master->DetachChildTrack(track);
    // The summary is dropped at once, not when the detach is announced: it holds the detached
    // elements, which must go while their sound files are still open (the Curator's next cue
    // closes the previous one's file before the announcement is delivered).
    if (m_pProject != nullptr)
        m_pProject->ClearSummary();
}

// ----- the landing rules -----

SSeqTrack* SCommandController::FindFreeGroupTrack(const SSoundFile* file, const SRangeTime& range) const
{
    if (m_pProject == nullptr)
        return nullptr;
    // Selected group tracks are tried before the rest. The second pass may meet a selected track
    // again, which only repeats a test it has already failed.
    for (const auto criteria : {SSeqTrackBase::eTrackSearchSelected, SSeqTrackBase::eTrackSearchAny})
    {
        SSeqTrack::TrackList tracks;
        m_pProject->GetTracks(tracks, SSeqTrackBase::eUsageGroup, criteria);
        for (const std::shared_ptr<SSeqTrackBase>& base : tracks)
        {
            auto* track = dynamic_cast<SSeqTrack*>(base.get());
            // The file is compared by pointer, so a group playing another object for the same cue
            // does not qualify.
            if (track == nullptr || track->IsLocked() || track->GetSourceFile() != file)
                continue;
            // Only audio elements that GetElements finds in the range count as occupying it; the
            // first track with none wins.
            SElementList audio;
            track->GetElements(audio, SElementBase::eElementAudio, SElementBase::eSearchAny, range);
            if (audio.empty())
                return track;
        }
    }
    return nullptr;
}

// Finds a place when no usable track was named: first a selected placeholder, then a free group
// track for a layered cue or a free selected audio track for a plain file. When a placeholder is
// found, its range and flags replace the caller's and flagsSet tells so. Null leaves it to the
// caller to create a track.
SSeqTrack* SCommandController::LocateTrackForInsert(bool layered, const SSoundFile* file, const STime& time,
                                                    SRangeTime& range, unsigned long& flags, bool& flagsSet) const
{
    flagsSet = false;
    if (m_pProject == nullptr)
        return nullptr;
    // The selection changes as a placeholder leaves its track: walk a copy.
    const SElementList selected = m_pProject->GetSelectedElements();
    for (const SElementPtr& element : selected)
    {
        if (element == nullptr || !element->IsPlaceHolder())
            continue;
        range = element->GetRange();
        flags = element->GetElementFlags();
        flagsSet = true;
        auto* track = dynamic_cast<SSeqTrack*>(element->GetTrack());
        if (track == nullptr || track->IsLocked())
            continue;
        Touch();
        // The placeholder leaves its track, so the room it held is free for the insertion.
        track->DetachElement(element);
        if (!layered)
            return track;
        // A layered cue cannot use the placeholder's own track as it stands, so one placeholder is
        // enough: its range now drives the search for a group track below.
        break;
    }
    if (layered)
        return FindFreeGroupTrack(file, range);

    // Last choice for a plain file: a selected audio track that is unlocked, is not a layer track
    // and has no element at the insertion time.
    SSeqTrack::TrackList tracks;
    m_pProject->GetTracks(tracks, SSeqTrackBase::eUsageAudio, SSeqTrackBase::eTrackSearchSelected);
    for (const std::shared_ptr<SSeqTrackBase>& base : tracks)
    {
        auto* track = dynamic_cast<SSeqTrack*>(base.get());
        if (track != nullptr && !track->IsLocked() && !track->IsLayerTrack() && track->GetElementAtTime(time) == nullptr)
            return track;
    }
    return nullptr;
}

// Decides whether the named track can take the material at this time. The result may be another
// track, when a layered cue replaces a placeholder on a track that is not a group; null means the
// caller must locate or create one.
SSeqTrack* SCommandController::CheckTrackForInsert(SSeqTrack* track, bool layered, const SSoundFile* file,
                                                   bool usePlaceholder, const STime& time, SRangeTime& range,
                                                   unsigned long& flags, bool& flagsSet) const
{
    if (track == nullptr)
        return nullptr;
    // A null track returns before this reset, so callers must start with flagsSet at false, as
    // InsertSoundFile and InsertTrack do.
    flagsSet = false;
    // A layer file on an unlocked layer track is accepted whatever lies at the time;
    // InsertSoundFile still checks that both belong to the same file.
    if (!track->IsLocked() && track->IsLayerTrack() && IsLayerFile(file))
        return track;
    const SElementPtr element = track->GetElementAtTime(time);
    // An insertion may begin exactly where an element starts but not inside it. With an element
    // from 4 to 8, time 4 is accepted, while time 6 is refused unless the element is a placeholder
    // that may be used.
    if (element == nullptr || element->GetTrack() == nullptr || element->GetStart() == time)
        return track->IsLocked() ? nullptr : track;
    // A locked track keeps its placeholders: it takes no insertion at all.
    if (!usePlaceholder || !element->IsPlaceHolder() || track->IsLocked())
        return nullptr;
    Touch();
    Consume(element, range, flags, flagsSet);
    // The range now holds the placeholder's. A group track can take a layered cue itself; for
    // another kind of track a group that is free in that same range is sought.
    if (!layered || IsGroup(track))
        return track;
    return FindFreeGroupTrack(file, range);
}

// ----- insertion -----

STime SCommandController::GetRecommendedElementLength(const STime& /*start*/, const STime& length) const
{
    // The base rule keeps the proposed length. The two shorter overloads below supply the missing
    // values and pass through this one.
    return length;
}

STime SCommandController::GetRecommendedElementLength(const STime& start) const
{
    // Without a proposed length, the default length from the user preferences is used.
    return GetRecommendedElementLength(start, STime(SUserPrefs::Get()->GetQFDefaultLength()));
}

STime SCommandController::GetRecommendedElementLength() const
{
    return GetRecommendedElementLength(GetPlayheadTime());
}

bool SCommandController::InsertCue(SCueInfo& cue, const SStretchSettings& stretch, bool toStart, SSeqTrack* track,
                                   const STime& time, const STime& length, bool noLocate, SSeqTrack* position,
                                   SSoundFileFlags flags)
{
    // The project's usage flags are added to the caller's. The flags come in by value, so the
    // caller's own set stays unchanged.
    if (m_pProject != nullptr)
        flags.SetFlag(m_pProject->GetSoundFileFlags().GetUsageFlags(), true);
    SSoundFile* file = nullptr;
    const short error =
        SSoundFileMgr::Get()->OpenCue(cue, &file, SSoundFileMgr::eLayerModeAll, flags, stretch, nullptr, nullptr);
    // Error 0 means success, but the file pointer is checked as well because it is dereferenced
    // next.
    if (error != 0 || file == nullptr)
        return false;
    // The address passed is that of the local parameter, so the caller of InsertCue does not learn
    // which track was used.
    return InsertSoundFile(*file, toStart, &track, time, length, noLocate, position);
}

// Places one file and leaves it selected, with the playhead at its start or end. The track
// argument works both ways: it names the preferred track, or null for none, and receives the track
// used. A false return can come after a placeholder was consumed or a track was created, so the
// caller has to undo those.
bool SCommandController::InsertSoundFile(SSoundFile& file, bool toStart, SSeqTrack** track, const STime& time,
                                         const STime& length, bool noLocate, SSeqTrack* position)
{
    SSeqTrack* master = GetTheMasterTrack();
    if (master == nullptr || track == nullptr)
        return false;
    // A negative time stands for the playhead.
    const STime start = time < STime(0.0) ? GetPlayheadTime() : time;
    STime duration = length;
    // With a length of zero or less, a file with blocking gets the preferred default length and
    // another file its own length, and GetRecommendedElementLength may then adjust either.
    if (!(length > STime(0.0)))
    {
        const STime fallback =
            file.HasBlocking() ? STime(SUserPrefs::Get()->GetQFDefaultLength()) : file.GetFileLength();
        duration = GetRecommendedElementLength(start, fallback);
    }
    // This is only the proposed range: a consumed placeholder replaces it. With start 10 and
    // duration 30 it is 10 to 40, but a placeholder from 8 to 20 makes it 8 to 20.
    SRangeTime range(start, start + duration);
    unsigned long carried = 0;
    bool carriedSet = false;
    const bool layered = IsLayeredCueFile(&file);

    // An explicit track takes precedence; the position is otherwise tried as a landing place too,
    // not just as the index for a new track.
    SSeqTrack* preferred = *track != nullptr ? *track : position;
    *track = CheckTrackForInsert(preferred, layered, &file, true, start, range, carried, carriedSet);

    // A layer file is never located elsewhere: it lands on a layer track of the same file, or the
    // insertion fails.
    if (IsLayerFile(&file))
    {
        if (*track == nullptr || !(*track)->IsLayerTrack() || !SameSpec((*track)->GetSourceFile(), &file))
            return false;
    }
    else if (layered)
    {
        // A layered cue stays only on a group that already plays this very file object; otherwise
        // the choice is dropped and a group is located or created below.
        if (*track != nullptr && (!IsGroup(*track) || (*track)->GetSourceFile() != &file))
            *track = nullptr;
    }
    else if (*track != nullptr && (IsGroup(*track) || (*track)->IsLayerTrack()))
        *track = nullptr;

    if (*track == nullptr && !noLocate)
    {
        // LocateTrackForInsert resets the flag it is given. Separate variables keep the flags of a
        // placeholder that CheckTrackForInsert consumed before finding no group track for it.
        unsigned long located = 0;
        bool locatedSet = false;
        *track = LocateTrackForInsert(layered, &file, start, range, located, locatedSet);
        // A placeholder found in this second search wins over an earlier one, in flags as in
        // range.
        if (locatedSet)
        {
            carried = located;
            carriedSet = true;
        }
    }

    // A located group that plays this file is returned as it is; with null a new group is created,
    // even when noLocate is set.
    if (layered)
    {
        *track = CreateMultiLayerTrackForSoundFile(file, *track, position);
        if (*track == nullptr)
            return false;
    }
    else if (*track == nullptr)
    {
        // A hit file without a track gets a new one at index 1 under the master, with a hit track
        // name and the hit file mark. The position is not used for it.
        if (file.HasUsageFlag(SSoundFileFlags::eHitFile))
        {
            // Chosen before the track is created, so the new track cannot count among the names
            // already taken.
            const SString name = GetNextHitTrackName();
            *track = dynamic_cast<SSeqTrack*>(CreateAudioTrack(1).get());
            if (*track == nullptr)
                return false;
            (*track)->SetName(name);
            (*track)->SetHitFileTrack(true);
        }
        else
        {
            *track = NewAudioTrack(position);
            if (*track == nullptr)
                return false;
        }
    }

    Touch();
    (*track)->InsertSoundFile(file, range);
    // The new element is looked up at the start of the final range, which may be the placeholder's
    // start and not the requested time.
    const SElementPtr element = (*track)->GetElementAtTime(range.GetStart());
    if (element == nullptr)
        return false;
    // The carried flags go on before the ending flag below, so they cannot overwrite it.
    if (carriedSet)
        element->SetFlags(carried);
    // Marks a plain file element whose length differs from its file's, such as a 30 second file
    // placed in a 20 second range.
    if (element->GetType() == SElementBase::eElementFile && element->GetLength() != file.GetFileLength())
        element->SetFlag(kEndingFlag, true);

    // Everything is deselected first, so the track and element selected below are the whole
    // selection.
    SelectAll(false);
    (*track)->SetSelected(true);
    // Only a default name is replaced; a name given to the track earlier survives.
    if ((*track)->IsDefaultName())
        (*track)->SetName(file.GetDisplayName());
    element->SetSelected(true);
    // With toStart false the playhead ends behind the element, so a following insertion at a
    // negative time continues from there.
    PlayheadLocateAbsolute(toStart ? element->GetStart() : element->GetEnd(), false, false);
    return true;
}

// With a negative time and toStart false the files land one after another, since each insertion
// reads the playhead the last one moved. True means at least one file was inserted; null entries
// are skipped.
bool SCommandController::InsertSoundFiles(std::vector<SSoundFile*>& files, bool toStart, SSeqTrack* track,
                                          const STime& time, const STime& length, bool noLocate, SSeqTrack* position)
{
    bool any = false;
    for (SSoundFile* file : files)
    {
        if (file == nullptr)
            continue;
        // Each file starts from the caller's track: InsertSoundFile writes the landing track into
        // this copy, which must not steer the next file.
        SSeqTrack* target = track;
        // The call stands left of the ||, so a file is still inserted after an earlier one has
        // succeeded.
        any = InsertSoundFile(*file, toStart, &target, time, length, noLocate, position) || any;
    }
    return any;
}

// Places the elements of one track on another, moving or copying them, and leaves them selected
// with the playhead at their end. The track is the named one if its kind and file suit the source,
// otherwise a located or new one.
bool SCommandController::InsertTrack(SSeqTrack* source, SSeqTrack* target, bool move, const STime& time,
                                     bool fitFileLength, bool noLocate, SSeqTrack* position, bool layered)
{
    // A source without elements would only leave a new empty track behind.
    if (source == nullptr || source->IsEmpty() || GetTheMasterTrack() == nullptr)
        return false;
    const STime start = time < STime(0.0) ? GetPlayheadTime() : time;
    // Read before the insertion because a move can take the elements out of the source; the same
    // length is needed afterwards to find what was placed.
    const STime sourceLength = source->GetLength();
    SRangeTime range(start, start + sourceLength);
    unsigned long carried = 0;
    bool carriedSet = false;
    const bool sourceGroup = IsGroup(source);
    SSoundFile* sourceFile = source->GetSourceFile();

    // Placeholders are not used at this point, so the range is unchanged; only
    // LocateTrackForInsert below can replace it.
    SSeqTrack* candidate = CheckTrackForInsert(target != nullptr ? target : position, sourceGroup, sourceFile, false,
                                               start, range, carried, carriedSet);
    SSeqTrack* track = nullptr;
    if (candidate != nullptr)
    {
        if (source->IsLayerTrack())
        {
            // Layer material may go only to a layer track of the same file. A mismatch ends the
            // insertion and does not lead to a new track.
            if (!candidate->IsLayerTrack() || !SameSpec(candidate->GetSourceFile(), sourceFile))
                return false;
            track = candidate;
        }
        else if (sourceGroup && IsGroup(candidate))
            track = candidate->GetSourceFile() == sourceFile ? candidate : nullptr;
        else if (sourceGroup && IsAudio(candidate))
        {
            // A layer track of the same cue takes the cue's blocks, but never an assembled cue:
            // there it would play the layer's file, which has no blocking to arrange it, and a
            // read of the project would find it without music. The cue is located instead, on
            // its own multi-layer track.
            const SSeqTrack* parent = candidate->GetParentTrack();
            track = parent != nullptr && parent->GetSourceFile() == sourceFile && !HoldsAssembledCue(*source) ? candidate
                                                                                                            : nullptr;
        }
        else if (IsAudio(candidate))
            track = candidate;
        else if (IsAudio(source) && IsGroup(candidate))
            track = nullptr;
        else
            track = candidate;
    }
    else if (source->IsLayerTrack())
        return false;

    if (track == nullptr)
    {
        // This may consume a selected placeholder, after which the range starts where the
        // placeholder did.
        SSeqTrack* located =
            noLocate ? nullptr : LocateTrackForInsert(sourceGroup, sourceFile, start, range, carried, carriedSet);
        // The file of the first element provides the group for a layered source, or the name of a
        // new audio track.
        SSoundFile* first = source->GetElement(0) != nullptr ? source->GetElement(0)->GetSourceFile() : nullptr;
        if (sourceGroup)
        {
            // Without a file no group can be built, so only a located one will do. Otherwise the
            // located group is reused if it plays this file.
            track = first == nullptr ? located : CreateMultiLayerTrackForSoundFile(*first, located, position);
            if (track == nullptr)
                return false;
        }
        else
        {
            track = located;
            if (track == nullptr)
            {
                track = NewAudioTrack(position);
                if (track == nullptr)
                    return false;
                if (first != nullptr)
                    track->SetName(first->GetDisplayName());
            }
        }
    }

    // Taken from the range and not from start, since a placeholder may have moved it.
    const STime at = range.GetStart();
    Touch();
    track->Insert(*source, at, nullptr, move, layered);

    SelectAll(false);
    track->SetSelected(true);
    SElementList placed;
    // Finds what was placed by range: a source of length 12 inserted at 5 is looked up from 5 to
    // 17.
    track->GetElements(placed, kCommandControllerInsertAudioAndMarkers, SElementBase::eSearchAny, SRangeTime(at, at + sourceLength));
    for (const SElementPtr& element : placed)
        element->SetSelected(true);
    // Runs before the playhead is set, so the playhead goes to the fitted end when the first
    // element is also the last.
    if (fitFileLength && !placed.empty() && placed.front()->GetType() == SElementBase::eElementFile)
        placed.front()->SetDuration(GetRecommendedElementLength(GetPlayheadTime(), placed.front()->GetSourceFileLength()));
    if (!placed.empty())
        PlayheadLocateAbsolute(placed.back()->GetEnd(), false, false);
    if (track->IsDefaultName() && !placed.empty() && placed.front()->GetSourceFile() != nullptr)
        track->SetName(placed.front()->GetSourceFile()->GetDisplayName());
    return true;
}

// Builds a loose track, outside the project, from the selected audio elements, or gives null when
// none is selected. Keeping the group usage and source file lets InsertTrack apply its group rules
// to the copy.
std::shared_ptr<SSeqTrack> SCommandController::CopySelectedElementsFromTrack(SSeqTrack* track, bool cut)
{
    if (track == nullptr)
        return nullptr;
    SElementList selected;
    track->GetElements(selected, SElementBase::eElementAudio, SElementBase::eSearchSelected);
    if (selected.empty())
        return nullptr;
    auto copy = std::make_shared<SSeqTrack>(IsGroup(track) ? SSeqTrackBase::eUsageGroup : SSeqTrackBase::eUsageAudio,
                                            track->GetSourceFile());
    // The first selected element moves to 0 and the gaps are kept: elements at 12 and 20 land at 0
    // and 8.
    const STime base = selected.front()->GetStart();
    for (const SElementPtr& element : selected)
    {
        // Taken before the element is detached and placed at its new time.
        const STime offset = element->GetStart() - base;
        if (cut)
        {
            Touch();
            track->DetachElement(element);
            copy->AddElement(element, offset);
        }
        else
            copy->AddElement(element->MakeCopy(), offset);
    }
    return copy;
}

// Carries selected elements to another track by way of a temporary one. InsertTrack may move them
// out of it, since nobody else needs the copy. With locating turned off, they land on the target
// or on a new track.
bool SCommandController::InsertAndCutTrackElemIntoTrack(SSeqTrack* from, SSeqTrack* target, SSeqTrack* position,
                                                         const STime& time, bool cut)
{
    if (from == nullptr || target == nullptr || from->IsEmpty())
        return false;
    const std::shared_ptr<SSeqTrack> copy = CopySelectedElementsFromTrack(from, cut);
    return copy != nullptr && InsertTrack(copy.get(), target, true, time, false, true, position, false);
}

// Empties the project's audio and puts one cue at time 0. The old tracks go even when the cue is
// null or its ID or length is not positive, so such a call leaves the audio cleared and returns
// false.
bool SCommandController::CleanInsertCue(SCueInfo* cue, const SStretchSettings& stretch, const STime& length,
                                        bool toStart, const SSoundFileFlags& flags)
{
    StopPlaying();
    DeleteAllAudioTracks();
    bool inserted = false;
    if (cue != nullptr && cue->GetCueID() >= 1 && length > STime(0.0))
        inserted = InsertCue(*cue, stretch, toStart, nullptr, STime(0.0), length, true, nullptr, flags);
    // Waiting messages are delivered before returning, whether or not the cue went in.
    SBroadcast::Get()->BroadcastAllWaiting();
    return inserted;
}

// ----- preview track -----

bool SCommandController::InsertCueForPreview(SCueInfo* cue, const SStretchSettings& stretch, const STime& length,
                                             bool /*toStart*/, const SSoundFileFlags& flags)
{
    if (cue == nullptr || cue->GetCueID() < 1 || !(length > STime(0.0)) || m_pProject == nullptr)
        return false;
    // Cleared only after the arguments have passed, so a rejected call leaves the current preview
    // in place.
    m_pProject->ClearPreviewTrack();
    SSoundFile* file = nullptr;
    if (SSoundFileMgr::Get()->OpenCue(*cue, &file, SSoundFileMgr::eLayerModeAll, flags, stretch, nullptr, nullptr) != 0 ||
        file == nullptr)
        return false;
    const STime start = GetPlayheadTime();
    const SRangeTime range(start, start + length);
    SSeqTrack* track = IsLayeredCueFile(file)
                           ? CreateMultiLayerTrackForSoundFile(*file, nullptr, nullptr)
                           : dynamic_cast<SSeqTrack*>(CreateAudioTrack(SSeqTrack::kAppend).get());
    if (track == nullptr)
        return false;
    // The preview bit is added to the usage, so the track remains an audio or group track as well.
    track->SetUsage(static_cast<SSeqTrackBase::eTrackUsage>(track->GetUsage() | SSeqTrackBase::eUsagePreview));
    track->InsertSoundFile(*file, range);
    const SElementPtr element = track->GetElementAtTime(range.GetStart());
    if (element == nullptr)
        return false;
    if (element->GetType() == SElementBase::eElementFile && element->GetLength() != file->GetFileLength())
        element->SetFlag(kEndingFlag, true);
    PlayheadLocateAbsolute(element->GetStart(), false, false);
    return true;
}

// Copies a track's elements into a new preview track at the playhead. The source keeps its
// elements because the insertion does not move them.
bool SCommandController::InsertTrackForPreview(SSeqTrack* source)
{
    if (source == nullptr || source->IsEmpty() || m_pProject == nullptr)
        return false;
    m_pProject->ClearPreviewTrack();
    const STime start = GetPlayheadTime();
    SSoundFile* first = source->GetElement(0) != nullptr ? source->GetElement(0)->GetSourceFile() : nullptr;
    SSeqTrack* track = nullptr;
    if (IsGroup(source))
    {
        // A group track is built from a sound file, so a group source whose first element has none
        // cannot be previewed.
        if (first == nullptr)
            return false;
        track = CreateMultiLayerTrackForSoundFile(*first, nullptr, nullptr);
    }
    else
    {
        track = dynamic_cast<SSeqTrack*>(CreateAudioTrack(SSeqTrack::kAppend).get());
        if (track != nullptr && first != nullptr)
            track->SetName(first->GetDisplayName());
    }
    if (track == nullptr)
        return false;
    track->SetUsage(static_cast<SSeqTrackBase::eTrackUsage>(track->GetUsage() | SSeqTrackBase::eUsagePreview));
    track->Insert(*source, start, nullptr, false, true);
    if (const SElementPtr element = track->GetElement(0))
    {
        // The preview's first element is left unselected, so it does not join the user's
        // selection.
        element->SetSelected(false);
        PlayheadLocateAbsolute(element->GetStart(), false, false);
    }
    return true;
}

void SCommandController::DeletePreviewTrack()
{
    if (m_pProject != nullptr)
        m_pProject->ClearPreviewTrack();
}
