/*
 * Shows the current project's reference video and runs the commands that change it. Project
 * messages lead to SetupVideoPlayer, which loads the video into the engine's player and has it
 * draw in m_VideoArea; adding or removing a video goes through the project's command controller,
 * and the player follows from the message. Two projects can be in play: m_pProject, set by
 * OnDocumentSwitchCurrent and checked by Project(), serves the video itself, while the transport
 * and the audio import ask the host for its front document.
 */
#include "mainwindow/video/SVideoComponent.h"

#include <cmath>

#include "app/commands/SQVRCommandController.h"
#include "app/controllers/SQVRProjectController.h"
#include "app/controllers/SSoundController.h"
#include "app/shell/windows/SMainWindowBase.h"
#include "engine/mixer/CMixer.h"
#include "engine/video/CFFmpegLibraries.h"
#include "engine/video/CVideoPlayer.h"
#include "foundation/files/SFileSpec.h"
#include "mainwindow/dialogs/ImportVideoAudioComponent.h"
#include "mainwindow/dialogs/SImportVideoInfoDlg.h"
#include "mainwindow/video/SVideoCommandIds.h"
#include "mainwindow/video/SVideoHost.h"
#include "media/bridge/SJuceSoundEngine.h"
#include "project/document/SProjectData.h"
#include "timeline/document/SJuceTimelineView.h"
#include "ui/commands/SCommandMenuItem.h"
#include "ui/dialogs/SFileChooser.h"
#include "ui/dialogs/SMessageDialog.h"
#include "ui/dialogs/SModalAnswer.h"
#include "ui/look/SColorMgr.h"
#include "ui/look/SImage.h"

namespace
{
/** The message when the player cannot open the reference video. */
constexpr const char* kVideoOpenFailedText = "Failed to open video.";

/** The box of a video the player did not open: FFmpeg's absence named when that is why. */
void TellVideoNotOpened()
{
    if (const std::string problem = CFFmpegLibraries::Problem(); !problem.empty())
        SMessageDialog::Get()->ShowMessage("VIDEO_LIBRARY_MISSING", SMessageDialogBase::kErrTypeOk,
                                           SString(juce::String::fromUTF8(problem.c_str())));
    else
        SMessageDialog::Get()->ShowMessage(juce::String(kVideoOpenFailedText), "OK", {});
}

/** How long after the main window comes back the player's picture shows again. */
constexpr int kVideoReshowMs = 300;
} // namespace

// The movement watcher is built on the main window, not on this panel, so componentMovedOrResized
// and componentVisibilityChanged below report what happens to the main window.
SVideoComponent::SVideoComponent(juce::Component& mainWindow, SVideoHost& host)
    : STransportInterface(kVideoPanel), juce::ComponentMovementWatcher(&mainWindow), m_MainWindow(mainWindow),
      m_Host(host)
{
    setName("Video");
    m_Title.setText("Video", juce::dontSendNotification);
    m_Title.setColour(juce::Label::textColourId, kBrightTextColor);
    addAndMakeVisible(m_Title);

    SImage::SetupSVGButton(kImageVideoMenu, m_MenuButton);
    m_MenuButton.setTooltip("Video Options");
    // A click on the menu button leaves the keyboard focus where it was, so keys go on to the
    // component that had them.
    m_MenuButton.setMouseClickGrabsKeyboardFocus(false);
    m_MenuButton.setWantsKeyboardFocus(false);
    m_MenuButton.addListener(this);
    addAndMakeVisible(m_MenuButton);

    m_VideoArea.setName("Video Area");
    // Neither the area nor its child components take mouse clicks.
    m_VideoArea.setInterceptsMouseClicks(false, false);
    addAndMakeVisible(m_VideoArea);
    SSoundController::SetVideoComponent(&m_VideoArea);
    // setSize calls resized at once. m_pProject is still null there, so Sound() gives null and
    // only the layout is done.
    setSize(400, 400);
}

SVideoComponent::~SVideoComponent()
{
    // The panel edits no project as it goes: a project's controller takes the video's sound
    // out of the bin when the project closes.
    DeleteFocusedMessage();
    // The sound controller holds this pointer for the whole class, not per project, so it has to
    // be cleared before m_VideoArea is destroyed with the panel's members.
    SSoundController::SetVideoComponent(nullptr);
}

// m_pProject does not keep the project alive, so methods come through here before they use it.
// AddVideo and SetupVideoPlayer dereference m_pProject directly only after this check has passed.
SQVRProjectController* SVideoComponent::Project() const
{
    // Only a project that one of the window's documents still holds.
    return m_pProject != nullptr && m_Host.HoldsProject(m_pProject) ? m_pProject : nullptr;
}

// Null without a project, without project data, or when the controller is of another type, so
// callers must test the result.
SQVRCommandController* SVideoComponent::Commands() const
{
    SQVRProjectController* project = Project();
    return project != nullptr && project->GetProjectData() != nullptr
               ? dynamic_cast<SQVRCommandController*>(project->GetCommandController())
               : nullptr;
}

SSoundController* SVideoComponent::Sound() const
{
    SQVRProjectController* project = Project();
    return project != nullptr ? project->GetSoundController() : nullptr;
}

// True when the project names a video, which does not mean that the player could open it:
// SetupVideoPlayer can still fail on a valid file spec.
bool SVideoComponent::HasValidVideo() const
{
    SQVRProjectController* project = Project();
    const SProjectData* data = project != nullptr ? project->GetProjectData() : nullptr;
    return data != nullptr && data->GetRefVideo().IsValid();
}

void SVideoComponent::setVisible(bool visible)
{
    // Only hiding is passed on to the sound controller here; showing is reported separately, by
    // WindowIsVisible.
    if (!visible)
        if (SSoundController* sound = Sound())
            sound->SetVideoWindowVisible(false);
    juce::Component::setVisible(visible);
}

void SVideoComponent::setVisibleWithoutClearing(bool visible)
{
    // The base class is called directly, so the SetVideoWindowVisible(false) that setVisible sends
    // on hiding is not sent; the controller is told about the visor instead.
    juce::Component::setVisible(visible);
    if (SSoundController* sound = Sound())
        sound->SetVideoVisorVisible(visible);
}

void SVideoComponent::WindowIsVisible()
{
    if (SSoundController* sound = Sound())
        sound->SetVideoWindowVisible(true);
}

void SVideoComponent::SetVideoOffset(const STime& offset)
{
    m_VideoOffset = offset;
    if (SSoundController* sound = Sound())
        sound->SetVideoOffset(offset);
}

void SVideoComponent::setVideoVisorOnTop(bool onTop)
{
    if (SSoundController* sound = Sound())
        sound->setVideoVisorAlwaysOnTop(onTop);
}

void SVideoComponent::StopTimelinePlayback()
{
    if (SJuceTimelineView* document = m_Host.GetVideoDocument())
        document->StopPlayback();
}

// Asks the front document, unlike HasValidVideo, which asks m_pProject. ImportFrontVideoAudio
// reads the same document, so the menu rule and the import agree.
bool SVideoComponent::FrontHasVideo() const
{
    SJuceTimelineView* front = m_Host.GetVideoDocument();
    const SProjectData* data = front != nullptr ? front->GetController().GetProjectData() : nullptr;
    return data != nullptr && data->GetRefVideo().IsValid();
}

// The video and the commands both come from the front document, so a project imports the audio of
// its own video.
bool SVideoComponent::ImportFrontVideoAudio()
{
    SJuceTimelineView* front = m_Host.GetVideoDocument();
    SQVRCommandController* commands = front != nullptr ? front->GetCommandController() : nullptr;
    const SProjectData* data = front != nullptr ? front->GetController().GetProjectData() : nullptr;
    return commands != nullptr && data != nullptr && commands->ImportVideosAudioIntoCurrentProject(data->GetRefVideo());
}

void SVideoComponent::ImportAudioFromVideo()
{
    StopTimelinePlayback();
    ImportFrontVideoAudio();
}

void SVideoComponent::ChooseVideo()
{
    // A popped-out video stays where it is.
    m_Host.ShowVideoPanel();
    AddOrReplaceVideo();
}

int SVideoComponent::showImportAudioDialog()
{
    return ImportVideoAudioComponent::Run();
}

void SVideoComponent::AddOrReplaceVideo()
{
    StopTimelinePlayback();
    // The visor gives up its place on top before the dialogs open, so that it does not cover them.
    // A successful load sets it again from m_bExternal.
    setVideoVisorOnTop(false);
    SImportVideoInfoDlg tips;
    tips.Show();
    AddVideo();
}

void SVideoComponent::AddVideo()
{
    if (Project() == nullptr || m_pProject->GetProjectData() == nullptr)
        return;
    SFileChooser chooser;
    const SFileSpec file = chooser.ChooseMovieFile(&m_MainWindow);
    // An unusable choice ends here, before any question is asked or the project is touched.
    if (!file.IsValid() || !file.Exists())
        return;

    // The stored flag stands for "always import", not merely for "do not ask": when it is set, the
    // question is skipped and import starts out true.
    bool import = SMessageDialogBase::IsDontShowSet(SMessageDialogBase::kTellVideoAudioImport);
    if (!import)
    {
        // The two bits are read separately. An answer of 1 imports this time only, 3 imports now
        // and skips the question from then on, and 0 adds the video without its audio.
        const int answer = showImportAudioDialog();
        import = (answer & ImportVideoAudioComponent::kImportNow) != 0;
        if ((answer & ImportVideoAudioComponent::kImportAlways) != 0)
            SMessageDialogBase::SetDontShow(SMessageDialogBase::kTellVideoAudioImport, true);
    }

    // The project changes through its commands (one undo step); the player follows the change.
    SQVRCommandController* commands = Commands();
    // Commands() checks the project afresh, so a project that closed while the dialogs were open
    // stops the work here.
    if (commands == nullptr)
        return;
    if (!commands->SetReferenceVideo(file))
    {
        // A file the player cannot open leaves the project with the video it had.
        TellVideoNotOpened();
        return;
    }
    if (!import)
        return;
    // The engine's time is read before playback stops and the import runs, so that it can be put
    // back afterwards.
    SJuceSoundEngine* engine = GetSoundEngine();
    const STime before = engine != nullptr ? engine->GetTime() : STime(0.0);
    StopTimelinePlayback();
    ImportFrontVideoAudio();
    // The time goes back only where the project still reaches it, with 1e-5 s allowed for
    // rounding. For a time of 10 s, a length of 9.999995 s is enough but 9.9999 s is not. The
    // project is checked again because the import ran in between.
    if (engine != nullptr && Project() != nullptr && m_pProject->GetProjectData() != nullptr &&
        m_pProject->GetProjectData()->GetProjectLength().GetSeconds() + 1e-5 >= before.GetSeconds())
        engine->SetTime(before, true);
}

// Nothing is unloaded here: once the command has changed the project, OnRefVideoChanged loads the
// empty file spec.
void SVideoComponent::RemoveVideo()
{
    SQVRCommandController* commands = Commands();
    if (commands == nullptr)
        return;
    StopTimelinePlayback();
    commands->RemoveReferenceVideo();
}

// The order matters: the player gets its component before the file, the range needs the length of
// the loaded file, and the window is reset after the area has its bounds. OnRefVideoChanged passes
// false so that a step of the project's history is not answered with another command.
bool SVideoComponent::SetupVideoPlayer(bool record)
{
    SSoundController* sound = Sound();
    // A sound controller is found only through Project(), so when it is not null m_pProject is
    // valid and can be used directly below.
    SProjectData* data = sound != nullptr ? m_pProject->GetProjectData() : nullptr;
    if (sound == nullptr || data == nullptr)
        return false;
    SSoundController::SetVideoComponent(&m_VideoArea);
    if (SJuceSoundEngine* engine = sound->GetSoundEngine())
        engine->GetMixer().videoPlayer().setParentComponent(&m_VideoArea);
    const SFileSpec video = data->GetRefVideo();
    const float volume = data->GetVideoVolume();
    // The project's information changes only through its commands, so that undo takes it back.
    SQVRCommandController* commands = record ? Commands() : nullptr;
    if (!video.IsValid())
    {
        // Nothing to record: a project without a video holds none.
        const bool unloaded = sound->SetVideoFile(SFileSpec());
        // The range from -1 to 0 s stands for no loaded video, the same value the member starts
        // with.
        m_VideoRange = SRangeTime(STime(-1.0), STime(0.0));
        return unloaded;
    }
    const bool loaded = sound->SetVideoFile(video);
    sound->SetVideoVolume(volume);
    if (!loaded)
    {
        TellVideoNotOpened();
        m_VideoRange = SRangeTime(STime(-1.0), STime(0.0));
        // Only a recording call takes the unreadable video out of the project; otherwise the
        // project keeps its reference and just the player is without a picture.
        if (commands != nullptr)
            commands->SetVideoInfo(nullptr, nullptr, nullptr);
        return false;
    }
    // The video starts where the project's offset put it (and its markers with it).
    const STime start = data->GetLeftEdgeOffset();
    // An offset of 5 s and a video of 60 s give a range from 5 s to 65 s.
    m_VideoRange = SRangeTime(start, start + sound->GetVideoLength());
    // The range is what the project's own video and offset give: a document that shows (just
    // opened, or brought to the front) is not changed by it, and no step is made.
    if (commands != nullptr)
        m_pProject->ReadVideoRange(m_VideoRange);
    // These bounds must match those in resized(): a 30 pixel header and 2 pixel margins, so a
    // panel of 400 by 400 leaves 396 by 368. The max calls keep a very small panel from giving
    // negative sizes.
    m_VideoArea.setBounds(2, 30, std::max(0, getWidth() - 4), std::max(0, getHeight() - 32));
    sound->ResetVideoWindow();
    sound->setVideoVisorAlwaysOnTop(m_bExternal);
    return true;
}

std::vector<juce::CommandID> SVideoComponent::MenuCommands()
{
    using MC = SVideoCommandIds;
    return {MC::kChooseVideo, MC::kImportVideoAudio, MC::kCloseVideo};
}

juce::String SVideoComponent::MenuText(juce::CommandID id, const juce::String& name) const
{
    // The menu names the commands for what they do to the video it shows.
    if (id == SVideoCommandIds::kChooseVideo)
        return HasValidVideo() ? "Replace Video..." : "Add Video...";
    if (id == SVideoCommandIds::kCloseVideo)
        return "Remove Video";
    return name;
}

juce::PopupMenu SVideoComponent::BuildMenu() const
{
    juce::ApplicationCommandManager& commands = m_Host.GetVideoCommands();
    juce::PopupMenu menu;
    for (const juce::CommandID id : MenuCommands())
    {
        // A command the window's manager has not registered is left out of the menu, rather than
        // shown disabled.
        const juce::ApplicationCommandInfo* registered = commands.getCommandForID(id);
        if (registered == nullptr)
            continue;
        // The command as its target answers it now; without a target it cannot be chosen.
        juce::ApplicationCommandInfo info(*registered);
        if (commands.getTargetForCommand(id, info) == nullptr)
            info.setActive(false);
        SCommandMenuItem item = SCommandMenuItem::FromInfo(info, commands.getKeyMappings());
        item.text = MenuText(id, item.text);
        // The item names no manager: the panel runs the choice itself, once the menu has closed.
        menu.addItem(item.ToPopupItem(id));
    }
    return menu;
}

void SVideoComponent::OnMenuClicked()
{
    // The flag is cleared in the callback both for a choice and for a dismissed menu, which
    // answers 0. The safe pointer becomes null if the panel is deleted while the menu is open.
    m_bMenuShowing = true;
    juce::Component::SafePointer<SVideoComponent> self(this);
    // The commands run file panels and boxes: the choice comes once the menu's round is over.
    SModalAnswer::ShowMenu(BuildMenu(), juce::PopupMenu::Options().withTargetComponent(&m_MenuButton), [self](int id) {
        if (self == nullptr)
            return;
        self->m_bMenuShowing = false;
        if (id == 0)
            return;
        // BuildMenu gives the items their command ids, so the menu's answer can be invoked without
        // any mapping.
        juce::ApplicationCommandTarget::InvocationInfo chosen(id);
        chosen.invocationMethod = juce::ApplicationCommandTarget::InvocationInfo::fromMenu;
        self->m_Host.GetVideoCommands().invoke(chosen, false);
    });
}

void SVideoComponent::buttonClicked(juce::Button* button)
{
    if (button == &m_MenuButton)
        OnMenuClicked();
}

void SVideoComponent::resized()
{
    const int w = getWidth();
    const int h = getHeight();
    m_Header = juce::Rectangle<int>(0, 0, w, 30);
    m_Title.setBounds(10, 5, 100, 18);
    m_MenuButton.setBounds(w - 40, 0, 30, 25);
    m_VideoArea.setBounds(2, 30, std::max(0, w - 4), std::max(0, h - 32));
    // The player's window is reset after m_VideoArea has its new bounds, so that it can take them
    // up.
    if (SSoundController* sound = Sound())
        sound->ResetVideoWindow();
    repaint();
}

// ----- transport: the current document's -----

void SVideoComponent::OnPlay(bool fromStart)
{
    if (SJuceTimelineView* d = m_Host.GetVideoDocument())
        d->OnPlay(fromStart);
}

void SVideoComponent::OnPlayPressed(bool fromStart)
{
    if (SJuceTimelineView* d = m_Host.GetVideoDocument())
        d->OnPlayPressed(fromStart);
}

void SVideoComponent::OnStop()
{
    if (SJuceTimelineView* d = m_Host.GetVideoDocument())
        d->OnStop();
}

void SVideoComponent::OnRewindPressed()
{
    if (SJuceTimelineView* d = m_Host.GetVideoDocument())
        d->OnRewindPressed();
}

void SVideoComponent::OnFastForwardPressed()
{
    if (SJuceTimelineView* d = m_Host.GetVideoDocument())
        d->OnFastForwardPressed();
}

void SVideoComponent::OnVolumeChanged(float position)
{
    if (SJuceTimelineView* d = m_Host.GetVideoDocument())
        d->OnVolumeChanged(position);
}

void SVideoComponent::GetPlaybackState(bool& playing, bool& canPlay, STime& time)
{
    if (SJuceTimelineView* d = m_Host.GetVideoDocument())
    {
        d->GetPlaybackState(playing, canPlay, time);
        return;
    }
    // Without a front document the caller still gets defined values: stopped, unable to play, at 0
    // s.
    playing = false;
    canPlay = false;
    time = STime(0.0);
}

float SVideoComponent::GetPlaybackVolume()
{
    SJuceTimelineView* d = m_Host.GetVideoDocument();
    return d != nullptr ? d->GetPlaybackVolume() : 0.0f;
}

SJuceSoundEngine* SVideoComponent::GetSoundEngine()
{
    SJuceTimelineView* d = m_Host.GetVideoDocument();
    return d != nullptr ? d->GetSoundEngine() : nullptr;
}

// ----- project messages -----

bool SVideoComponent::OnDocumentSwitchCurrent(SProjectController* controller)
{
    repaint();
    // A controller of another type gives null, as a null controller does. The panel then has no
    // project, and the player is not touched.
    m_pProject = dynamic_cast<SQVRProjectController*>(controller);
    if (m_pProject == nullptr)
        return true;
    // The offset is noted at the switch, so that OnDocumentChanged reacts only to later moves and
    // not to the difference between two projects.
    if (const SProjectData* data = m_pProject->GetProjectData())
        m_ProjectOffset = data->GetLeftEdgeOffset();
    if (HasValidVideo())
        m_Host.ShowVideoPanel();
    SetupVideoPlayer();
    return true;
}

bool SVideoComponent::OnRefVideoChanged(SProjectController* controller)
{
    // The project's history changed the video: the player loads what the step left.
    if (controller != nullptr && controller == m_pProject)
        SetupVideoPlayer(false);
    return true;
}

bool SVideoComponent::OnDocumentChanged(SProjectController* controller, const SBitFlags&)
{
    // The project's offset moved (Project Settings): the video starts there.
    const SProjectData* data = controller != nullptr && controller == m_pProject ? m_pProject->GetProjectData() : nullptr;
    // This message also comes for other changes, so the offsets are compared: going from 2 s to 5
    // s moves the video, while an unchanged 2 s leaves the player alone.
    if (data != nullptr && data->GetLeftEdgeOffset() != m_ProjectOffset)
    {
        m_ProjectOffset = data->GetLeftEdgeOffset();
        SetVideoOffset(m_ProjectOffset);
    }
    return true;
}

bool SVideoComponent::OnDocumentClosed(SProjectController* controller)
{
    if (controller == nullptr || controller != m_pProject)
        return true;
    // The file is unloaded while m_pProject is still set, since Sound() finds the controller
    // through it. Cleared first, the pointer would give no controller and the unload would be
    // skipped.
    if (SSoundController* sound = Sound())
        sound->SetVideoFile(SFileSpec());
    m_pProject = nullptr;
    return true;
}

// ----- the main window's moves and minimising -----

void SVideoComponent::componentMovedOrResized(bool, bool)
{
    // Moving the main window does not by itself call the visor's resized(), so it is called here
    // by hand.
    if (SSoundController* sound = Sound())
        if (juce::Component* visor = sound->GetVlcComp())
            visor->resized();
}

void SVideoComponent::componentVisibilityChanged()
{
    // A popped-out video does not follow the main window's minimising, and a panel without a peer
    // is not on screen in any window.
    if (m_bExternal || getPeer() == nullptr)
        return;
    SSoundController* sound = Sound();
    juce::Component* visor = sound != nullptr ? sound->GetVlcComp() : nullptr;
    if (visor == nullptr)
        return;
    juce::ComponentPeer* peer = m_MainWindow.getPeer();
    if (peer != nullptr && peer->isMinimised())
    {
        visor->setVisible(false);
        return;
    }
    // The visor may be deleted during the delay, so the timer holds a safe pointer; the shutdown
    // flag keeps it from being shown while the application is closing.
    juce::Component::SafePointer<juce::Component> shown(visor);
    juce::Timer::callAfterDelay(kVideoReshowMs, [shown] {
        if (shown != nullptr && !SMainWindowBase::s_bShuttingDown)
            shown->setVisible(true);
    });
}
