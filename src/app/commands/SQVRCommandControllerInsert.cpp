// The undoable insertions of a timeline document and the drop-validity rules of its lanes.

#include "app/commands/SQVRCommandController.h"

#include "app/commands/SUndoStep.h"
#include "assembly/sound/SStretchSettings.h"
#include "library/records/SCueInfo.h"
#include "sequence/sound/SBinFiles.h"
#include "sequence/sound/SSoundFile.h"
#include "sequence/sound/SSoundFileMgr.h"

namespace
{
// A null track counts as neither group nor audio, so the drop rules can use both helpers without a
// check of their own.
bool QVRCommandControllerInsertIsGroup(const SSeqTrackBase* track) { return track != nullptr && track->IsUsage(SSeqTrackBase::eUsageGroup); }
bool QVRCommandControllerInsertIsAudio(const SSeqTrackBase* track) { return track != nullptr && track->IsUsage(SSeqTrackBase::eUsageAudio); }

/** Elements moved or copied between the layers of layered cues keep their files' usage. */
bool BetweenLayers(const SSeqTrack* source, const SSeqTrack* target)
{
    // The target is tested first, but source is then used unchecked, so it must not be null once
    // the target is a layer track. A file of layer number 2 dropped on a layer track gives true;
    // layer number 0 gives false and its usage is added as usual.
    return target != nullptr && target->IsLayerTrack() && source->GetSourceFile() != nullptr &&
           source->GetSourceFile()->GetLayerNumber() >= 1;
}

/** The sound files of the track's elements, taken before an insertion moves them away. */
std::vector<SSoundFile*> FilesOf(const SSeqTrack* track)
{
    // One entry per element, not per file: two elements that share a file put it in the list
    // twice. Elements without a file are skipped, and a null track gives an empty list.
    std::vector<SSoundFile*> files;
    if (track != nullptr)
        for (const SElementPtr& element : track->GetElementList())
            if (element->GetSourceFile() != nullptr)
                files.push_back(element->GetSourceFile());
    return files;
}

void AddBinUsage(const std::vector<SSoundFile*>& files)
{
    // Add runs once for each entry, so a file that is listed twice is added twice, matching the
    // number of elements inserted.
    for (SSoundFile* file : files)
        SBinFiles::Add(*SSoundFileMgr::Get(), *file);
}
} // namespace

bool SQVRCommandController::InsertCue(SCueInfo& cue, const SStretchSettings& stretch, bool toStart, SSeqTrack* track,
                                      const STime& time, const STime& length, bool noLocate, SSeqTrack* position,
                                      SSoundFileFlags flags)
{
    // The step is opened before the base changes anything, so the whole insertion falls inside it.
    // Clearing m_bTouched next keeps a value left by an earlier command out of this one.
    SUndoStep step(*this, "UNDO_BLOCK_ADD");
    m_bTouched = false;
    // The base places the cue's file through the virtual InsertSoundFile: inside this step.
    m_bInserting = true;
    const bool inserted =
        SCommandController::InsertCue(cue, stretch, toStart, track, time, length, noLocate, position, flags);
    // Has to be cleared as soon as the base returns. Left set, the next direct InsertSoundFile
    // would take the early path and get no undo step.
    m_bInserting = false;
    return FinishInsertion(step, inserted);
}

bool SQVRCommandController::InsertSoundFile(SSoundFile& file, bool toStart, SSeqTrack** track, const STime& time,
                                            const STime& length, bool noLocate, SSeqTrack* position)
{
    // True while InsertCue is running, whose step already covers this call. Going straight to the
    // base avoids a second, nested step for the same user action.
    if (m_bInserting)
        return SCommandController::InsertSoundFile(file, toStart, track, time, length, noLocate, position);
    SUndoStep step(*this, "UNDO_BLOCK_ADD");
    m_bTouched = false;
    const bool inserted = SCommandController::InsertSoundFile(file, toStart, track, time, length, noLocate, position);
    if (inserted)
        SBinFiles::Add(*SSoundFileMgr::Get(), file);
    return FinishInsertion(step, inserted);
}

bool SQVRCommandController::InsertSoundFiles(std::vector<SSoundFile*>& files, bool toStart, SSeqTrack* track,
                                             const STime& time, const STime& length, bool noLocate,
                                             SSeqTrack* position)
{
    // One step for the complete list, so a single undo takes back all the files together.
    SUndoStep step(*this, "UNDO_BLOCK_ADD");
    m_bTouched = false;
    // The base's loop, so that every file goes through the base's insertion and not this class's step.
    bool inserted = false;
    for (SSoundFile* file : files)
    {
        if (file == nullptr)
            continue;
        // The base takes the address of the track pointer and may write through it. A fresh copy
        // for each file makes every insertion start from the caller's track.
        SSeqTrack* target = track;
        // The call stands to the left of the || on purpose: with inserted first, the loop would
        // stop inserting after the first success. Results of true and then false still leave
        // inserted true.
        inserted = SCommandController::InsertSoundFile(*file, toStart, &target, time, length, noLocate, position) ||
                   inserted;
    }
    if (inserted)
        for (SSoundFile* file : files)
            if (file != nullptr)
                SBinFiles::Add(*SSoundFileMgr::Get(), *file);
    return FinishInsertion(step, inserted);
}

bool SQVRCommandController::InsertTrack(SSeqTrack* source, SSeqTrack* target, bool move, const STime& time,
                                        bool fitFileLength, bool noLocate, SSeqTrack* position, bool layered)
{
    SUndoStep step(*this, "UNDO_BLOCK_ADD");
    m_bTouched = false;
    // Read before the base runs, because a move can empty the source and the list would then come
    // out short.
    const std::vector<SSoundFile*> files = FilesOf(source);
    const bool inserted =
        SCommandController::InsertTrack(source, target, move, time, fitFileLength, noLocate, position, layered);
    // Elements that go from one layer to another bring no new use of their files, so nothing is
    // added for them.
    if (inserted && !BetweenLayers(source, target))
        AddBinUsage(files);
    return FinishInsertion(step, inserted);
}

bool SQVRCommandController::InsertAndCutTrackElemIntoTrack(SSeqTrack* from, SSeqTrack* target, SSeqTrack* position,
                                                            const STime& time, bool cut)
{
    // The same code serves moving and copying; the cut flag selects the name of the undo step here
    // and is passed on to the extraction below.
    SUndoStep step(*this, cut ? "UNDO_BLOCK_MOVE" : "UNDO_BLOCK_COPY");
    m_bTouched = false;
    bool inserted = false;
    // A missing track, an empty source or a failed copy leaves inserted false, and the step is
    // still closed through FinishInsertion.
    if (from != nullptr && target != nullptr && !from->IsEmpty())
        if (const std::shared_ptr<SSeqTrack> copy = CopySelectedElementsFromTrack(from, cut))
        {
            const std::vector<SSoundFile*> files = FilesOf(copy.get());
            // The copy is temporary, so its elements are moved out of it and not copied again. The
            // call names the base explicitly, since this class's own InsertTrack would open
            // another step.
            inserted = SCommandController::InsertTrack(copy.get(), target, true, time, false, true, position, false);
            if (inserted && !BetweenLayers(from, target))
                AddBinUsage(files);
        }
    return FinishInsertion(step, inserted);
}

bool SQVRCommandController::InsertSoundFile(SSoundFile* file, SSeqTrackBase* track, const STime& time)
{
    if (file == nullptr)
        return false;
    // A null track, or one that is not an SSeqTrack, turns into a null target. The insertion still
    // goes ahead and receives the address of that null pointer.
    SSeqTrack* target = dynamic_cast<SSeqTrack*>(track);
    return InsertSoundFile(*file, false, &target, time, STime(-1.0), false, nullptr);
}

void SQVRCommandController::SetSoundFilesUsageApp(SSeqTrack* track)
{
    AddBinUsage(FilesOf(track));
}

// ----- drop validity -----

bool SQVRCommandController::IsValidInsertElements(SSeqTrack* source, SSeqTrack* target, bool exact) const
{
    // The order matters: no source is refused first, and only then does a missing target count as
    // valid. With both null the answer is therefore false.
    if (source == nullptr)
        return false;
    if (target == nullptr)
        return true;
    // A group lane takes nothing but another group, and both must refer to the same file object.
    if (QVRCommandControllerInsertIsGroup(target))
        return QVRCommandControllerInsertIsGroup(source) && source->GetSourceFile() == target->GetSourceFile();
    if (!QVRCommandControllerInsertIsAudio(target))
        return false;
    // Plain audio onto a plain audio lane is accepted whatever exact says. Past this line a layer
    // track or a group source is involved, and the files have to be compared.
    if (!target->IsLayerTrack() && !source->IsLayerTrack() && !QVRCommandControllerInsertIsGroup(source))
        return true;
    if (exact)
        return source->GetSourceFile() == target->GetSourceFile();
    // A group of file F may be dropped on a layer lane whose parent also holds F. The same group
    // on a plain audio lane fails, because the target is not a layer track.
    const SSeqTrack* parent = target->GetParentTrack();
    return target->IsLayerTrack() && parent != nullptr && parent->GetSourceFile() == source->GetSourceFile();
}

bool SQVRCommandController::IsValidInsertElements(SCueInfo* cue, SSeqTrack* target) const
{
    if (cue == nullptr)
        return false;
    if (target == nullptr)
        return true;
    if (QVRCommandControllerInsertIsGroup(target))
    {
        // The lookup uses default flags and default stretch settings, so the cue matches only when
        // the group holds the file registered for that form. The null test keeps a failed lookup
        // from matching a group without a file.
        const SSoundFile* file = SSoundFileMgr::Get()->GetSoundFile(*cue, SSoundFileFlags(), SStretchSettings());
        return file != nullptr && file == target->GetSourceFile();
    }
    // A cue with several layers needs more than one lane and is refused here; a cue without them
    // may go on any audio lane that is not a layer.
    return QVRCommandControllerInsertIsAudio(target) && !target->IsLayerTrack() && !cue->IsMultiLayer();
}

bool SQVRCommandController::IsValidInsertElements(SSoundFile* file, SSeqTrack* target) const
{
    if (file == nullptr)
        return false;
    if (target == nullptr)
        return true;
    // The pointers are compared, not names or contents, so the file must be the very object the
    // group holds.
    if (QVRCommandControllerInsertIsGroup(target))
        return file == target->GetSourceFile();
    return QVRCommandControllerInsertIsAudio(target) && !target->IsLayerTrack() && !file->IsMultiLayerParentFile();
}
