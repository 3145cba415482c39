/*
 * Overrides the base controller so that, with m_bPreviewWithTimeline on, the active document plays
 * the cue from its preview track. Changes of length, variation and mix go to the base first and
 * then, inside OutsideHistory, to the element PreviewElement finds. The document is looked up anew
 * through ActiveProject on each call; only m_pPreviewed is kept, so that the track can be taken
 * off one document when another gets it. While m_bPlaying is set, m_PreviewStart holds the place
 * to return to, and OnPeriodicalAction detects that the document has stopped.
 */
#include "curator/controller/SQVRCuratorController.h"

#include <algorithm>
#include <cstdint>

#include "app/commands/SCommandController.h"
#include "app/controllers/SQVRProjectController.h"
#include "app/controllers/SSoundController.h"
#include "app/shell/controller/SApplicationController.h"
#include "curator/controller/SCuratorHost.h"
#include "curator/controller/SCuratorNotification.h"
#include "foundation/prefs/SUserPrefs.h"
#include "foundation/types/SBitFlags.h"
#include "sequence/cues/SSeqElementSmart.h"
#include "sequence/elements/SElementBase.h"
#include "sequence/mix/SMixParam.h"
#include "sequence/mix/SMixTrack.h"
#include "sequence/sound/SSoundFileFlags.h"
#include "sequence/tracks/SSeqTrack.h"
#include "sequence/tracks/SSeqTrackEdit.h"

namespace
{
/** Raises the self-move counter for the life of the object. */
class QVRCuratorSelfMove
{
public:
    // A counter rather than a flag, so that nested guards work: the outer one still counts after
    // the inner one ends. The destructor lowers it on every way out of the scope.
    explicit QVRCuratorSelfMove(int& counter) : m_Counter(counter) { ++m_Counter; }
    ~QVRCuratorSelfMove() { --m_Counter; }
    // A copy would lower the counter a second time without having raised it.
    QVRCuratorSelfMove(const QVRCuratorSelfMove&) = delete;
    QVRCuratorSelfMove& operator=(const QVRCuratorSelfMove&) = delete;

private:
    int& m_Counter;
};

// The mix point that SetMixInfo and SetCustomMixInfo change. Null when there is no mix track, when
// it is empty or when its first parameter is no SMixParam; the callers then leave the timeline's
// mix alone.
SMixParam* QVRCuratorFirstMixPoint(SSeqElementSmart& element)
{
    SMixTrack* mixes = element.GetMixTrackAsMix();
    if (mixes == nullptr || mixes->GetNumParams() == 0)
        return nullptr;
    return dynamic_cast<SMixParam*>(mixes->GetParam(0UL).get());
}
} // namespace

SQVRCuratorController::SQVRCuratorController(SCuratorHost* host) : m_pHost(host) {}

// ----- the active document -----

SQVRProjectController* SQVRCuratorController::ActiveProject()
{
    SApplicationController* application = SApplicationController::Get();
    SShellProjectCalls* active = application != nullptr ? application->GetActiveProject() : nullptr;
    SQVRProjectController* project = active != nullptr ? active->GetProjectController() : nullptr;
    // A project without a command controller counts as none. StartPlaying and OnPeriodicalAction
    // rely on this and use the command controller without a check of their own.
    return project != nullptr && project->GetCommandController() != nullptr ? project : nullptr;
}

// Looks only at the first element of the preview track. An answer other than null also proves that
// the project data, the track and its first element exist and that the track is an SSeqTrackEdit,
// which EditPreviewLength and StartPlaying build on. The pointer belongs to the track's element,
// so it must not be kept across a change that replaces the track.
SSeqElementSmart* SQVRCuratorController::PreviewElement(const SQVRProjectController& project)
{
    SProjectData* data = project.GetProjectData();
    const std::shared_ptr<SSeqTrackBase> track = data != nullptr ? data->GetPreviewTrack() : nullptr;
    const auto* edit = dynamic_cast<const SSeqTrackEdit*>(track.get());
    if (edit == nullptr || edit->GetElementList().empty())
        return nullptr;
    const SElementPtr& first = edit->GetElementList().front();
    if (first == nullptr || first->GetType() != SElementBase::eElementSmart)
        return nullptr;
    return dynamic_cast<SSeqElementSmart*>(first.get());
}

// Callers capture locals by reference and read them straight after this call, so the change has to
// run before ChangeOutsideHistory returns. Without a command controller the change does not run
// and those locals keep their first values, such as false for put.
void SQVRCuratorController::OutsideHistory(SQVRProjectController& project,
                                           const std::function<void(SCommandController&)>& change)
{
    SCommandController* command = project.GetCommandController();
    if (command != nullptr)
        project.ChangeOutsideHistory([&] { change(*command); });
}

bool SQVRCuratorController::PutOnPreviewTrack(SQVRProjectController& project)
{
    // Checked before anything is removed: without a main track, a preview track that is already in
    // place stays.
    SSeqTrack* main = GetMainTrack();
    if (main == nullptr)
        return false;
    // Another document gives up its track before this one gets it, so the cue does not stay behind
    // there. If the insertion then fails, m_pPreviewed is null, because DeletePreviewTrack has
    // cleared it.
    if (m_pPreviewed != nullptr && m_pPreviewed != &project)
        DeletePreviewTrack(*m_pPreviewed);
    bool put = false;
    OutsideHistory(project, [&](SCommandController& command) { put = command.InsertTrackForPreview(main); });
    if (put)
        m_pPreviewed = &project;
    return put;
}

// Forgets the document only if it is the one remembered, so removing a track elsewhere does not
// lose m_pPreviewed. Passing *m_pPreviewed works: the reference is to the document, not to the
// member cleared here.
void SQVRCuratorController::DeletePreviewTrack(SQVRProjectController& project)
{
    OutsideHistory(project, [](SCommandController& command) { command.DeletePreviewTrack(); });
    if (m_pPreviewed == &project)
        m_pPreviewed = nullptr;
}

SSeqTrack* SQVRCuratorController::GetMainTrack() const
{
    // An ID of zero or below means that no cue is set, and a cue whose element is not loaded has
    // no track either.
    if (GetCueInfo().GetCueID() <= 0 || GetElement() == nullptr)
        return nullptr;
    return GetMainSmartElemTrack();
}

// ----- the cue -----

bool SQVRCuratorController::SetCueInfo(const SCueInfo& cue, const STime& length)
{
    // The window's current document is stopped before the cue changes, whether or not the preview
    // uses the timeline. It is reached through the host and not through ActiveProject, so it need
    // not be an SQVRProjectController.
    if (m_pHost != nullptr)
        if (SProjectController* document = m_pHost->GetCurrentDocument())
            if (SCommandController* command = document->GetCommandController())
                command->StopPlaying();
    return SCuratorController::SetCueInfo(cue, length);
}

// Loads the cue in the private project and then places it in the active document. With the
// timeline on and a document active, the answer is true only when both succeed; without a
// document, the base's load alone decides.
bool SQVRCuratorController::InsertCueCurator(const SStretchSettings& settings, const STime& length, bool eitherKind)
{
    SQVRProjectController* active = m_bPreviewWithTimeline ? ActiveProject() : nullptr;
    // The old preview goes before the load, so the document does not hold the previous version
    // while the base works.
    if (active != nullptr)
        DeletePreviewTrack(*active);
    const bool inserted = SCuratorController::InsertCueCurator(settings, length, eitherKind);
    if (!m_bPreviewWithTimeline)
        return inserted;
    if (!inserted)
    {
        // Removed once more, so a failed load ends without a preview track even if one was put
        // there meanwhile.
        if (active != nullptr)
            DeletePreviewTrack(*active);
        return false;
    }
    if (active == nullptr)
        return true;
    if (m_pPreviewed != nullptr && m_pPreviewed != active)
        DeletePreviewTrack(*m_pPreviewed);
    // The command gets the address of a local copy, not of the controller's own cue.
    SCueInfo cue = GetCueInfo();
    // The flag goes along only when either kind of file will do; otherwise the usage is empty.
    const SSoundFileFlags usage(eitherKind ? std::uint32_t{SSoundFileFlags::eAcceptPreview} : std::uint32_t{0});
    bool placed = false;
    OutsideHistory(*active, [&](SCommandController& command) {
        placed = command.InsertCueForPreview(&cue, settings, length, true, usage);
    });
    if (placed)
        m_pPreviewed = active;
    return placed;
}

// ----- preview settings -----

void SQVRCuratorController::SetLength(const STime& length)
{
    // The base's road; the preview track follows in EditPreviewLength.
    SCuratorController::SetLength(length);
}

bool SQVRCuratorController::EditPreviewLength(const STime& length)
{
    // The base's answer is kept for the cases where the timeline has nothing to change. Once the
    // preview element is changed as well, the answer is true whatever the base said.
    const bool edited = SCuratorController::EditPreviewLength(length);
    SQVRProjectController* active = m_bPreviewWithTimeline ? ActiveProject() : nullptr;
    if (active == nullptr || PreviewElement(*active) == nullptr)
        return edited;
    // Neither the data nor the cast is checked again, because PreviewElement has just answered
    // with an element of this track.
    const SProjectData* data = active->GetProjectData();
    const auto* edit = dynamic_cast<const SSeqTrackEdit*>(data->GetPreviewTrack().get());
    const SElementPtr element = edit->GetElementList().front();
    // A length the preview element cannot take leaves it as it is, and the document goes on
    // playing.
    if (!SCommandController::IsElementLengthEditable(element, length))
        return edited;
    // The document plays the preview: it stops for the edit, which is the base's and makes no
    // undo step of the document's.
    OutsideHistory(*active, [&](SCommandController& command) {
        command.StopPlaying();
        command.ChangeElementLength(element, length);
    });
    return true;
}

// Does nothing without a preview element, and the change is then not called; the variation setters
// depend on that for their answer.
void SQVRCuratorController::ChangePreviewElement(
    const std::function<void(SCommandController&, SSeqElementSmart&)>& change)
{
    SQVRProjectController* active = m_bPreviewWithTimeline ? ActiveProject() : nullptr;
    SSeqElementSmart* element = active != nullptr ? PreviewElement(*active) : nullptr;
    if (element == nullptr)
        return;
    const SSoundController* sound = active->GetSoundController();
    // Read before the change, so that a stop caused by the change itself is not taken for a
    // document that stood still. While it plays, the playhead is left where it is.
    const bool wasPlaying = sound != nullptr && sound->IsPlaying();
    OutsideHistory(*active, [&](SCommandController& command) {
        change(command, *element);
        if (!wasPlaying)
            command.PlayheadLocateAbsolute(element->GetStart(), false, false);
    });
}

bool SQVRCuratorController::SetVariation(long index)
{
    // If the base refuses, the timeline is not touched, so both keep the same variation.
    if (!SCuratorController::SetVariation(index))
        return false;
    // Starts as true: without a preview element the base's success is the whole answer.
    bool answer = true;
    ChangePreviewElement(
        [&](SCommandController& command, SSeqElementSmart& element) {
            // The qualified name switches off virtual dispatch, so SCommandController's own
            // operation runs even if the object's class overrides it. The other variation and mix
            // calls below do the same.
            answer = command.SCommandController::SetVariationOnElement(element, index);
        });
    return answer;
}

bool SQVRCuratorController::SetVariationUsingBlockNumber(long block)
{
    // Same order as in SetVariation: a block number the base refuses does not reach the timeline.
    if (!SCuratorController::SetVariationUsingBlockNumber(block))
        return false;
    bool answer = true;
    ChangePreviewElement(
        [&](SCommandController& command, SSeqElementSmart& element) {
            answer = command.SCommandController::SetVariationOnElementUsingBlockNumber(element, block);
        });
    return answer;
}

void SQVRCuratorController::SetMixInfo(unsigned long index)
{
    SCuratorController::SetMixInfo(index);
    ChangePreviewElement(
        [&](SCommandController& command, SSeqElementSmart& element) {
            // Only the first mix point gets the new layer; later points on the track keep theirs.
            if (SMixParam* point = QVRCuratorFirstMixPoint(element))
                command.SCommandController::SetMixLayer(*point, index);
        });
}

void SQVRCuratorController::SetCustomMixInfo(const SLayerMix& mix)
{
    SCuratorController::SetCustomMixInfo(mix);
    ChangePreviewElement(
        [&](SCommandController& command, SSeqElementSmart& element) {
            // The mix itself is handed over here, with 0 in place of a layer index.
            if (SMixParam* point = QVRCuratorFirstMixPoint(element))
                command.SCommandController::SetMixLayer(*point, 0, mix, true);
        });
}

void SQVRCuratorController::SetLooping(bool on)
{
    // The same in both modes: nothing is sent to the preview element.
    SCuratorController::SetLooping(on);
}

// ----- playing -----

void SQVRCuratorController::StartPlaying()
{
    if (!m_bPreviewWithTimeline)
    {
        SCuratorController::StartPlaying();
        return;
    }
    SQVRProjectController* active = ActiveProject();
    if (active == nullptr)
        return;
    // Lives to the end of the method, so the counter is raised during both the move and the start.
    const QVRCuratorSelfMove selfMove(m_iSelfMove);
    m_bPlaying = true;
    const SSoundController* sound = active->GetSoundController();
    // Taken before the element moves, as both the element's new start and the place to return to.
    // With the playhead at 42 seconds the cue is moved to 42, and stopping goes back to 42.
    // Without a sound controller it is zero.
    m_PreviewStart = sound != nullptr ? sound->GetTime() : STime(0.0);
    if (PreviewElement(*active) != nullptr)
    {
        const auto* edit = dynamic_cast<const SSeqTrackEdit*>(active->GetProjectData()->GetPreviewTrack().get());
        const SElementPtr element = edit->GetElementList().front();
        OutsideHistory(*active, [&](SCommandController& command) { command.MoveElement(element, m_PreviewStart); });
    }
    active->GetCommandController()->StartPlaying(false);
}

void SQVRCuratorController::StopPlaying()
{
    if (!m_bPreviewWithTimeline)
    {
        SCuratorController::StopPlaying();
        return;
    }
    SQVRProjectController* active = ActiveProject();
    // When the preview is not playing, the document's own playback is left running.
    if (active == nullptr || !m_bPlaying)
        return;
    // Cleared before the document stops; otherwise OnPeriodicalAction could take this stop for the
    // end of the cue and continue the jukebox.
    m_bPlaying = false;
    OutsideHistory(*active, [this](SCommandController& command) {
        command.StopPlaying();
        command.PlayheadLocateAbsolute(m_PreviewStart, false, false);
    });
}

float SQVRCuratorController::GetPlayPos() const
{
    // In the timeline the share played is counted from the preview element's start: the
    // document's time alone is no share of the cue.
    if (m_bPreviewWithTimeline)
        if (const SQVRProjectController* active = ActiveProject())
            if (const SSeqElementSmart* element = PreviewElement(*active))
            {
                // For an element that starts at 42 seconds and is 30 long, a document time of 57
                // gives 15 / 30 = 0.5, and a time of 80 is clamped to 1.
                const double length = element->GetLength().GetSeconds();
                // An element without length would lead to a division by zero.
                if (length <= 0.0)
                    return 0.0f;
                const double played = GetPlayTime().GetSeconds() - element->GetStart().GetSeconds();
                return static_cast<float>(std::clamp(played / length, 0.0, 1.0));
            }
    return SCuratorController::GetPlayPos();
}

// With the timeline this is the document's absolute time, not the time within the cue; GetPlayPos
// subtracts the element's start for that reason. Without an active document or sound controller
// the base answers.
STime SQVRCuratorController::GetPlayTime() const
{
    if (m_bPreviewWithTimeline)
        if (const SQVRProjectController* active = ActiveProject())
            if (const SSoundController* sound = active->GetSoundController())
                return sound->GetTime();
    return SCuratorController::GetPlayTime();
}

void SQVRCuratorController::LocatePlayPos(float fraction)
{
    SQVRProjectController* active = m_bPreviewWithTimeline ? ActiveProject() : nullptr;
    if (active == nullptr)
    {
        SCuratorController::LocatePlayPos(fraction);
        return;
    }
    fraction = std::clamp(fraction, 0.0f, 1.0f);
    const QVRCuratorSelfMove selfMove(m_iSelfMove);
    const SCuratorNotification* target = GetNotificationTarget();
    // The offset into the preview: at fraction 0.5, a length of 60 seconds and a target start of
    // 10 give 40. With the element at 42 the playhead goes to 82.
    const STime time = STime(static_cast<double>(fraction) * GetLength().GetSeconds()) +
                       (target != nullptr ? target->GetStartPos() : STime(0.0));
    // From the preview element's start, where the preview plays: a step from wherever the
    // playhead stands would add up while it plays.
    const SSeqElementSmart* element = PreviewElement(*active);
    OutsideHistory(*active, [&](SCommandController& command) {
        // Without a preview element there is no start to count from, so the step is taken from the
        // playhead.
        if (element != nullptr)
            command.PlayheadLocateAbsolute(element->GetStart() + time, true, true);
        else
            command.PlayheadLocateRelative(time, true, true);
    });
}

void SQVRCuratorController::SetPreviewWithTimeline(bool on)
{
    if (on == m_bPreviewWithTimeline)
        return;
    // Must come before the flag changes: StopPlaying chooses between the private project and the
    // document by that flag, and with the new value it would address the wrong one.
    StopPlayAndNotify();
    m_bPreviewWithTimeline = on;
    SUserPrefs::Get()->SetPreviewWithTimeline(on);
    // No QVRCuratorSelfMove may be alive here, since its destructor would then take the counter to
    // -1.
    m_iSelfMove = 0;
    SQVRProjectController* active = ActiveProject();
    if (on && GetCueInfo().GetCueID() > 0)
    {
        if (active != nullptr && GetMainTrack() != nullptr)
            PutOnPreviewTrack(*active);
    }
    else
    {
        // This branch also serves switching on without a cue. The active document is cleared
        // first; if m_pPreviewed is still set after that, the track is in another document, which
        // is cleared next.
        if (active != nullptr)
            DeletePreviewTrack(*active);
        if (m_pPreviewed != nullptr)
            DeletePreviewTrack(*m_pPreviewed);
    }
}

void SQVRCuratorController::Focused()
{
    if (!m_bPreviewWithTimeline)
        return;
    SQVRProjectController* active = ActiveProject();
    if (active == nullptr)
        return;
    // A document that became active since the track was last placed receives it here, and
    // PutOnPreviewTrack takes it off the former one.
    if (GetCueInfo().GetCueID() > 0 && GetMainTrack() != nullptr)
        PutOnPreviewTrack(*active);
    else
        DeletePreviewTrack(*active);
}

void SQVRCuratorController::OnPeriodicalAction()
{
    if (!m_bPreviewWithTimeline)
    {
        SCuratorController::OnPeriodicalAction();
        return;
    }
    SQVRProjectController* active = ActiveProject();
    if (active == nullptr)
        return;
    SCommandController* command = active->GetCommandController();
    // Set here but stopped in the document means that the preview has ended. A document playing
    // without a preview is ignored.
    if (!m_bPlaying || command->IsPlaying())
        return;
    // Any end counts, a stop by the user or the end of the document as well.
    m_bPlaying = false;
    // The playhead goes back before the jukebox continues: StartPlaying takes the document's time
    // as its start, so a following cue begins at the same place and not where this one ended.
    OutsideHistory(*active, [this](SCommandController& c) { c.PlayheadLocateAbsolute(m_PreviewStart, false, false); });
    if (SCuratorNotification* target = GetNotificationTarget())
        target->PlayStopped();
    ContinueJukebox();
}

// ----- messages -----

bool SQVRCuratorController::OnDocumentSwitchCurrent(SProjectController* controller)
{
    SCuratorController::OnDocumentSwitchCurrent(controller);
    if (!m_bPreviewWithTimeline)
        return true;
    // The cast lets only timeline projects through; for null or another kind of document the
    // preview track stays where it was.
    if (auto* project = dynamic_cast<SQVRProjectController*>(controller))
        if (GetMainTrack() != nullptr)
            PutOnPreviewTrack(*project);
    return true;
}

bool SQVRCuratorController::OnDocumentClosed(SProjectController* controller)
{
    // Only the pointer is dropped, without deleting the track from a document that is closing.
    // Kept any longer, it would be used by the next PutOnPreviewTrack or SetPreviewWithTimeline.
    if (controller != nullptr && controller == static_cast<SProjectController*>(m_pPreviewed))
        m_pPreviewed = nullptr;
    return SCuratorController::OnDocumentClosed(controller);
}
