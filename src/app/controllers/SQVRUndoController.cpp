/*
 * Keeps a document's undo and redo steps and tells whether its present state is the saved one. An
 * edit runs between PrepareUndo or PrepareVideoUndo, which set up the step beforehand, and
 * PostUndo, which puts it on the history. The saved state is remembered as the serial of the step
 * then on top, and posting, undoing, redoing and clearing all adjust that mark. Dropped steps and
 * replaced track trees wait for a delayed release on the message loop, and waiting broadcasts are
 * delivered around each operation so that changes are counted with the right step.
 */
#include "app/controllers/SQVRUndoController.h"

#include <algorithm>
#include <iterator>

#include "JuceHeader.h"

#include "app/controllers/SDelayedCall.h"
#include "app/controllers/SQVRProjectController.h"
#include "app/controllers/SSoundController.h"
#include "app/controllers/SUndoAction.h"
#include "foundation/messaging/SBroadcast.h"
#include "foundation/messaging/SUndoManager.h"
#include "project/document/SProjectData.h"
#include "sequence/tracks/SSeqTrackBase.h"

namespace
{
void DeliverWaiting()
{
    if (SBroadcast* broadcast = SBroadcast::GetIfExists())
        broadcast->BroadcastAllWaiting();
}

// Gives 0 for a null action as well as for one that is no SUndoAction, so 0 stands for the state
// below the whole history.
std::uint64_t SerialOf(const std::shared_ptr<SAction>& action)
{
    const auto* step = dynamic_cast<const SUndoAction*>(action.get());
    return step != nullptr ? step->GetSerial() : 0;
}

bool QVRUndoControllerLeavesFile(const std::shared_ptr<SAction>& action)
{
    const auto* step = dynamic_cast<const SUndoAction*>(action.get());
    return step != nullptr && step->LeavesFile();
}
} // namespace

SQVRUndoController::SQVRUndoController(SProjectData* project)
    : m_pProject(project), m_pHistory(std::make_unique<SUndoManager>(kMaximumDepth))
{
    // The callback holds a bare this, which works because the history is owned by this controller.
    m_pHistory->KeepDropped([this] { ScheduleRelease(); });
}

SQVRUndoController::~SQVRUndoController()
{
    m_pPendingRelease.reset(); // the history then releases every step, the dropped ones too
    ReleaseTrees(m_ReplacedTrees.size());
}

// A release already pending is kept and not restarted, so a steady run of edits cannot push it
// back again and again.
void SQVRUndoController::ScheduleRelease()
{
    if (juce::MessageManager::getInstanceWithoutCreating() != nullptr)
    {
        // The release takes everything waiting by then.
        if (m_pPendingRelease == nullptr || !m_pPendingRelease->IsPending())
            m_pPendingRelease = std::make_unique<SDelayedCall>(kReleaseDelay, [this] { ReleaseDroppedSteps(); });
        return;
    }
    // No message loop to wait for.
    m_pHistory->ReleaseDropped();
    ReleaseTrees(m_ReplacedTrees.size());
}

void SQVRUndoController::ReleaseLater(std::vector<std::shared_ptr<SSeqTrackBase>>&& tracks)
{
    if (tracks.empty())
        return;
    // The newest set goes to the back, so trimming from the front destroys the oldest sets first.
    // One set over the limit means one set is released here at once; the rest wait for the
    // scheduled release.
    m_ReplacedTrees.push_back(std::move(tracks));
    if (m_ReplacedTrees.size() > kMostKeptTrees)
        ReleaseTrees(m_ReplacedTrees.size() - kMostKeptTrees);
    ScheduleRelease();
}

void SQVRUndoController::ReleaseTrees(std::size_t count)
{
    // Taken out first: a track destroyed here may reach this controller again.
    std::vector<std::vector<std::shared_ptr<SSeqTrackBase>>> going;
    // The count is clamped to what is held, so a larger one empties the list instead of running
    // past its end.
    const auto end = m_ReplacedTrees.begin() + static_cast<std::ptrdiff_t>(std::min(count, m_ReplacedTrees.size()));
    std::move(m_ReplacedTrees.begin(), end, std::back_inserter(going));
    m_ReplacedTrees.erase(m_ReplacedTrees.begin(), end);
    going.clear(); // oldest first
}

void SQVRUndoController::ReleaseDroppedSteps()
{
    if (m_pHistory->GetKeptDroppedCount() == 0 && m_ReplacedTrees.empty())
        return;
    // Whatever goes here is no edit of the document, as in an undo.
    DeliverWaiting();
    // The bracket opens after the first delivery, so edits already waiting still count as changes
    // of the document, and closes after the second, so those caused by the release do not.
    if (m_pOwner != nullptr)
        m_pOwner->BeginStepChanges();
    m_pHistory->ReleaseDropped();
    ReleaseTrees(m_ReplacedTrees.size());
    DeliverWaiting();
    if (m_pOwner != nullptr)
        m_pOwner->EndStepChanges();
}

SSoundController* SQVRUndoController::GetSoundController() const
{
    return m_pOwner != nullptr ? m_pOwner->GetSoundController() : nullptr;
}

// Returns null without a track; PostUndo accepts that null, so a caller can pass the result on
// unchecked.
std::shared_ptr<SUndoAction> SQVRUndoController::PrepareUndo(const std::shared_ptr<SSeqTrackBase>& track,
                                                             const SString& name) const
{
    if (track == nullptr)
        return nullptr;
    auto action = std::make_shared<SUndoTrackAction>(*this);
    Prepare(*action, track, name);
    return action;
}

std::shared_ptr<SUndoAction> SQVRUndoController::PrepareVideoUndo(const std::shared_ptr<SSeqTrackBase>& track,
                                                                  const SString& name) const
{
    if (track == nullptr)
        return nullptr;
    auto action = std::make_shared<SUndoVideoAction>(*this);
    // The video, its range and its volume are taken before the edit, in addition to what Prepare
    // records for every step.
    if (m_pProject != nullptr)
        action->SetOtherVideo(m_pProject->GetRefVideo(), m_pProject->GetRefVideoRange(), m_pProject->GetVideoVolume());
    Prepare(*action, track, name);
    return action;
}

void SQVRUndoController::Prepare(SUndoTrackAction& action, const std::shared_ptr<SSeqTrackBase>& track,
                                 const SString& name) const
{
    // Changes of earlier edits are delivered before OpenChanges, or they would be taken as part of
    // this step.
    DeliverWaiting();
    if (SSoundController* sound = GetSoundController(); sound != nullptr && sound->GetSoundEngine() != nullptr)
        action.SetPlayheadTime(sound->GetTime());
    if (m_pProject != nullptr)
        action.SetDefaultTrackCounter(m_pProject->GetLastDefaultTrackNum());
    action.SetTrackForAction(track);
    action.SetName(name);
    action.OpenChanges();
}

// Must run before the new step is pushed, while the oldest one can still be read. Index 0 is the
// top, so the oldest is at size - 1. With a full history of serials 5, 6, 7 and the save at 5,
// step 5 is about to go and the mark becomes 0: undoing 7 and 6 then reaches the saved state with
// an empty stack. Had the mark been 0 already, that state is lost.
void SQVRUndoController::NoteDroppedOldest()
{
    const long size = m_pHistory->GetStackSize(SUndoManager::kUndoStack);
    if (size < m_pHistory->GetMaximumDepth())
        return;
    const std::uint64_t oldest = SerialOf(m_pHistory->GetAction(SUndoManager::kUndoStack, size - 1));
    if (m_ulSavedSerial == 0)
        m_bSavedLost = true; // the state before the oldest step can no longer be undone to
    else if (m_ulSavedSerial == oldest)
        m_ulSavedSerial = 0; // the saved state is now the one below the whole history
}

bool SQVRUndoController::PostUndo(std::shared_ptr<SUndoAction>& action)
{
    if (action == nullptr)
    {
        m_pHistory->SetLastAction(nullptr);
        return true;
    }
    NoteDroppedOldest();
    // A step that leaves the file as it was, done on the saved state, gives the saved state.
    const bool staysSaved = action->LeavesFile() && !IsAwayFromSaved();
    // The edit's changes, delivered now, belong to the step; so do those announced at once
    // since PrepareUndo opened it.
    action->OpenChanges();
    m_pHistory->SetLastAction(action);
    // The serial is read again after the push, so the saved mark moves up to the new step.
    if (staysSaved)
        m_ulSavedSerial = GetTopSerial();
    DeliverWaiting();
    action->CloseChanges();
    return true;
}

bool SQVRUndoController::Undo()
{
    if (!m_pHistory->CanUndo(1))
        return false;
    DeliverWaiting();
    if (m_pOwner != nullptr)
        m_pOwner->BeginStepChanges();
    // Both questions are asked before the history moves, as afterwards another step is on top. If
    // the top is 8, also the saved serial, and step 8 leaves the file as it was, the mark follows
    // the undo down to 7.
    const bool staysSaved = QVRUndoControllerLeavesFile(m_pHistory->GetAction(SUndoManager::kUndoStack, 0)) && !IsAwayFromSaved();
    m_pHistory->Undo(1, true);
    if (staysSaved)
        m_ulSavedSerial = GetTopSerial();
    DeliverWaiting();
    if (m_pOwner != nullptr)
        m_pOwner->EndStepChanges();
    return true;
}

bool SQVRUndoController::Redo()
{
    if (!m_pHistory->CanRedo(1))
        return false;
    DeliverWaiting();
    if (m_pOwner != nullptr)
        m_pOwner->BeginStepChanges();
    // The step is looked up on the redo stack, where it still lies. This mirrors Undo: with 7 on
    // top and saved, redoing such a step 8 moves the mark up to 8.
    const bool staysSaved = QVRUndoControllerLeavesFile(m_pHistory->GetAction(SUndoManager::kRedoStack, 0)) && !IsAwayFromSaved();
    m_pHistory->Redo(1);
    if (staysSaved)
        m_ulSavedSerial = GetTopSerial();
    DeliverWaiting();
    if (m_pOwner != nullptr)
        m_pOwner->EndStepChanges();
    return true;
}

// The text is optional and is filled in even when nothing can be undone: a step named Trim gives
// "Undo Trim", an empty history plain "Undo".
bool SQVRUndoController::CanUndo(SString* menuText) const
{
    const bool can = m_pHistory->CanUndo(1);
    if (menuText != nullptr)
        *menuText = can ? SString(u"Undo ") + m_pHistory->GetActionName(SUndoManager::kUndoStack, 0) : SString(u"Undo");
    return can;
}

bool SQVRUndoController::CanRedo(SString* menuText) const
{
    const bool can = m_pHistory->CanRedo(1);
    if (menuText != nullptr)
        *menuText = can ? SString(u"Redo ") + m_pHistory->GetActionName(SUndoManager::kRedoStack, 0) : SString(u"Redo");
    return can;
}

// The mark is settled before the history is emptied, since it depends on the serial on top. Saved
// at 7 with 7 on top, the mark becomes 0, which matches the empty stack, so the document stays
// unmodified. With 8 on top the saved state counts as lost until the next MarkSaved.
void SQVRUndoController::ClearUndos()
{
    // The present state stays what it is; only the way back to the saved one may go.
    if (GetTopSerial() == m_ulSavedSerial && !m_bSavedLost)
        m_ulSavedSerial = 0;
    else
        m_bSavedLost = true;
    m_pPendingRelease.reset();
    m_pHistory->ClearUndo();
    ReleaseTrees(m_ReplacedTrees.size());
}

long SQVRUndoController::GetUndoCount() const
{
    return m_pHistory->GetStackSize(SUndoManager::kUndoStack);
}

long SQVRUndoController::GetRedoCount() const
{
    return m_pHistory->GetStackSize(SUndoManager::kRedoStack);
}

std::uint64_t SQVRUndoController::GetTopSerial() const
{
    return SerialOf(m_pHistory->GetAction(SUndoManager::kUndoStack, 0));
}

void SQVRUndoController::MarkSaved()
{
    m_ulSavedSerial = GetTopSerial();
    m_bSavedLost = false;
}

// Serials are compared, not counts of steps: saved at 5, a step 6 makes this true and undoing it
// makes it false again, whereas a different step posted in its place does not. Once the saved
// state is lost, no undo or redo brings it back.
bool SQVRUndoController::IsAwayFromSaved() const
{
    return m_bSavedLost || GetTopSerial() != m_ulSavedSerial;
}
