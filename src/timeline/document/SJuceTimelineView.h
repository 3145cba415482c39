#pragma once
// The document tab: one open project, its controllers and its timeline. The tab owns the
// project document and the product's project controller over it (command, sound, view, undo
// and export controllers), shows the project in the corner, ruler, header and lanes panes of
// four viewports that scroll as one (the lanes drag the ruler along horizontally and the
// header column vertically, and each of those drags the lanes back), and keeps the zoom strip
// of Zoom Out, the slider, Zoom In and Zoom All over the bottom left corner in step with the
// lanes and the project's stored zoom.
//
// Its life cycle: the main window makes a tab and calls NewDocument or OpenDocument (and
// deletes the tab again when the open fails); it closes a tab with CloseDocument (which may
// veto), then PreDestroy, then deletes it. Saving, Save As and Revert ask through the message
// box and the file panels, which tests answer. The tab plays its project as the transport's
// player of panel 4 and answers the application controller's calls of a project. Main thread.

#include <memory>

#include "JuceHeader.h"
#include "app/controllers/SDocumentData.h"
#include "app/controllers/SProjectMessageListener.h"
#include "app/shell/controller/SShellProjectCalls.h"
#include "foundation/files/SFileSpec.h"
#include "timeline/document/STimelineCommandTable.h"
#include "timeline/document/STimelinePopupMenus.h"
#include "timeline/headers/SJuceTimelineViewInfo.h"
#include "timeline/lanes/SJuceTimelineViewElements.h"
#include "timeline/titles/SJuceTimelineViewElementsTitle.h"
#include "timeline/titles/SJuceTimelineViewInfoTitle.h"
#include "ui/components/SLinkedViewport.h"
#include "ui/focus/SFocusable.h"
#include "ui/focus/STransportInterface.h"

class SMainWindowBase;
class SProjectData;
class SQVRCommandController;
class SQVRProjectController;
class SQVRViewController;
class SSoundController;

class SJuceTimelineView : public juce::Component,
                          public juce::Button::Listener,
                          public juce::Slider::Listener,
                          public SFocusable,
                          public SProjectMessageListener,
                          public STransportInterface,
                          public juce::ApplicationCommandTarget,
                          public SShellProjectCalls
{
    // The right-click menus act on the tab's controllers and commands.
    friend class STimelinePopupMenus;

public:
    static constexpr int kHeaderWidth = 235;
    static constexpr int kRulerHeight = 30;
    /** The zoom a project without a stored one opens with. */
    static constexpr unsigned long kDefaultZoom = 75;

    /**
        Builds the tab over an empty project: serial is the main window's count of tabs made
        (kept, not used); owner receives the tab's title, the recent files and the commands
        (null for a tab outside a window).
    */
    explicit SJuceTimelineView(int serial = 0, SMainWindowBase* owner = nullptr);
    ~SJuceTimelineView() override;

    // ----- life cycle -----

    /**
        A new untitled document ("Untitled N", N from the counter all tabs share). With data,
        the project becomes a copy of it and its elements' sound files are listed in the bin
        (those of a layer track bound to its own file excepted). It becomes the active project
        and messages 2 and 3 follow.
    */
    void NewDocument(const SProjectData* data);
    /** Reads the project file; false (after "ERR_CANT_OPEN_PROJECT") when it cannot be read. */
    bool OpenDocument(const SFileSpec& file);
    /** Asks to save unsaved changes (Yes, No, Cancel); true when the tab may close. */
    bool CloseDocument();
    /** Saves to the document's file, or through Save As when it has none or cannot be written. */
    void SaveDocument();
    /** Asks for a file with the "Save Project" panel and saves there. */
    void SaveAsDocument();
    /** Whether the document has a file that exists, so Revert has something to go back to. */
    bool CanRevert() const;
    /**
        After the user agreed: the saved file read into a fresh document and, only when that
        read succeeded, taken in place of the present content (the undo history cleared, the
        document clean). A failed read is reported and changes nothing. True when reverted.
    */
    bool Revert();
    /** Whether the document has changes that are not saved (the undo history's saved position). */
    bool IsModified() const;
    /** The title, followed by "*" while modified. */
    juce::String GetDocumentTitle() const;
    /** The title without the modified mark. */
    const juce::String& GetTitle() const noexcept { return m_Title; }
    /** Hands the document title to the main window as the tab's text. */
    void SetTitle();
    /**
        The panes' PreDestroy (corner, ruler, headers, lanes), then the document emptied;
        nothing draws tracks after it. Once only; the destructor calls it when nobody did.
    */
    void PreDestroy();
    /** Stops playback through the command controller. */
    void StopPlayback();
    /** Reads a Final Cut Pro X XML file into this (fresh) document; true when read. */
    bool ImportFromFCPXXML(const SFileSpec& file);
    /** Reads an Avid marker list into this (fresh) document; true when read. */
    bool ImportFromAvid(const SFileSpec& file);
    /** How the project was stored, as the open or import read it (-1 until then). */
    SProjectData::eProjectSaveType GetStoredForm() const noexcept { return m_eStoredForm; }
    /** The number of the last untitled document handed out by any tab. */
    static int GetUntitledCount() noexcept { return s_iDocCount; }

    // ----- the document -----

    SDocumentData& GetDocument() noexcept { return m_Document; }
    SQVRProjectController& GetController() noexcept { return *m_pController; }
    SQVRCommandController* GetCommandController() const;
    /** The last step undone or redone; false when there was none. */
    bool Undo();
    bool Redo();
    bool CanUndo() const;
    bool CanRedo() const;
    int GetPlaybackMode() const;

    // ----- zoom -----

    /** Reads the project's zoom (75 without one) into the slider, the project and the lanes. */
    void ApplyProjectZoom();
    /** The lanes' new zoom: the slider shows it (silently when notify is true), the project stores it. */
    void SetZoom(unsigned long zoom, bool notify);
    /** The slider's value as a zoom: + 0.00005, truncated. */
    static unsigned long SliderZoom(double value);
    /** The zoom after a magnify gesture of the scale factor on the slider's value: 0 to 100. */
    static double MagnifiedZoom(double sliderValue, float scaleFactor);

    // ----- the panes -----

    SJuceTimelineViewElements& GetLanesHost() noexcept { return m_Lanes; }
    SJuceTimelineViewInfo& GetHeaderHost() noexcept { return m_Headers; }
    SJuceTimelineViewElementsTitle& GetRulerHost() noexcept { return m_Ruler; }
    SJuceTimelineViewInfoTitle& GetCornerHost() noexcept { return m_Corner; }
    SLinkedViewport& GetLanesViewport() noexcept { return m_LanesViewport; }
    SLinkedViewport& GetRulerViewport() noexcept { return m_RulerViewport; }
    SLinkedViewport& GetHeaderViewport() noexcept { return m_HeaderViewport; }
    juce::Slider& GetZoomSlider() noexcept { return m_ZoomSlider; }
    juce::DrawableButton& GetZoomInButton() noexcept { return m_ZoomIn; }
    juce::DrawableButton& GetZoomOutButton() noexcept { return m_ZoomOut; }
    juce::DrawableButton& GetZoomAllButton() noexcept { return m_ZoomAll; }

    // ----- SFocusable -----

    /** The focus order: the player focus, no preview track, the active project, the lead of the command chain. */
    void GotFocused() override;
    void GotUnfocused() override {}

    // ----- project messages -----

    /** For this tab's project: its zoom applied to the slider, the project and the lanes. */
    bool OnDocumentOpened(SProjectController* controller) override;
    /** For this tab's project: the title refreshed (the saved state may have changed). */
    bool OnDocumentChanged(SProjectController* controller, const SBitFlags& flags) override;

    // ----- SShellProjectCalls -----

    SMessageId* GetMessageId() override;
    void SetPlaybackMode(int mode) override;
    STime GetTime() override;
    STime GetRecommendedElementLength(const STime& time) override;
    SQVRProjectController* GetProjectController() override { return m_pController.get(); }
    /** The cue over the range, on the track the landing rules choose. */
    bool InsertCue(SCueInfo* cue, const SRangeTime& range) override;
    /** The track's elements at the time (-1 s: the playhead). */
    bool InsertTrack(SSeqTrack* track, const STime& time) override;

    // ----- toolkit -----

    void buttonClicked(juce::Button* button) override;
    void sliderValueChanged(juce::Slider* slider) override;
    void mouseMagnify(const juce::MouseEvent& e, float scaleFactor) override;
    /** Draws nothing (the panes cover the tab); the first paint is logged as the document shown. */
    void paint(juce::Graphics&) override;
    void resized() override;

private:
    void SetUpZoomButton(juce::DrawableButton& button, int image, const juce::String& tooltip);
    SSoundController* GetSoundController() const;
    /** "Untitled " and the next number of the shared counter. */
    static juce::String NextUntitledTitle();
    /**
        The document became what this tab shows: the active project, then messages 2 and 3;
        message 2 at once when the panes must be built again before anything draws.
    */
    void Announce(bool rebuildNow = false);
    /** Writes the project to the file; true when written (the recent files, the clean state, the title). */
    bool SaveTo(const SFileSpec& file);
    /** The project's name in a box title: the product's name. */
    static juce::String BoxTitle();

    const int m_iSerial;
    SMainWindowBase* const m_pOwner;
    // The document and its controller outlive the panes, which are registered with the controller.
    SDocumentData m_Document{SProjectData::eTimelineDocument};
    std::unique_ptr<SQVRProjectController> m_pController;
    // The menus outlive the panes, which ask them for menus.
    STimelinePopupMenus m_Menus{*this};
    juce::Viewport m_CornerViewport;
    SLinkedViewport m_RulerViewport;
    SLinkedViewport m_HeaderViewport;
    SLinkedViewport m_LanesViewport;
    SJuceTimelineViewInfoTitle m_Corner;
    SJuceTimelineViewElementsTitle m_Ruler;
    SJuceTimelineViewInfo m_Headers;
    SJuceTimelineViewElements m_Lanes;
    SProjectData::eProjectSaveType m_eStoredForm = SProjectData::eSaveTypeNone;
    juce::String m_Title;
    juce::DrawableButton m_ZoomIn{"Zoom In", juce::DrawableButton::ImageFitted};
    juce::Slider m_ZoomSlider;
    juce::DrawableButton m_ZoomOut{"Zoom Out", juce::DrawableButton::ImageFitted};
    juce::DrawableButton m_ZoomAll{"Zoom All", juce::DrawableButton::ImageFitted};
    int m_iScrollBarThickness = 0;
    bool m_bPreDestroyed = false;
    bool m_bShown = false;

    static int s_iDocCount;

    // ----- commands and menus -----
public:
    // The application command target: the commands of STimelineCommandTable.
    /** What the window's command chain asks after the tab: the commands the tab does not answer go there. */
    juce::ApplicationCommandTarget* getNextCommandTarget() override;
    void getAllCommands(juce::Array<juce::CommandID>& commands) override;
    void getCommandInfo(juce::CommandID command, juce::ApplicationCommandInfo& info) override;
    bool perform(const InvocationInfo& info) override;

    // The transport, all through the command controller.
    void OnPlay(bool fromStart) override;
    void OnPlayPressed(bool fromStart) override;
    void OnStop() override;
    /** To the snap point behind, or the one ahead. */
    void OnRewindPressed() override;
    void OnFastForwardPressed() override;
    /** The soundtrack's gain becomes the position squared (0.98 to 1.02 counting as 1). */
    void OnVolumeChanged(float position) override;
    void GetPlaybackState(bool& playing, bool& canPlay, STime& time) override;
    /** The square root of the soundtrack's gain. */
    float GetPlaybackVolume() override;
    SJuceSoundEngine* GetSoundEngine() override;
    /** The gain of a volume slider position. */
    static float TransportGain(float position);

    /** The tab's right-click menus. */
    STimelinePopupMenus& GetMenus() noexcept { return m_Menus; }
    /** The rename-track prompt of every tab's menus (STimelinePopupMenus::SetRenameTrackPrompt). */
    using RenameTrackPrompt = STimelinePopupMenus::RenameTrackPrompt;
    static void SetRenameTrackPrompt(RenameTrackPrompt prompt)
    {
        STimelinePopupMenus::SetRenameTrackPrompt(std::move(prompt));
    }

private:
    STimelineCommandContext CommandContext();
    SQVRProjectController* MenuController() const { return m_pController.get(); }
    SQVRCommandController* MenuCommands() const;
    SQVRViewController* MenuView() const;
    SProjectData* MenuProject() const;
};
