/*
 * Previews one library cue in a private scratch project: it opens the cue as an element, plays it,
 * changes its length, variation, mix and volume, and passes it on to the timeline, a drag, an
 * export or a report. Edits and transport go out through the scratch project's command controller.
 * The resulting element comes back by message: OnTrackChanged stores it in m_pElement, so waiting
 * messages are delivered before a changed element is played again. m_bPlaying holds whether the
 * preview is meant to play; the clock compares it with the real transport to notice an end and
 * move the jukebox on. m_pTarget, the view that gets the notifications, may be null.
 */
#include "curator/controller/SCuratorController.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <utility>

#include "app/commands/SCommandController.h"
#include "app/controllers/SProjectController.h"
#include "app/controllers/SSoundController.h"
#include "curator/controller/SCuratorNotification.h"
#include "foundation/messaging/SBroadcast.h"
#include "foundation/prefs/SUserPrefs.h"
#include "foundation/system/SAppInfo.h"
#include "foundation/types/SBitFlags.h"
#include "foundation/types/SCuratorShowStruct.h"
#include "library/manager/SLibraryMgr.h"
#include "media/bridge/SJuceSoundEngine.h"
#include "project/exporter/SExportController.h"
#include "project/report/SReportController.h"
#include "sequence/cues/SSeqElementSmart.h"
#include "sequence/elements/SElementBase.h"
#include "sequence/mix/SMixParam.h"
#include "sequence/mix/SMixTrack.h"
#include "sequence/sound/SSoundFile.h"
#include "sequence/sound/SSoundFileMgr.h"
#include "sequence/tracks/SSeqTrack.h"
#include "sequence/tracks/SSeqTrackEdit.h"

namespace
{
/** The change bits of a track or document that mean its content changed. */
constexpr std::uint32_t kCuratorContentBits =
    SElementBase::kChangeAdded | SElementBase::kChangeTiming | SElementBase::kChangeContent;
/** The library-change bits after which the search panel re-queries or refreshes. */
constexpr std::uint32_t kCuratorDatabaseChanged = 0x800000;
constexpr std::uint32_t kCuratorDatabaseRefresh = 0x2000000;
/** The application mode in which no report is made. */
constexpr long kCuratorNoReportMode = 4;
/** The application mode in which the private project is the broadcaster's current document. */
constexpr long kCuratorCurrentDocumentMode = 2;
// In seconds. Lengths closer than this count as equal, so a rounding difference does not cause a
// new arrangement.
constexpr double kCuratorTimeTolerance = 1e-5;

/** Raises a counter for the life of the object when asked to. */
class CuratorSelfMove
{
public:
    // The decision is stored, so the destructor undoes exactly what the constructor did, even if
    // the setting it was taken from has changed by then.
    CuratorSelfMove(int& counter, bool raise) : m_Counter(counter), m_bRaised(raise)
    {
        if (m_bRaised)
            ++m_Counter;
    }
    ~CuratorSelfMove()
    {
        if (m_bRaised)
            --m_Counter;
    }
    // A copy would lower the counter a second time.
    CuratorSelfMove(const CuratorSelfMove&) = delete;
    CuratorSelfMove& operator=(const CuratorSelfMove&) = delete;

private:
    // Held by reference, so the counter has to outlive the guard.
    int& m_Counter;
    bool m_bRaised;
};

/** The controller's clock: calls the tick every interval on the message thread. */
class CuratorClock final : public juce::Timer
{
public:
    explicit CuratorClock(std::function<void()> tick) : m_Tick(std::move(tick)) {}
    void timerCallback() override { m_Tick(); }

private:
    std::function<void()> m_Tick;
};
} // namespace

// Whether the scratch project becomes the current document is settled here, from the application
// mode, and depends on that one mode only.
SCuratorController::SCuratorController()
    : m_Scratch(SAppInfo::Get()->GetAppMode() == kCuratorCurrentDocumentMode ? SScratchProject::eCurrent::eMakeCurrent
                                                                              : SScratchProject::eCurrent::eNotCurrent)
{
    m_bPreviewWithTimeline = SUserPrefs::Get()->GetPreviewWithTimeline();
    m_bJukebox = SUserPrefs::Get()->GetJukebox();
    if (m_bPreviewWithTimeline)
        if (SSoundController* sound = m_Scratch.GetController()->GetSoundController())
            sound->SetPlaybackMode(SSoundController::kPlaybackCurator);
    // Kept so that the destructor can put the earlier source back.
    m_pPreviousPreviewSource = SStorePreviewSource::Get();
    SStorePreviewSource::Install(this);
    // The clock calls the periodic action of whatever controller this one is, once it is made.
    m_pClock = std::make_unique<CuratorClock>([this] { OnPeriodicalAction(); });
    m_pClock->startTimer(kClockMs);
}

SCuratorController::~SCuratorController()
{
    // The clock goes first, because its tick calls into this object and must not run while the
    // rest is taken down.
    m_pClock.reset();
    // The earlier source returns only if this controller is still the installed one; a source
    // installed later stays in place.
    if (SStorePreviewSource::Get() == this)
        SStorePreviewSource::Install(m_pPreviousPreviewSource);
    m_pTarget = nullptr;
    m_pElement.reset();
}

// May be null, so callers test the result before using it.
SCommandController* SCuratorController::Command() const
{
    return m_Scratch.GetCommands();
}

void SCuratorController::DeliverWaiting()
{
    SBroadcast::Get()->BroadcastAllWaiting();
}

void SCuratorController::ReleaseElement()
{
    m_pElement.reset();
}

// ----- the cue and its element -----

bool SCuratorController::SetCueInfo(const SCueInfo& cue, const STime& length)
{
    // The same cue counts as already in place, and the given length is then ignored. A caller that
    // wants the same cue opened afresh has to clear m_Cue first, as OnLibrariesChanged does.
    if (cue.GetCueID() == m_Cue.GetCueID())
        return true;
    m_Searches.GetState().m_CurrentCueID = cue.GetCueID();
    // Playing, or the jukebox waiting for its next cue: the new cue plays once it is in place.
    const bool resume = m_bPlaying || m_bResumeAfterChange;
    // The view is told before StopPlaying, which clears the flag tested here.
    if (m_bPlaying && m_pTarget != nullptr)
        m_pTarget->PlayStopped();
    StopPlaying();
    m_Cue = cue;
    ReleaseElement();
    const bool inserted = InsertCueCurator(SStretchSettings(), length, true);
    // Cleared whether or not the insert worked, so a cue that fails to open does not leave the
    // jukebox's request standing for a later one.
    m_bResumeAfterChange = false;
    // Delivery lets OnTrackChanged take over the new element before playback starts on it.
    DeliverWaiting();
    if (resume && inserted)
        PlayAgain();
    return inserted;
}

bool SCuratorController::InsertCueCurator(const SStretchSettings& settings, const STime& length, bool eitherKind)
{
    // While the counter is up, OnCuratorStartAndLength ignores what arrives, so this controller
    // does not react to moves it caused itself. It is raised only when previewing with the
    // timeline.
    const CuratorSelfMove selfMove(m_iSelfMove, m_bPreviewWithTimeline);
    LocatePlayPos(0.0f);
    SBroadcast::Get()->Broadcast(kMsgClearSoundEngine, false, m_Scratch.GetController(), nullptr, nullptr);
    SCommandController* command = Command();
    if (command == nullptr)
        return false;
    // The old element goes with its tracks, before the new cue's opening closes its sound file.
    ReleaseElement();
    // With eitherKind the cue may open from a preview file as well; without it no usage flag is
    // passed.
    const SSoundFileFlags usage(eitherKind ? std::uint32_t{SSoundFileFlags::eAcceptPreview} : std::uint32_t{0});
    const bool inserted = command->CleanInsertCue(&m_Cue, settings, length, true, usage);
    // Looping is a setting of the controller, not of one element, so it is applied again to a
    // newly inserted element.
    if (m_bLooping && m_pElement != nullptr)
        command->SetLoopableOnElement(m_pElement.get(), true);
    return inserted;
}

bool SCuratorController::IsCreated() const
{
    return m_Cue.GetCueID() > 0 && m_pElement != nullptr;
}

// Gives the previewed element only when a cue is set and the element is a smart one. Null
// therefore also means that variations, mixes, looping and length changes do not apply.
SSeqElementSmart* SCuratorController::GetSmartElement() const
{
    if (m_Cue.GetCueID() <= 0 || m_pElement == nullptr || m_pElement->GetType() != SElementBase::eElementSmart)
        return nullptr;
    return dynamic_cast<SSeqElementSmart*>(m_pElement.get());
}

// True only for a smart element whose length really differs. With an element of 30 s, a request
// for 30.000005 s is within the tolerance and gives false, while 30.5 s gives true.
bool SCuratorController::IsLengthChangeable(const STime& length) const
{
    const SSeqElementSmart* smart = GetSmartElement();
    return smart != nullptr && std::abs(smart->GetLength().GetSeconds() - length.GetSeconds()) > kCuratorTimeTolerance;
}

bool SCuratorController::IsPlayable() const
{
    // A smart element needs a chosen version before it can play; for other elements it is enough
    // that they exist.
    if (const SSeqElementSmart* smart = GetSmartElement())
        return smart->GetVersionIndex() >= 0;
    return IsCreated();
}

bool SCuratorController::IsExportEnabled() const
{
    const SSeqElementSmart* smart = GetSmartElement();
    return smart != nullptr && smart->GetVersionIndex() >= 0;
}

bool SCuratorController::IsReportEnabled() const
{
    return GetSmartElement() != nullptr;
}

bool SCuratorController::IsInsertOpenEnabled() const
{
    // Depends on the cue being owned, not on an element, so it can be true before anything has
    // been opened.
    return m_Cue.GetCueID() > 0 && m_Cue.IsOwned();
}

STime SCuratorController::GetLength() const
{
    return m_pElement != nullptr ? m_pElement->GetLength() : STime(0.0);
}

SMixParam* SCuratorController::GetMixParam() const
{
    SSeqElementSmart* smart = GetSmartElement();
    SMixTrack* mixes = smart != nullptr ? smart->GetMixTrackAsMix() : nullptr;
    // The preview works with the first mix point alone, so an empty mix track means there is no
    // mix to show or change.
    if (mixes == nullptr || mixes->GetNumParams() == 0)
        return nullptr;
    return dynamic_cast<SMixParam*>(mixes->GetParam(0UL).get());
}

// Needs an exportable smart element, a mix point and at least one mix offered by that point.
bool SCuratorController::IsAdjustMixEnabled() const
{
    const SMixParam* point = IsExportEnabled() ? GetMixParam() : nullptr;
    if (point == nullptr)
        return false;
    std::vector<SLayerMix> moods;
    point->GetMixes(moods);
    return !moods.empty();
}

// A main track has the group or the audio bit and lacks the preview bit; a track with both audio
// and preview does not count.
bool SCuratorController::IsMainTrackUsage(const SSeqTrackBase& track) const
{
    const std::uint32_t usage = track.GetUsage();
    return (usage & (SSeqTrackBase::eUsageGroup | SSeqTrackBase::eUsageAudio)) != 0 &&
           (usage & SSeqTrackBase::eUsagePreview) == 0;
}

SSeqTrack* SCuratorController::GetMainSmartElemTrack() const
{
    if (m_Cue.GetCueID() <= 0 || m_pElement == nullptr)
        return nullptr;
    SSeqTrack::TrackList tracks;
    m_Scratch.GetProject().GetTracks(tracks,
                        static_cast<SSeqTrackBase::eTrackUsage>(SSeqTrackBase::eUsageGroup | SSeqTrackBase::eUsageAudio),
                        SSeqTrackBase::eTrackSearchAny);
    // The search also returns tracks nested in a group. Requiring the root track as parent leaves
    // those out, so a layered cue yields its group and not one of its layers.
    for (const auto& track : tracks)
        if (track != nullptr && IsMainTrackUsage(*track) && track->GetParentTrack() == m_Scratch.GetProject().GetRootTrack())
            return dynamic_cast<SSeqTrack*>(track.get());
    return nullptr;
}

// ----- preview settings -----

void SCuratorController::SetLength(const STime& length)
{
    PlayAtLength(length);
}

bool SCuratorController::EditPreviewLength(const STime& length)
{
    SCommandController* command = Command();
    if (command == nullptr || !SCommandController::IsElementLengthEditable(m_pElement, length))
        return false;
    // This stops the transport through the command and leaves m_bPlaying alone, unlike
    // StopPlaying, since PlayAtLength may start the preview again straight after the edit.
    command->StopPlaying();
    command->ChangeElementLength(m_pElement, length);
    // The changed element has to arrive in m_pElement here, because the caller next locates and
    // plays by its length.
    DeliverWaiting();
    return true;
}

void SCuratorController::PlayAtLength(const STime& length)
{
    if (Command() == nullptr || m_pElement == nullptr)
        return;
    // Read before the edit, since the edit stops the transport.
    const bool wasPlaying = m_bPlaying;
    // With the jukebox on, a cue changed during play is heard once more at its end instead of
    // giving way to the next cue.
    if (wasPlaying && m_bJukebox)
        m_bReplayRequested = true;
    const bool edited = EditPreviewLength(length);
    LocatePlayPos(0.0f);
    // The change has been delivered: the preview plays again at once, from the start of the
    // element it now is.
    if (edited && wasPlaying)
        PlayAgain();
}

// ----- the target length as the user gives it -----

SCuratorController::LengthAnswer SCuratorController::TakeTargetLength(const STime& length)
{
    LengthAnswer answer;
    const double step = m_bUseOriginalLength ? kOriginalLengthStep : kLengthStep;
    // Compared with the length in use before any limiting. A change smaller than the step, which
    // differs when the original length is in use, is dropped and nothing is arranged.
    if (std::abs(length.GetSeconds() - m_TargetLength.GetSeconds()) < step)
    {
        // The field keeps showing the length in use.
        answer.m_Shown = m_TargetLength;
        return answer;
    }
    double seconds = length.GetSeconds();
    const double longest = SProjectData::s_tMaxElementLength.GetSeconds();
    // The tolerance lets a value pass unchanged if only rounding puts it outside the limits;
    // anything further out is set to the nearer limit.
    if (seconds < kMinimumLengthSeconds - kCuratorTimeTolerance)
        seconds = kMinimumLengthSeconds;
    else if (seconds > longest + kCuratorTimeTolerance)
        seconds = longest;
    m_TargetLength = STime(seconds);
    answer.m_Shown = m_TargetLength;
    // Without a smart element, or when the element already has this length, the target is stored
    // and no arrangement is made.
    if (IsLengthChangeable(m_TargetLength))
    {
        PlayAtLength(m_TargetLength);
        answer.m_bArranged = true;
    }
    if (m_bUseOriginalLength)
    {
        // A length of the user's own ends the use of the original length, and the answer reports
        // this so that the caller can show it.
        m_bUseOriginalLength = false;
        answer.m_bOriginalLengthOff = true;
    }
    return answer;
}

SCuratorController::LengthAnswer SCuratorController::TakeTypedLength(const STime& typed)
{
    // An entry of zero, or within the tolerance of it, asks for the default length: 0 gives the
    // user's default, while 45 is taken as 45 s.
    return TakeTargetLength(std::abs(typed.GetSeconds()) < kCuratorTimeTolerance ? GetUserDefaultLength() : typed);
}

void SCuratorController::LoadDefaultLength()
{
    SUserPrefs* prefs = SUserPrefs::Get();
    if (prefs == nullptr)
        return;
    double seconds = prefs->GetQFDefaultLength();
    if (seconds < kMinimumDefaultSeconds - kCuratorTimeTolerance)
    {
        seconds = kMinimumDefaultSeconds;
        // The raised value is written back because GetUserDefaultLength reads the preference
        // directly and would otherwise return the shorter one.
        prefs->SetQFDefaultLength(seconds);
    }
    m_DefaultLength = STime(seconds);
    m_TargetLength = m_DefaultLength;
}

STime SCuratorController::GetUserDefaultLength() const
{
    SUserPrefs* prefs = SUserPrefs::Get();
    // Reads the preference afresh, so a default changed since LoadDefaultLength counts at once.
    // The stored copy serves only when there are no preferences.
    return prefs != nullptr ? STime(prefs->GetQFDefaultLength()) : m_DefaultLength;
}

const STime& SCuratorController::ResetTargetLength()
{
    // Uses the default as last loaded and neither rearranges nor plays the element.
    m_TargetLength = m_DefaultLength;
    return m_TargetLength;
}

STime SCuratorController::TargetLengthForCue(const SCueInfo& cue, long& startBlock)
{
    // With the original length in use the cue comes as it was recorded: its natural length, from
    // its own start block.
    startBlock = 0;
    // The start block is an output too: it stays 0 unless the original length is in use and the
    // cue supplies one.
    const STime original = m_bUseOriginalLength ? cue.GetOriginalLength(startBlock) : STime(0.0);
    if (original.GetSeconds() > 0.0)
        m_TargetLength = original;
    else if (m_TargetLength.GetSeconds() <= 0.0)
        m_TargetLength = m_DefaultLength;
    return original;
}

SCuratorController::LengthAnswer SCuratorController::TakeShownLength(const STime& shown)
{
    LengthAnswer answer;
    answer.m_Shown = shown;
    if (m_bUseOriginalLength)
    {
        // With the original length in use the element decides, and the shown value is replaced by
        // the element's length instead of being applied to it.
        if (GetSmartElement() != nullptr)
            m_TargetLength = GetLength();
        answer.m_Shown = m_TargetLength;
    }
    else if (IsLengthChangeable(shown))
    {
        m_TargetLength = shown;
        PlayAtLength(m_TargetLength);
        answer.m_bArranged = true;
    }
    return answer;
}

STime SCuratorController::ToggleOriginalLength()
{
    m_bUseOriginalLength = !m_bUseOriginalLength;
    long startBlock = 0;
    // Back to the default length without the original, which is then the length in use (an insert takes it).
    m_TargetLength = m_bUseOriginalLength ? m_Cue.GetOriginalLength(startBlock) : GetUserDefaultLength();
    // The length is changed first and the variation chosen afterwards, on the element as it then
    // is. When the original length is switched off, the block passed on is 0.
    PlayAtLength(m_TargetLength);
    SetVariationUsingBlockNumber(startBlock);
    return m_TargetLength;
}

// Shared path of both variation setters: it finds the smart element and the command controller,
// runs the given change, and returns false without running it if either is absent.
bool SCuratorController::ChangeVariation(const std::function<bool(SCommandController&, SSeqElementSmart&)>& change)
{
    SSeqElementSmart* smart = GetSmartElement();
    SCommandController* command = Command();
    if (smart == nullptr || command == nullptr)
        return false;
    // Taken before the change, so the rewind below depends on the state the user left the preview
    // in.
    const bool wasPlaying = m_bPlaying;
    const bool changed = change(*command, *smart);
    // A stopped preview starts the new variation from its start.
    if (!wasPlaying)
        LocatePlayPos(0.0f);
    return changed;
}

bool SCuratorController::SetVariation(long index)
{
    return ChangeVariation(
        [index](SCommandController& command, SSeqElementSmart& smart) { return command.SetVariationOnElement(smart, index); });
}

bool SCuratorController::SetVariationUsingBlockNumber(long block)
{
    return ChangeVariation([block](SCommandController& command, SSeqElementSmart& smart) {
        return command.SetVariationOnElementUsingBlockNumber(smart, block);
    });
}

void SCuratorController::SetMixInfo(unsigned long index)
{
    SMixParam* point = GetMixParam();
    SCommandController* command = Command();
    if (point == nullptr || command == nullptr)
        return;
    const bool wasPlaying = m_bPlaying;
    command->SetMixLayer(*point, index);
    // A stopped preview goes back to its start, so the new mix is heard from the beginning; a
    // playing one keeps its place.
    if (!wasPlaying)
        LocatePlayPos(0.0f);
}

void SCuratorController::SetCustomMixInfo(const SLayerMix& mix)
{
    SMixParam* point = GetMixParam();
    SCommandController* command = Command();
    if (point == nullptr || command == nullptr)
        return;
    const bool wasPlaying = m_bPlaying;
    command->SetMixLayer(*point, 0, mix, true);
    if (!wasPlaying)
        LocatePlayPos(0.0f);
}

void SCuratorController::SetLooping(bool on)
{
    // Remembered even when no element can take it yet; InsertCueCurator applies it to the next
    // one.
    m_bLooping = on;
    SSeqElementSmart* smart = GetSmartElement();
    SCommandController* command = Command();
    if (smart == nullptr || command == nullptr)
        return;
    const bool loopable = (smart->GetElementFlags() & SCommandController::kLoopableFlag) != 0;
    // The command is issued only when the element's flag differs, so repeating a setting makes no
    // edit.
    if (loopable != on)
        command->SetLoopableOnElement(smart, on);
}

float SCuratorController::GetVolume() const
{
    // The inverse of the square in SetVolume: a stored 0.25 reads as 0.5. A negative stored value
    // is raised to 0, which keeps the root defined.
    return std::sqrt(std::max(0.0f, m_Scratch.GetProject().GetSoundTrackVolume()));
}

void SCuratorController::SetVolume(float volume)
{
    // Values close to full volume snap to exactly 1: 0.99 becomes 1, while 0.97 stays and is
    // stored as 0.9409.
    if (volume > 0.98f && volume < 1.02f)
        volume = 1.0f;
    if (SCommandController* command = Command())
        command->SetSoundTrackVolume(volume * volume);
}

void SCuratorController::GetMeter(long channel, float* level, float* peak) const
{
    // Without a sound engine neither output is written, so the caller should set them beforehand.
    SSoundController* sound = m_Scratch.GetController()->GetSoundController();
    if (SJuceSoundEngine* engine = sound != nullptr ? sound->GetSoundEngine() : nullptr)
        engine->GetMeter(channel, level, peak);
}

// ----- playing -----

void SCuratorController::StartPlaying()
{
    const CuratorSelfMove selfMove(m_iSelfMove, m_bPreviewWithTimeline);
    m_bPlaying = true;
    if (SCommandController* command = Command())
        command->StartPlaying(false);
}

void SCuratorController::StopPlaying()
{
    // Clearing the flag first marks the stop as intended: the clock then sees no end of play, and
    // the jukebox does not move on. The view is not told; StopPlayAndNotify does that.
    m_bPlaying = false;
    if (SCommandController* command = Command())
        command->StopPlaying();
}

void SCuratorController::StopPlayAndNotify()
{
    // Only a preview that was playing is reported as stopped, so repeated calls do not repeat the
    // notification.
    if (m_bPlaying && m_pTarget != nullptr)
        m_pTarget->PlayStopped();
    StopPlaying();
}

STime SCuratorController::GetPlayTime() const
{
    SSoundController* sound = m_Scratch.GetController()->GetSoundController();
    return sound != nullptr ? sound->GetTime() : STime(0.0);
}

float SCuratorController::GetPlayPos() const
{
    const double length = GetLength().GetSeconds();
    // With no element the length is 0 and the result is 0, which avoids the division. Otherwise 15
    // s into a 60 s element gives 0.25.
    return length > 0.0 ? static_cast<float>(GetPlayTime().GetSeconds() / length) : 0.0f;
}

void SCuratorController::LocatePlayPos(float fraction)
{
    fraction = std::clamp(fraction, 0.0f, 1.0f);
    const CuratorSelfMove selfMove(m_iSelfMove, m_bPreviewWithTimeline);
    // A fraction of 0.25 in a 60 s element is 15 s. Without an element the length is 0, so any
    // fraction leads to time 0.
    const STime time(static_cast<double>(fraction) * GetLength().GetSeconds());
    if (SCommandController* command = Command())
        command->PlayheadLocateAbsolute(time, true, true);
    if (m_bPreviewWithTimeline && m_bTimelineProjectActive)
    {
        // The timeline needs its own time, so the cue's start is added: 15 s into a cue that
        // starts at 100 s is sent as 115 s.
        const STime at = (m_pTarget != nullptr ? m_pTarget->GetStartPos() : STime(0.0)) + time;
        SBroadcast::Get()->BroadcastWithCurId(kMsgSequencePlaybackAction,
                                              reinterpret_cast<void*>(std::uintptr_t{0}),
                                              const_cast<STime*>(&at));
    }
}

void SCuratorController::SetPreviewWithTimeline(bool on)
{
    if (on == m_bPreviewWithTimeline)
        return;
    // Stopped while the old mode still holds, so playback does not carry over into the other mode.
    StopPlayAndNotify();
    m_bPreviewWithTimeline = on;
    SUserPrefs::Get()->SetPreviewWithTimeline(on);
    if (SSoundController* sound = m_Scratch.GetController()->GetSoundController())
        sound->SetPlaybackMode(on ? SSoundController::kPlaybackCurator : SSoundController::kPlaybackInactive);
    // The new mode begins with no self-made move pending; a count left above 0 would make
    // OnCuratorStartAndLength ignore every later message.
    m_iSelfMove = 0;
}

void SCuratorController::SetJukeboxMode(bool on)
{
    m_bJukebox = on;
    SUserPrefs::Get()->SetJukebox(on);
}

void SCuratorController::OnPeriodicalAction()
{
    // When previewing with the timeline, the end of play and the jukebox are not handled by this
    // clock.
    if (m_bPreviewWithTimeline)
        return;
    SSoundController* sound = m_Scratch.GetController()->GetSoundController();
    SCommandController* command = Command();
    if (sound == nullptr || command == nullptr)
        return;
    if (SJuceSoundEngine* engine = sound->GetSoundEngine())
        engine->OnPeriodicalAction();
    const double length = GetLength().GetSeconds();
    // Read before the stop below, so the later test for a full play uses the position reached and
    // not one the stop may have set.
    const double time = sound->GetTime().GetSeconds();
    // At the element's end only the transport is stopped. m_bPlaying stays set, so the test that
    // follows recognises a finished play.
    if (m_pElement != nullptr && time >= length - kCuratorTimeTolerance)
        command->StopPlaying();
    if (!m_bPlaying || command->IsPlaying())
        return;
    // Cleared at once, so that one end of play is reported and handed to the jukebox a single
    // time, not again at the next tick.
    m_bPlaying = false;
    if (m_pTarget != nullptr)
        m_pTarget->PlayStopped();
    // Stopped before the end by the user: the jukebox does not move on.
    if (time < kJukeboxEndShare * length - kCuratorTimeTolerance)
        return;
    ContinueJukebox();
}

void SCuratorController::PlayAgain()
{
    // Tells the view as well, which StartPlaying by itself does not do.
    if (m_pTarget != nullptr)
        m_pTarget->PlayStarted();
    StartPlaying();
}

void SCuratorController::ContinueJukebox()
{
    if (!m_bJukebox)
        return;
    if (m_bReplayRequested)
    {
        // The cue changed while it played: the same cue again, from its start.
        m_bReplayRequested = false;
        PlayAgain();
        return;
    }
    // The next cue plays as soon as it is loaded (SetCueInfo).
    m_bResumeAfterChange = true;
    // The resume flag is set before this call because the view may load the next cue within it,
    // and SetCueInfo reads the flag on entry.
    if (m_pTarget != nullptr)
        m_pTarget->SelectNextCue();
}

// ----- insert, drag, export -----

void SCuratorController::InsertIntoTimeline(const STime& at)
{
    if (m_bPlaying && m_pTarget != nullptr)
        m_pTarget->PlayStopped();
    StopPlaying();
    // A cue without a smart element is first opened as a project file. If that fails nothing is
    // inserted; if it works, waiting messages are delivered before the track is looked up.
    if (GetSmartElement() == nullptr)
    {
        if (!OpenSoundFile())
            return;
        DeliverWaiting();
    }
    if (SSeqTrack* track = GetMainSmartElemTrack())
    {
        STime time = at;
        SBroadcast::Get()->BroadcastGlobal(kMsgInsertTrack, false, track, &time);
    }
}

bool SCuratorController::OpenSoundFile()
{
    if (m_Cue.GetCueID() <= 0 || m_pElement == nullptr)
        return false;
    SStretchSettings settings;
    // The stretch settings of the previewed file are carried over, so the file opened for the
    // project is stretched in the same way.
    if (const SSoundFile* file = m_pElement->GetSourceFile())
        settings.CopyStretchSettings(*file);
    // Opening works with a copy, which leaves the previewed cue's record as it is.
    SCueInfo cue = m_Cue;
    return SSoundFileMgr::Get()->OpenCue(cue, nullptr, SSoundFileMgr::eLayerModeAll,
                                         SSoundFileFlags(SSoundFileFlags::eProjectFile), settings, nullptr,
                                         nullptr) == 0;
}

SDragDropContainer::Ptr SCuratorController::GetDragDropContainer(juce::Component* window)
{
    SSeqTrack* track = GetMainSmartElemTrack();
    if (track == nullptr)
        return nullptr;
    // Stays 0 when the element has no source file; the drag still carries the track.
    long cueId = 0;
    if (m_pElement != nullptr && m_pElement->GetSourceFile() != nullptr)
        cueId = m_pElement->GetSourceFile()->GetCueID();
    return SDragDropContainer::ForTrack(track, cueId, true, window);
}

bool SCuratorController::StartDrag(juce::Component& source)
{
    SDragDropContainer::Ptr payload = GetDragDropContainer(&source);
    juce::DragAndDropContainer* container = juce::DragAndDropContainer::findParentDragContainerFor(&source);
    // A drag needs both a main track to carry and a drag container among the parents of the source
    // component; without either, nothing starts.
    if (payload == nullptr || container == nullptr)
        return false;
    // The pop-out video window is another window of the program: the drag may end there too.
    container->startDragging(payload->ToDescription(), &source, juce::ScaledImage(), true);
    return true;
}

SExportSettings* SCuratorController::GetExportSettings()
{
    // Made on first use and then kept, so choices from one export are there for the next.
    if (!m_pExportSettings)
        m_pExportSettings = std::make_unique<SExportSettings>();
    return m_pExportSettings.get();
}

bool SCuratorController::ExportPreviewedCue()
{
    if (GetCueInfo().GetCueID() <= 0 || !IsExportEnabled())
        return false;
    // This clears m_bPlaying, so the stop inside Export finds nothing playing and does not call
    // PlayStopped; the broadcast below announces the change instead.
    StopPlaying();
    SBroadcast::Get()->BroadcastGlobal(kMsgPlayStateChanged, nullptr, nullptr);
    // With the controller's own export settings.
    return Export(eExportInteractive);
}

bool SCuratorController::Export(ExportOperation operation, const STime& start)
{
    StopPlayAndNotify();
    GetExportSettings()->m_eOperation = operation;
    return ExportWithSettings(start);
}

bool SCuratorController::Export(SExportSettings& given, const STime& start)
{
    StopPlayAndNotify();
    SExportSettings& settings = *GetExportSettings();
    // The given settings are copied over the controller's own and, apart from the three pointers
    // cleared below, remain in use for later exports.
    settings = given;
    const bool exported = ExportWithSettings(start);
    // The caller's run mode, result record and progress box belong to this one export.
    settings.m_pRunModeInfo = nullptr;
    settings.m_pResult = nullptr;
    settings.m_pProgressBox = nullptr;
    return exported;
}

bool SCuratorController::ExportWithSettings(const STime& start)
{
    SExportSettings& settings = *GetExportSettings();
    // An export to a host's target leaves its settings without a dialog; the cue's own exports
    // always ask (an export to a target skips the dialog by its operation all the same).
    settings.m_bNoDialog = false;
    m_Scratch.GetProject().SetExportSpecExcludeFileName();
    settings.m_tEmbedOffset = start;
    SExportController* exporter = m_Scratch.GetController()->GetExportController();
    const bool exported = exporter != nullptr && exporter->Export(settings, true);
    // The offset applies to this one export; left set, it would stay in the kept settings.
    settings.m_tEmbedOffset = STime(0.0);
    return exported;
}

void SCuratorController::ResetExportSettings()
{
    // Only the operation goes back to interactive. The other choices stay, and no settings are
    // made if there are none yet.
    if (m_pExportSettings)
        m_pExportSettings->m_eOperation = eExportInteractive;
}

bool SCuratorController::Report(const SString& text)
{
    if (SAppInfo::Get()->GetAppMode() == kCuratorNoReportMode)
        return false;
    SReportController report;
    return report.ShowReport(&m_Scratch.GetProject(), text);
}

// ----- projects from host editors -----

void SCuratorController::HostProjectOpening()
{
    StopPlaying();
    ReleaseElement();
    // With the cue cleared, a later SetCueInfo for the same cue opens it again instead of taking
    // it as already in place.
    m_Cue = SCueInfo();
    m_bPlaying = false;
}

void SCuratorController::HostProjectCue(const SCueInfo* cue)
{
    // At the end of play the jukebox then repeats the project's cue before it goes on to another.
    // A null cue leaves the present one as it is.
    m_bReplayRequested = true;
    if (cue != nullptr)
        m_Cue = *cue;
}

void SCuratorController::HostProjectOpened()
{
    if (m_pTarget != nullptr)
    {
        m_pTarget->DocumentOpened();
        m_pTarget->CueChanged();
    }
}

void SCuratorController::NotifyPluginAvailability()
{
    if (m_pTarget != nullptr)
        m_pTarget->TrackChanged();
}

void SCuratorController::ShowInCurator(const SCuratorShowStruct& request)
{
    if (m_pTarget == nullptr)
        return;
    // Captures the request by reference, which holds because the function is called only within
    // this method.
    const auto loadCue = [this, &request](const STime& length) {
        SCueInfo cue;
        if (SLibraryMgr::Get()->GetCueFromID(request.m_lCueId, cue))
            SetCueInfo(cue, length);
        // The view's search is pointed at the cue even if the library did not find it or the
        // insert failed.
        m_pTarget->SelectCueQueryLikeCue(request.m_lCueId);
    };
    switch (request.m_lKind)
    {
    case SCuratorShowStruct::kShowCue:
        loadCue(m_pTarget->GetLength());
        break;
    case SCuratorShowStruct::kStartAndLength:
        SetLength(request.m_Length);
        m_pTarget->StartAndLengthChanged(request.m_Start, request.m_Length);
        break;
    case SCuratorShowStruct::kShowCueAtStartAndLength:
        // The length goes to the element still in place, then the view learns the new range, and
        // the cue is opened last at that same length.
        SetLength(request.m_Length);
        m_pTarget->StartAndLengthChanged(request.m_Start, request.m_Length);
        loadCue(request.m_Length);
        break;
    default:
        break;
    }
}

// ----- the tempo search -----

void SCuratorController::SelectSearchUsingTempo(float tempo, const STime& start, const STime& length)
{
    if (m_pTarget == nullptr)
        return;
    // The fraction is cut off, not rounded: 127.9 searches for 127.
    const long whole = static_cast<long>(tempo);
    m_pTarget->QueryTempoUsingString(whole, GetTempoSearchString(whole), start, length);
    m_PreviewOffset = start;
    if (m_bPreviewWithTimeline)
    {
        STime at = start;
        SBroadcast::Get()->BroadcastWithCurId(kMsgSequencePlaybackAction, reinterpret_cast<void*>(std::uintptr_t{0}),
                                              &at);
    }
}

// ----- messages -----

bool SCuratorController::OnTrackChanged(SProjectController* controller, SSeqTrackBase* track, SBitFlags& flags)
{
    if (!IsOwnProject(controller) || track == nullptr || (flags.m_Flags & kCuratorContentBits) == 0)
        return true;
    // Only a main track: a layer track's elements play one layer of the cue.
    const auto* edit = dynamic_cast<const SSeqTrackEdit*>(track);
    if (edit == nullptr || edit->GetElementList().empty() || !IsMainTrackUsage(*track) ||
        track->GetParentTrack() != m_Scratch.GetProject().GetRootTrack())
        return true;
    const SElementPtr& first = edit->GetElementList().front();
    const SSoundFile* file = first != nullptr ? first->GetSourceFile() : nullptr;
    if (file == nullptr)
        return true;
    const bool preview = file->HasUsageFlag(SSoundFileFlags::eCuePreview);
    const bool layered = file->IsMultiLayerParentFile();
    const std::uint32_t usage = track->GetUsage();
    // A layered file belongs on a group track and a single file on an audio track. A preview file
    // is accepted on either, so a layered full file on a plain audio track is ignored.
    const bool usageFits = layered ? (usage & SSeqTrackBase::eUsageGroup) != 0
                                   : (usage & SSeqTrackBase::eUsageAudio) != 0;
    if (preview || usageFits)
    {
        // The element previewed is whatever stands first on the main track, so an edit that
        // replaces it is followed here without the cue being opened again.
        m_pElement = first;
        if (m_pTarget != nullptr)
            m_pTarget->TrackChanged();
    }
    return true;
}

bool SCuratorController::OnPlayheadPosChanged(SProjectController* controller, const STime* position)
{
    if (IsOwnProject(controller) && position != nullptr && m_pTarget != nullptr)
        m_pTarget->PlayheadPosChanged(*position);
    return true;
}

bool SCuratorController::OnLibrariesChanged(const SBitFlags& flags)
{
    if (m_pTarget == nullptr)
        return true;
    bool reloaded = false;
    if (m_Cue.GetCueID() > 0)
    {
        SCueInfo fresh;
        if (SLibraryMgr::Get()->GetCueFromID(m_Cue.GetCueID(), fresh))
        {
            const SSoundFile* file = m_pElement != nullptr ? m_pElement->GetSourceFile() : nullptr;
            const bool playsPreview = file != nullptr && file->HasUsageFlag(SSoundFileFlags::eCuePreview);
            // A preview file in use gives way once the cue is online. A full file is reopened only
            // when the cue goes from online to offline; in other cases just the cue's record is
            // refreshed.
            const bool reload = playsPreview ? fresh.IsOnline() : (m_Cue.IsOnline() && !fresh.IsOnline());
            if (reload)
            {
                const STime length = m_pTarget->GetLength();
                // Without this SetCueInfo would see the same cue ID and return at once.
                m_Cue = SCueInfo();
                SetCueInfo(fresh, length);
                reloaded = true;
            }
            else
                m_Cue = fresh;
        }
    }
    // When both bits are set, only the larger change is passed on. The argument tells the view
    // whether the cue has just been reopened.
    if ((flags.m_Flags & kCuratorDatabaseChanged) != 0)
        m_pTarget->DatabaseChanged(reloaded);
    else if ((flags.m_Flags & kCuratorDatabaseRefresh) != 0)
        m_pTarget->DatabaseRefresh(reloaded);
    return true;
}

bool SCuratorController::OnFramerateChanged()
{
    if (m_pTarget != nullptr)
        m_pTarget->FramerateChanged();
    return true;
}

bool SCuratorController::OnCuratorStartAndLength(const STime* start, const STime* length)
{
    // Messages that arrive during this controller's own moves are dropped, so that its position
    // does not come back to it as a new start.
    if (m_iSelfMove > 0 || start == nullptr || length == nullptr)
        return true;
    if (m_pTarget != nullptr)
        m_pTarget->StartChanged(*start);
    // The offset is kept even when there is no view to tell.
    m_PreviewOffset = *start;
    return true;
}

bool SCuratorController::OnShowInCurator(const SCuratorShowStruct* request)
{
    if (request != nullptr)
        ShowInCurator(*request);
    return true;
}

bool SCuratorController::OnAppModeChange()
{
    if (m_pTarget != nullptr)
        m_pTarget->AppModeChange();
    return true;
}

bool SCuratorController::OnCartChanged()
{
    if (m_pTarget != nullptr)
        m_pTarget->CartChanged();
    return true;
}

// Nothing is stored here: the view alone reacts, and without one the message has no effect. The
// result is true in both cases.
bool SCuratorController::OnLoginChanged()
{
    if (m_pTarget != nullptr)
        m_pTarget->LoginChanged();
    return true;
}
