#pragma once

#include <memory>

#include "foundation/text/SString.h"

class SQVRCommandController;
class SUndoAction;

/**
    One undo step of a timeline document's command, held for the length of the command: the
    constructor takes the snapshot of the root track (with change messages suspended) under
    the step's name, Commit stores it on the history when the edit changed something, and a
    step that leaves its scope without a Commit is dropped unstored (an early return, an
    exception). Nothing can open a step and leave it open.

        SUndoStep step(commands, "UNDO_MARKER_MOVE");
        const bool moved = ...;
        return step.Commit(moved);

    A step the edit must not leave a trace of is put back with RollBack. Steps nest: an
    insertion inside a paste stores its own step before the paste stores its. Main thread.
*/
class SUndoStep
{
public:
    /** What the snapshot keeps besides the track tree. */
    enum class eSnapshot
    {
        kProject, ///< the tree, the playhead and the default-track counter
        kVideo    ///< that and the project's reference video (file, range and volume)
    };

    /** A step named by the key of the command controller's string pack (the key itself when missing). */
    SUndoStep(SQVRCommandController& owner, const char* key, eSnapshot snapshot = eSnapshot::kProject);
    /** A step under a fixed name. */
    SUndoStep(SQVRCommandController& owner, const SString& name, eSnapshot snapshot = eSnapshot::kProject);
    /** A step still open is dropped unstored; what the edit changed stays. */
    ~SUndoStep();
    SUndoStep(const SUndoStep&) = delete;
    SUndoStep& operator=(const SUndoStep&) = delete;

    /**
        With changed, stores the step on top of the history and closes the sound files no
        element uses any more; without, drops it. True when the step was stored. The step is
        closed afterwards either way; a second Commit stores nothing.
    */
    bool Commit(bool changed = true);
    /** Puts the model back from the snapshot (when one was taken) and drops the step. */
    void RollBack();
    /** Drops the step unstored; what the edit changed stays, outside the history. */
    void Abandon();
    /**
        The edit changes nothing the project file holds (an assembled cue's section marks or
        its lock): stored, the step leaves a saved document saved, and so does its undo.
    */
    void SetLeavesFile(bool leaves);
    /** From the constructor until Commit, RollBack or Abandon. */
    bool IsOpen() const { return m_pAction != nullptr; }
    /** Whether the open step holds its snapshot of the tree. */
    bool HasSnapshot() const;

private:
    SQVRCommandController& m_Owner;
    std::shared_ptr<SUndoAction> m_pAction;
};

/** Runs the edit inside a step of the key; the step is kept when the edit says so. */
template <typename Edit> bool Stepped(SQVRCommandController& commands, const char* key, Edit edit)
{
    SUndoStep step(commands, key);
    const bool changed = edit();
    step.Commit(changed);
    return changed;
}
