#pragma once

#include <functional>
#include <vector>

#include "JuceHeader.h"
#include "app/controllers/SProjectMessageListener.h"
#include "foundation/time/SRangeTime.h"
#include "foundation/time/STime.h"
#include "ui/commands/SCommandRow.h"
#include "ui/focus/SFocusable.h"
#include "ui/focus/STransportInterface.h"

class SQVRCommandController;
class SQVRProjectController;
class SSoundController;
class SVideoHost;

/**
    The video panel: the current project's reference video, drawn by the engine's video player
    into the panel's video area, under a header with the video menu (add or replace, import the
    video's audio, remove). It answers the video commands itself (its command rows: Choose
    Video, Close Video, Import Video's Audio, which the File menu and its own menu offer) and
    passes the others on to the target its host names. As a player panel its transport drives
    the current document. It
    follows whichever project document is current; docked in a frame of the main window or
    inside the pop-out window. While the main window is minimised the player's picture is
    hidden, and shown again 300 ms after it comes back. Main thread.
*/
class SVideoComponent final : public juce::Component,
                              public juce::Button::Listener,
                              public SFocusable,
                              public STransportInterface,
                              public SProjectMessageListener,
                              public juce::ComponentMovementWatcher,
                              public juce::ApplicationCommandTarget
{
public:
    /** One of the video panel's commands. */
    using CommandRow = SCommandRow<SVideoComponent>;

    /** Watches the main window (for its minimising); reaches the documents through the host. */
    SVideoComponent(juce::Component& mainWindow, SVideoHost& host);
    ~SVideoComponent() override;

    void setVisible(bool visible) override;
    /** Shows or hides the panel and the player's picture alike. */
    void setVisibleWithoutClearing(bool visible);
    void WindowIsVisible();
    void ShowTitle(bool show) { m_Title.setVisible(show); }
    void setExternVideoWindowExists(bool exists) { m_bExternal = exists; }
    bool externWindowExists() const { return m_bExternal; }
    void setVideoVisorOnTop(bool onTop);
    /** Moves the current project's video to start at the offset. */
    void SetVideoOffset(const STime& offset);
    const STime& GetVideoOffset() const { return m_VideoOffset; }
    bool isMenuShowing() const { return m_bMenuShowing; }

    /** Choose Video...: the tips, then a movie file, then whether to import its audio. */
    void AddOrReplaceVideo();
    /** Close Video: the project loses its reference video and the video's sound file. */
    void RemoveVideo();
    /** Import Video's Audio...: the current document imports its reference video's audio. */
    void ImportAudioFromVideo();
    /** Runs the import question; bit 0 import now, bit 1 always. */
    static int showImportAudioDialog();
    /**
        Loads the project's reference video into the player; false when it did not open. When
        recording, what the player read (the video's range and volume, or no video when it
        cannot be opened) becomes the project's through its commands, one undo step when it
        changes anything; a change the project's history made (set, removed, undone, redone) is
        only loaded.
    */
    bool SetupVideoPlayer(bool record = true);
    /**
        Opens the video menu at the menu button; the chosen command runs through the window's
        command manager once the menu has closed.
    */
    void OnMenuClicked();
    /** The video menu as it stands now: its commands as their target answers them. */
    juce::PopupMenu BuildMenu() const;
    /** The commands the video menu holds, in its order. */
    static std::vector<juce::CommandID> MenuCommands();
    /** The current project has a reference video. */
    bool HasValidVideo() const;
    /** A document is open (the rule of Choose Video...). */
    bool HasDocuments() const;
    /** The front document's project has a reference video (the rule of Import Video's Audio). */
    bool FrontHasVideo() const;
    /** Choose Video...: the video comes into view, then Add or Replace asks for the video. */
    void ChooseVideo();
    /** The video panel's commands in their order. */
    static const std::vector<CommandRow>& GetCommandRows();
    /** The text of a command in the video menu: Add Video... or Replace Video..., Remove Video. */
    juce::String MenuText(juce::CommandID id, const juce::String& name) const;

    // juce::ApplicationCommandTarget
    /** The target the host's command chain names after the panel (the chain ends at the main window). */
    juce::ApplicationCommandTarget* getNextCommandTarget() override;
    void getAllCommands(juce::Array<juce::CommandID>& commands) override;
    void getCommandInfo(juce::CommandID command, juce::ApplicationCommandInfo& info) override;
    bool perform(const InvocationInfo& info) override;

    SQVRProjectController* GetProject() const { return Project(); }
    const SRangeTime& GetVideoRange() const { return m_VideoRange; }
    juce::Component& GetVideoArea() { return m_VideoArea; }
    juce::DrawableButton& GetMenuButton() { return m_MenuButton; }

    // STransportInterface: all to the current document
    void OnPlay(bool fromStart) override;
    void OnPlayPressed(bool fromStart) override;
    void OnStop() override;
    void OnRewindPressed() override;
    void OnFastForwardPressed() override;
    void OnVolumeChanged(float position) override;
    void GetPlaybackState(bool& playing, bool& canPlay, STime& time) override;
    float GetPlaybackVolume() override;
    SJuceSoundEngine* GetSoundEngine() override;

    // SFocusable
    void GotFocused() override { PlayerFocused(); }
    void GotUnfocused() override {}

    // SProjectMessageListener
    bool OnDocumentClosed(SProjectController* controller) override;
    bool OnDocumentSwitchCurrent(SProjectController* controller) override;
    /** The project's video changed (set, removed, undone): the player loads what it names now. */
    bool OnRefVideoChanged(SProjectController* controller) override;
    /** A new project offset moves the video's start with it. */
    bool OnDocumentChanged(SProjectController* controller, const SBitFlags& flags) override;

    // juce::ComponentMovementWatcher
    void componentMovedOrResized(bool wasMoved, bool wasResized) override;
    void componentPeerChanged() override {}
    void componentVisibilityChanged() override;
    using juce::ComponentMovementWatcher::componentMovedOrResized;
    using juce::ComponentMovementWatcher::componentVisibilityChanged;

    void paint(juce::Graphics&) override {}
    void resized() override;
    void buttonClicked(juce::Button* button) override;

private:
    void AddVideo();
    void StopTimelinePlayback();
    /** The front document imports its reference video's audio; false without one. */
    bool ImportFrontVideoAudio();
    /** The current project while a document of the window still holds it, else null. */
    SQVRProjectController* Project() const;
    SSoundController* Sound() const;
    /** The current project's commands, or null. */
    SQVRCommandController* Commands() const;

    juce::Component& m_MainWindow;
    SVideoHost& m_Host;
    SQVRProjectController* m_pProject = nullptr;
    STime m_VideoOffset;
    // The current project's offset as last seen.
    STime m_ProjectOffset;
    SRangeTime m_VideoRange{STime(-1.0), STime(0.0)};
    juce::Rectangle<int> m_Header;
    juce::Label m_Title;
    juce::DrawableButton m_MenuButton{"Video Menu", juce::DrawableButton::ImageFitted};
    juce::Component m_VideoArea;
    bool m_bExternal = false;
    bool m_bMenuShowing = false;
};
