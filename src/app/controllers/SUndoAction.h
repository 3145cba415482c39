#pragma once

#include <cstdint>
#include <memory>

#include "foundation/files/SFileSpec.h"
#include "foundation/messaging/SAction.h"
#include "foundation/time/SRangeTime.h"
#include "foundation/time/STime.h"

class SQVRUndoController;
class SSeqTrackBase;

/**
    One undoable step of a timeline document, kept in its undo controller's history. Every
    step gets a serial number from its controller that only grows, so the document can tell
    whether the step on top of its history is the one that was there when it was saved.
*/
class SUndoAction : public SAction
{
public:
    enum eUndoType : unsigned int
    {
        kUndoTypeNone = 0,
        kUndoTypeTrack = 1 ///< a snapshot of a track
    };

    SUndoAction(const SQVRUndoController& controller, eUndoType type);
    /** A step dropped before it was stored closes its bracket of changes. */
    ~SUndoAction() override;
    SUndoAction(const SUndoAction&) = delete;
    SUndoAction& operator=(const SUndoAction&) = delete;

    /**
        While the step is being made (from PrepareUndo to PostUndo) the changes of the model
        that are delivered belong to it, not to the document's changes outside the history.
    */
    void OpenChanges();
    void CloseChanges();

    const SQVRUndoController& GetUndoController() const { return m_Controller; }
    eUndoType GetUndoType() const { return m_eType; }
    bool HasSnapshot() const { return m_bHasSnapshot; }
    std::uint64_t GetSerial() const { return m_ulSerial; }
    /**
        The step changes nothing the project file holds (an assembled cue's section marks or
        its lock): doing or undoing it leaves a saved document saved.
    */
    void SetLeavesFile(bool leaves) { m_bLeavesFile = leaves; }
    bool LeavesFile() const { return m_bLeavesFile; }

protected:
    const SQVRUndoController& m_Controller;
    eUndoType m_eType;
    bool m_bHasSnapshot = false;
    bool m_bChangesOpen = false;
    bool m_bLeavesFile = false;
    std::uint64_t m_ulSerial;
};

/**
    A snapshot of one track of the project (the root for every command): a deep copy, the
    track's depth-first index in the tree, the playhead and the default-track counter of the
    moment it was taken. Undo and redo put the copy into the live track in place
    (CopyInternally), so the track object keeps its identity while its child tracks are new
    objects, and keep the state they replaced for the way back.
*/
class SUndoTrackAction : public SUndoAction
{
public:
    explicit SUndoTrackAction(const SQVRUndoController& controller);

    /** Takes the snapshot; false (nothing kept) without a track or when it is not in the project. */
    bool SetTrackForAction(const std::shared_ptr<SSeqTrackBase>& track);

    void Undo() override;
    void Redo() override;

    long GetTrackIndex() const { return m_lTrackIndex; }
    const std::shared_ptr<SSeqTrackBase>& GetSnapshot() const { return m_pSnapshot; }
    const STime& GetPlayheadTime() const { return m_PlayheadTime; }
    void SetPlayheadTime(const STime& time) { m_PlayheadTime = time; }
    /** The project's default-track counter to put back: before the step until undone, after it once undone. */
    unsigned long GetDefaultTrackCounter() const { return m_ulDefaultTrackCounter; }
    void SetDefaultTrackCounter(unsigned long counter) { m_ulDefaultTrackCounter = counter; }

private:
    /** Swaps the live track's state with the snapshot; false when the track is gone. */
    bool Swap();

    long m_lTrackIndex = -1;
    unsigned long m_ulDefaultTrackCounter = 0;
    std::shared_ptr<SSeqTrackBase> m_pSnapshot;
    STime m_PlayheadTime{0.0};
};

/**
    A change of the project's reference video: the track snapshot (its video markers) and the
    video of the other side of the step (file, range, volume). Undo and redo put the tree back
    first, then swap the project's video with the one kept, which announces the change.
*/
class SUndoVideoAction final : public SUndoTrackAction
{
public:
    explicit SUndoVideoAction(const SQVRUndoController& controller) : SUndoTrackAction(controller) {}

    /** The project's video before the step: what an undo puts back. */
    void SetOtherVideo(const SFileSpec& file, const SRangeTime& range, float volume);

    void Undo() override;
    void Redo() override;

private:
    void SwapVideo();

    SFileSpec m_File;
    SRangeTime m_Range{STime(-1.0), STime(-1.0)};
    float m_fVolume = 1.0f;
};
