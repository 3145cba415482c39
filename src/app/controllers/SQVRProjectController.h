#pragma once

#include <cstdint>
#include <functional>

#include "app/controllers/SProjectController.h"
#include "app/controllers/SQVRUndoController.h"
#include "app/controllers/SQVRViewController.h"
#include "app/snap/SSnapMgr.h"
#include "foundation/time/SRangeTime.h"

class SQVRSoundController;

/**
    The project controller of a timeline document. Besides the sound and export controllers it
    owns the document's snap manager, its view controller and its undo controller, keeps the document's modified
    state and counts the timeline documents open (s_ulNumProjects); when the last one closes,
    Curator's start falls back to 0 with the default Quick Fit length, the clipboard is
    cleared and, a second later on the message loop, the bin's usage is taken from every open
    sound file.

    Modified: the document is modified when the undo step on top of the history is not the
    one on top at the last save or open, when the saved state fell out of the history, or when
    a change of the model that is no undo step was delivered after the save: a track or
    document change outside an undo step, an undo, a redo and the save itself, every change of
    the document's own settings (flag 0x400000) among them.

    It acts only on messages of its own project, on messages without a project and on the
    general ones.
*/
class SQVRProjectController : public SProjectController
{
public:
    /** Schedules a call on the message loop after the delay; tests install their own. */
    using DeferredCall = std::function<void(int milliseconds, std::function<void()> call)>;

    explicit SQVRProjectController(SProjectData* project);
    ~SQVRProjectController() override;

    /** Makes the product's sound controller and the export controller and sets their owner. */
    void Initialize() override;

    SQVRSoundController* GetQVRSoundController() const;
    SSnapMgr& GetSnapMgr() { return m_SnapMgr; }
    SQVRUndoController& GetUndoController() { return m_UndoController; }
    /** The view controller the document tab's panes register with. */
    SQVRViewController* GetViewController() { return &m_ViewController; }

    /**
        An undo with its bracket: status 1 (playback stops, the panes drop their rows), the
        step undone, its changes delivered, status 0 (the engine rebuilt, the panes rebuilt).
        Nothing, not even the bracket, on an empty history.
    */
    bool UndoCommand();
    bool RedoCommand();

    /** Whether the document has changes that are not saved. */
    bool IsModified() const;
    /** The document was saved or opened: its present state is the saved one. */
    void MarkSaved();
    /**
        The range the project's reference video has once its player read the file, as the
        document shows (opened, or brought to the front): no step, the document not changed.
    */
    void ReadVideoRange(const SRangeTime& range);

    /** The undo controller's bracket of a step's changes: those delivered meanwhile belong to the step. */
    void BeginStepChanges() { ++m_nStepChanges; }
    void EndStepChanges() { --m_nStepChanges; }
    /**
        Runs a change that is no edit of the user's (Curator's preview track, the playhead that
        follows it) outside the history: the changes waiting before it are delivered first, so
        they still count; its own are delivered before the bracket closes, so they make no undo
        step and do not mark the document modified. A change of the document's own settings
        still counts.
    */
    void ChangeOutsideHistory(const std::function<void()>& change);

    static unsigned long GetNumProjects() { return s_ulNumProjects; }
    /** Installs the scheduler of the deferred closing of sound files; empty restores the message loop's. */
    static void SetDeferredCall(DeferredCall call);
    /** Drops the deferred work still waiting on the message loop (at the program's end). */
    static void DropDeferredWork();

    bool OnClearDocumentUndos(SProjectController* controller) override;
    bool OnDocumentChanged(SProjectController* controller, const SBitFlags& flags) override;
    bool OnTrackChanged(SProjectController* controller, SSeqTrackBase* track, SBitFlags& flags) override;
    bool OnPlayheadPosChanged(SProjectController* controller, const STime* time) override;
    bool OnSequencePlaybackAction(SProjectController* controller, eSequencePlaybackAction action,
                                  const STime* time) override;

private:
    /** The last timeline document closed. */
    static void ClosedLastProject();

    bool Bracketed(bool (SQVRUndoController::*step)());

    SSnapMgr m_SnapMgr;
    SQVRViewController m_ViewController;
    SQVRUndoController m_UndoController;
    bool m_bChangedOutsideSteps = false;
    int m_nStepChanges = 0;

    static unsigned long s_ulNumProjects;
};
