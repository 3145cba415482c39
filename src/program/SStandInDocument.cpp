/*
 * Puts a project, its controller and a timeline view together as one component that can play, edit
 * and save. Transport calls go to the sound controller and edits to the command controller, both
 * fetched from the project controller at each call and checked for null, so a document without
 * them answers with defaults or false. Gaining focus makes this the application's active project,
 * and destruction withdraws it again. Edits, undo and redo end with a repaint.
 */
#include "program/SStandInDocument.h"

#include "app/commands/SQVRCommandController.h"
#include "app/controllers/SQVRProjectController.h"
#include "app/controllers/SQVRViewController.h"
#include "app/controllers/SSoundController.h"
#include "app/shell/SApplicationController.h"
#include "assembly/sound/SStretchSettings.h"
#include "foundation/log/SLogFile.h"
#include "foundation/prefs/SUserPrefs.h"
#include "foundation/system/SAppInfo.h"
#include "library/records/SCueInfo.h"
#include "media/bridge/SJuceSoundEngine.h"
#include "project/document/SProjectData.h"
#include "timeline/document/SJuceTimelineView.h"

// Takes ownership of the project; a null one is replaced by an empty project, so the rest of the
// class uses m_pProject unchecked.
SStandInDocument::SStandInDocument(std::unique_ptr<SProjectData> project)
    : STransportInterface(kTimelineDocument),
      m_pProject(project ? std::move(project) : std::make_unique<SProjectData>())
{
    m_pController = std::make_unique<SQVRProjectController>(m_pProject.get());
    m_pController->Initialize();
    // Opaque promises that paint covers the whole area, which its fillAll does; without that,
    // stale pixels could show through.
    setOpaque(true);
    m_pTimeline = std::make_unique<SJuceTimelineView>(m_pController.get());
    addAndMakeVisible(*m_pTimeline);
    // The panes build their rows and the zoom is applied as when the document opens.
    m_pController->GetViewController()->OnDocumentOpened(m_pController.get());
    m_pTimeline->OnDocumentOpened(m_pController.get());
}

SStandInDocument::~SStandInDocument()
{
    DeleteFocusedMessage();
    // Cleared only while this document is the active one, so closing a background document leaves
    // the active project alone and no pointer to this one stays behind.
    if (SApplicationController* controller = SApplicationController::Get())
        if (controller->GetActiveProject() == this)
            controller->SetActiveProject(nullptr);
    // No pane draws or answers for tracks that are going away.
    m_pTimeline->PreDestroy();
    // The view was given the controller's raw pointer and the controller the project's, so they go
    // in the reverse order of their making.
    m_pTimeline.reset();
    m_pController.reset();
    m_pProject.reset();
}

// Null when the project's command controller is of another type; callers must check.
SQVRCommandController* SStandInDocument::GetCommandController() const
{
    return dynamic_cast<SQVRCommandController*>(m_pController->GetCommandController());
}

SSoundController* SStandInDocument::GetSoundController() const
{
    return m_pController->GetSoundController();
}

bool SStandInDocument::Undo()
{
    const bool undone = m_pController->UndoCommand();
    repaint();
    return undone;
}

bool SStandInDocument::Redo()
{
    const bool redone = m_pController->RedoCommand();
    repaint();
    return redone;
}

bool SStandInDocument::CanUndo() const
{
    return m_pController->GetUndoController().CanUndo(nullptr);
}

bool SStandInDocument::CanRedo() const
{
    return m_pController->GetUndoController().CanRedo(nullptr);
}

void SStandInDocument::SetPlaybackMode(int mode)
{
    if (SSoundController* sound = GetSoundController())
        sound->SetPlaybackMode(static_cast<SSoundController::eMediaPlaybackMode>(mode));
}

// Without a sound controller the mode reads as kPlaybackInactive, and SetPlaybackMode does
// nothing.
int SStandInDocument::GetPlaybackMode() const
{
    const SSoundController* sound = GetSoundController();
    return sound != nullptr ? static_cast<int>(sound->GetPlaybackMode()) : kPlaybackInactive;
}

juce::String SStandInDocument::GetTitle() const
{
    const SFileSpec& file = m_pProject->GetProjectFile();
    if (!file.IsValid())
        return "Untitled";
    return file.GetFileNameNoExtension().GetJuceString();
}

int SStandInDocument::SaveAs(const SFileSpec& file)
{
    SRunModeInfo runMode = SAppInfo::Get()->GetRunModeInfo();
    SResult result;
    const int code = m_pProject->Save(file, false, &runMode, &result);
    repaint();
    return code;
}

SMessageId* SStandInDocument::GetMessageId()
{
    return m_pController.get();
}

STime SStandInDocument::GetTime()
{
    const SSoundController* sound = GetSoundController();
    return sound != nullptr ? sound->GetTime() : STime(0.0);
}

// The command controller's advice comes first; without one the default length from the user
// preferences is used, whatever the time.
STime SStandInDocument::GetRecommendedElementLength(const STime& time)
{
    if (const SQVRCommandController* command = GetCommandController())
        return command->GetRecommendedElementLength(time);
    return STime(SUserPrefs::Get()->GetQFDefaultLength());
}

bool SStandInDocument::InsertCue(SCueInfo* cue, const SRangeTime& range)
{
    SQVRCommandController* command = GetCommandController();
    if (cue == nullptr || command == nullptr)
        return false;
    // The command wants a start and a length, not two ends: a range from 4 to 10 goes in as start
    // 4, length 6.
    const bool inserted = command->InsertCue(*cue, SStretchSettings(), false, nullptr, range.GetStart(),
                                             range.GetEnd() - range.GetStart(), false, nullptr, SSoundFileFlags());
    repaint();
    return inserted;
}

bool SStandInDocument::InsertTrack(SSeqTrack* track, const STime& time)
{
    SQVRCommandController* command = GetCommandController();
    if (command == nullptr)
        return false;
    const bool inserted = command->InsertTrack(track, nullptr, false, time, false, false, nullptr, false);
    repaint();
    return inserted;
}

SJuceSoundEngine* SStandInDocument::GetSoundEngine()
{
    SSoundController* sound = GetSoundController();
    return sound != nullptr ? sound->GetSoundEngine() : nullptr;
}

void SStandInDocument::OnPlay(bool)
{
    if (SSoundController* sound = GetSoundController())
        sound->Play(true);
}

// Works as a toggle: a playing engine is stopped, anything else, a missing engine included, goes
// to OnPlay, which does nothing without a sound controller.
void SStandInDocument::OnPlayPressed(bool fromStart)
{
    SJuceSoundEngine* engine = GetSoundEngine();
    if (engine != nullptr && engine->IsPlaying())
        OnStop();
    else
        OnPlay(fromStart);
}

void SStandInDocument::OnStop()
{
    if (SSoundController* sound = GetSoundController())
        sound->Stop();
}

void SStandInDocument::GetPlaybackState(bool& playing, bool& canPlay, STime& time)
{
    SJuceSoundEngine* engine = GetSoundEngine();
    playing = engine != nullptr && engine->IsPlaying();
    // This says that a sound engine exists, not that the project holds anything to play. The time
    // is 0 when there is no sound controller.
    canPlay = engine != nullptr;
    time = GetTime();
}

void SStandInDocument::GotFocused()
{
    PlayerFocused();
    if (SApplicationController* controller = SApplicationController::Get())
        controller->SetActiveProject(this);
}

void SStandInDocument::resized()
{
    // The timeline fills the document. It is used unchecked, so the constructor must not set a
    // size before making it.
    m_pTimeline->setBounds(getLocalBounds());
}

void SStandInDocument::paint(juce::Graphics& g)
{
    // Painting happens many times; the flag lets the log line appear at the first one only.
    if (!m_bShown)
    {
        m_bShown = true;
        SLogFile::Get()->LogDate(SString(u"Document shown: ") + SString(GetTitle()));
    }
    g.fillAll(juce::Colour(0xff2b2b2b));
}
