#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "foundation/text/SString.h"

class SDelayedCall;
class SProjectData;
class SQVRProjectController;
class SSeqTrackBase;
class SSoundController;
class SUndoAction;
class SUndoManager;
class SUndoTrackAction;

/**
    The snapshot undo of one timeline document: a history of at most 20 steps, each a deep copy
    of the project's root track taken before an edit (PrepareUndo) and stored after it
    (PostUndo). Undo and redo put a step's copy into the live tree in place. It keeps what the
    document needs to tell whether it is modified: every step has a serial number that only
    grows, so "the step on top now" can be compared with "the step on top at the last save",
    and it notes when the saved state can no longer be reached through the history. The steps
    an edit pushes out of the history (the redo steps, the oldest at the depth limit) and the
    tree an undo or redo replaces are destroyed shortly after on the message loop, not inside
    the edit: each is a whole copy of the project. Main thread.
*/
class SQVRUndoController
{
public:
    static constexpr long kMaximumDepth = 20;

    explicit SQVRUndoController(SProjectData* project);
    ~SQVRUndoController();
    SQVRUndoController(const SQVRUndoController&) = delete;
    SQVRUndoController& operator=(const SQVRUndoController&) = delete;

    void SetOwner(SQVRProjectController* owner) { m_pOwner = owner; }
    SQVRProjectController* GetOwner() const { return m_pOwner; }
    SProjectData* GetProjectData() const { return m_pProject; }
    /** The owner's sound controller, or null. */
    SSoundController* GetSoundController() const;

    /**
        A step with the snapshot of the track (the root for every command), named for the Edit
        menu; empty without a track. The step is answered even when the track is not in the
        project; it then has no snapshot and its undo changes nothing. Changes of the model
        still waiting for delivery are delivered first, so they are not taken for the step's;
        from here to PostUndo (or the step's end) the delivered changes are the step's.
    */
    std::shared_ptr<SUndoAction> PrepareUndo(const std::shared_ptr<SSeqTrackBase>& track, const SString& name) const;
    /** PrepareUndo for a change of the reference video: the step also keeps the project's video of now. */
    std::shared_ptr<SUndoAction> PrepareVideoUndo(const std::shared_ptr<SSeqTrackBase>& track,
                                                  const SString& name) const;
    /**
        Stores the step on top of the history (an empty one only closes the top step); the
        edit's changes, delivered here, belong to the step.
    */
    bool PostUndo(std::shared_ptr<SUndoAction>& action);
    /** Undoes the top step; nothing on an empty history. True when a step was undone. */
    bool Undo();
    /** Redoes the last undone step; nothing when there is none. True when a step was redone. */
    bool Redo();
    /** "Undo" or "Undo " and the top step's name. */
    bool CanUndo(SString* menuText) const;
    bool CanRedo(SString* menuText) const;
    void ClearUndos();
    /**
        Destroys the steps pushed out of the history and the replaced trees that still wait (the
        message loop does it kReleaseDelay milliseconds after the edit, undo or redo that left
        them); their changes count as no edit of the document.
    */
    void ReleaseDroppedSteps();
    /**
        Keeps the detached tracks an undo or redo replaced until the release (at most
        kMostKeptTrees trees wait; beyond them the oldest go at once, still inside the step).
    */
    void ReleaseLater(std::vector<std::shared_ptr<SSeqTrackBase>>&& tracks);
    static constexpr std::size_t kMostKeptTrees = 4;
    /** How long after an edit, undo or redo what it left is destroyed, in milliseconds. */
    static constexpr int kReleaseDelay = 40;

    long GetUndoCount() const;
    long GetRedoCount() const;

    /** The serial of the step on top of the undo stack; 0 when it is empty. */
    std::uint64_t GetTopSerial() const;
    /** The next step's serial; serial numbers start at 1 and only grow. */
    std::uint64_t NextSerial() const { return ++m_ulLastSerial; }

    /** Marks the present state as the saved one. */
    void MarkSaved();
    /** Whether the history's top is not the saved one, or the saved state fell out of the history. */
    bool IsAwayFromSaved() const;

private:
    /** Fills a new step: playhead, track counter, snapshot, name; its changes open. */
    void Prepare(SUndoTrackAction& action, const std::shared_ptr<SSeqTrackBase>& track, const SString& name) const;
    /** Before a step is pushed: the saved state when the history's oldest step will be dropped. */
    void NoteDroppedOldest();
    /** A step was pushed out or a tree replaced: the release is scheduled on the message loop, or done now without one. */
    void ScheduleRelease();
    /** Destroys the oldest count replaced trees. */
    void ReleaseTrees(std::size_t count);

    SQVRProjectController* m_pOwner = nullptr;
    SProjectData* m_pProject;
    std::unique_ptr<SUndoManager> m_pHistory;
    /** The trees undo and redo replaced, oldest first, each as the list of its top-level tracks. */
    std::vector<std::vector<std::shared_ptr<SSeqTrackBase>>> m_ReplacedTrees;
    std::unique_ptr<SDelayedCall> m_pPendingRelease; // dropped before the history goes
    mutable std::uint64_t m_ulLastSerial = 0;
    std::uint64_t m_ulSavedSerial = 0;
    bool m_bSavedLost = false;
};
