// A timeline document's playhead moves by frames, seconds and snap points, the Go To dialog,
// loop playback, Undo and Redo, and the project start offset.

#include "app/commands/SQVRCommandController.h"

#include "app/controllers/SQVRProjectController.h"
#include "app/controllers/SQVRViewController.h"
#include "app/controllers/SSoundController.h"
#include "project/document/SProjectData.h"
#include "ui/dialogs/SGoToDlg.h"
#include "ui/dialogs/SJuceProjectSettingsDlg.h"

namespace
{
/** How far past the playhead a skip looks for the next snap point. */
constexpr double kSkipMargin = 0.1;
/** A skip forward with no snap point ahead goes this far. */
constexpr double kSkipWithoutSnap = 10.0;
/** During playback, a back skip this close behind a snap point goes on to the one before. */
constexpr double kRepeatSkipWindow = 1.0;

} // namespace

SQVRViewController* SQVRCommandController::GetViewController() const
{
    SQVRProjectController* owner = GetQVROwner();
    return owner != nullptr ? owner->GetViewController() : nullptr;
}

// ----- the playhead -----

bool SQVRCommandController::MovePlayheadBackFrame() const
{
    return PlayheadLocateRelative(STime(0.0) - FrameLength(), true, true);
}

bool SQVRCommandController::MovePlayheadForwardFrame() const
{
    return PlayheadLocateRelative(FrameLength(), true, true);
}

bool SQVRCommandController::MovePlayheadBackHalfSecond() const
{
    return PlayheadLocateRelative(STime(-1.0), true, true);
}

bool SQVRCommandController::MovePlayheadForwardHalfSecond() const
{
    return PlayheadLocateRelative(STime(1.0), true, true);
}

bool SQVRCommandController::MovePlayheadForwardSkip() const
{
    SQVRProjectController* owner = GetQVROwner();
    const STime t = GetPlayheadTime();
    STime target = t + STime(kSkipWithoutSnap);
    if (owner != nullptr)
        if (const SSnapItem* item = owner->GetSnapMgr().FindFirstSnapRight(t + STime(kSkipMargin), kSnapAll, 0))
            target = item->m_Time;
    return PlayheadLocateAbsolute(target, true, true);
}

bool SQVRCommandController::MovePlayheadBackSkip() const
{
    SQVRProjectController* owner = GetQVROwner();
    const STime t = GetPlayheadTime();
    STime target(0.0);
    if (owner != nullptr)
    {
        SSnapMgr& snaps = owner->GetSnapMgr();
        if (const SSnapItem* item = snaps.FindFirstSnapLeft(t - STime(kSkipMargin), kSnapAll, 0))
            target = item->m_Time;
        // While playing, the playhead has run on from the point it was skipped to: a repeated
        // skip goes on to the point before.
        if (IsPlaying() && t - target < STime(kRepeatSkipWindow))
        {
            const SSnapItem* before = snaps.FindFirstSnapLeft(target - STime(kSkipMargin), kSnapAll, 0);
            target = before != nullptr ? before->m_Time : STime(0.0);
        }
    }
    return PlayheadLocateAbsolute(target, true, true);
}

bool SQVRCommandController::GotoTime() const
{
    SGoToDlg dialog(nullptr);
    // A window without a title is named by the window manager itself ("Unnamed Window").
    dialog.SetTitle(SString(u"Go To Time"));
    dialog.SetTime(GetPlayheadTime());
    dialog.SetMessage(GetUndoName("MOVE_PLAYHEAD"));
    dialog.SetMaxTime(SProjectData::s_tMaxProjectLength);
    if (!dialog.Show(nullptr, nullptr))
        return false;
    STime time = dialog.GetTime();
    if (time > SProjectData::s_tMaxProjectLength)
        time = SProjectData::s_tMaxProjectLength;
    return PlayheadLocateAbsolute(time, true, true);
}

// ----- loop, undo and settings -----

bool SQVRCommandController::IsLoopPlayback() const
{
    const SSoundController* sound = GetSoundController();
    return sound != nullptr && sound->GetLoopPlayback();
}

void SQVRCommandController::ToggleLoopPlayback() const
{
    if (SSoundController* sound = GetSoundController())
        sound->SetLoopPlayback(!sound->GetLoopPlayback(), false);
}

bool SQVRCommandController::Undo()
{
    SQVRProjectController* owner = GetQVROwner();
    return owner != nullptr && owner->UndoCommand();
}

bool SQVRCommandController::Redo()
{
    SQVRProjectController* owner = GetQVROwner();
    return owner != nullptr && owner->RedoCommand();
}

bool SQVRCommandController::IsEnabledUndo(SString* menuText) const
{
    SQVRProjectController* owner = GetQVROwner();
    return owner != nullptr && owner->GetUndoController().CanUndo(menuText);
}

bool SQVRCommandController::IsEnabledRedo(SString* menuText) const
{
    SQVRProjectController* owner = GetQVROwner();
    return owner != nullptr && owner->GetUndoController().CanRedo(menuText);
}

bool SQVRCommandController::OnProjectSettings(STime& offset) const
{
    SQVRViewController* view = GetViewController();
    if (view == nullptr || m_pProject == nullptr)
        return false;
    SJuceProjectSettingsDlg dialog;
    const STime old = view->GetProjectOffset();
    dialog.SetOffsetTime(old);
    dialog.SetMaximum(m_pProject->GetEarliestContentStart());
    if (!dialog.Show(nullptr))
        return false;
    offset = dialog.GetOffsetTime();
    if (offset == old)
        return false;
    // The lanes may fit the offset to their range: what they accepted is applied everywhere.
    offset = view->SetProjectOffset(offset);
    if (SSoundController* sound = GetSoundController())
        sound->SetProjectOffset(offset);
    m_pProject->SetLeftEdgeOffset(offset);
    m_pProject->SlideVideoMarkers(offset);
    PlayheadLocateAbsolute(offset, true, true);
    return true;
}
