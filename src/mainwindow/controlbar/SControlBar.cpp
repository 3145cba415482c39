/*
 * Routes the bar's buttons, keys and messages to two targets that change at run time: the player
 * holding the transport focus and the current project. The bar keeps plain pointers to both; the
 * focus and document messages set them, and each must be dropped before its object goes away.
 * Clicks go out to the player, the tool commands or the panel layout, and the faces are then set
 * again from what those report, without notification, so a display update never acts as a click.
 * The tool buttons are polled as well, on every periodic tick.
 */
#include "mainwindow/controlbar/SControlBar.h"

#include <algorithm>

#include "app/commands/SQVRCommandController.h"
#include "app/controllers/SQVRProjectController.h"
#include "foundation/prefs/SUserPrefs.h"
#include "foundation/time/STime.h"
#include "mainwindow/controlbar/SControlBarHost.h"
#include "mainwindow/layout/SPanelTable.h"
#include "ui/focus/STransportInterface.h"
#include "ui/look/SImage.h"

namespace
{
// What a button is built from. The name becomes the component's name, and the image is the base
// file from which the four faces are found.
struct ControlBarButtonSpec
{
    const char* name;
    const char* tooltip;
    const char* image;
    // Left edge and width in pixels, used by the constructor's loop for the tool buttons only.
    // MakeControlBarButton reads neither, so the transport buttons and panel toggles get their
    // bounds from PlaceButtons instead.
    int x;
    int width;
};

// The tool buttons in the order of SControlBarTools::EToolButton.
constexpr ControlBarButtonSpec kControlBarTools[] = {
    {"Add Marker", "Add Marker", "addMarker2.svg", 4, 30},
    {"Add Hit File", "Add Hit File", "hitFile.svg", 33, 30},
    {"Smart Extend", "Smart Extend", "extend.svg", 63, 28},
    {"Timing Control", "Timing Control", "timing.svg", 91, 30},
    {"Cut Video To Music", "Cut Video To Music", "CutToMusic.svg", 121, 29},
    {"Razor", "Razor", "razor.svg", 150, 29},
    {"Previous", "Previous Adjustment Point", "prevAdj.svg", 192, 30},
    {"Add Mood", "Add Mood", "moodAdj.svg", 222, 28},
    {"Add Volume", "Add Volume Point", "volumeAdj.svg", 250, 29},
    {"Next", "Next Adjustment Point", "nextAdj.svg", 279, 30},
};

// The pop-out's toggle, the one the bar has of its own: the panel toggles are the panel table's.
constexpr SPanelToggle kControlBarPopOut = {.tooltip = "Break Out/Close Video Window",
                                            .narrow = {"Video Popout", "VideoPopoutNarrow.svg", 40, 30},
                                            .wide = {"Video Popout Wide", "VideoPopoutWide.svg", 102, 30}};

/** A face's file for a state: "inspector.svg" and "Hover" give "inspectorHover.svg". */
juce::String ControlBarFaceFile(const char* file, const char* state)
{
    const juce::String name = juce::String::fromUTF8(file);
    // The cut is at the last dot and the second part keeps that dot, so the file name must have an
    // extension.
    return name.upToLastOccurrenceOf(".", false, false) + state + name.fromLastOccurrenceOf(".", true, false);
}

/** The four faces of a picture, found by its file's name, each read when first shown. */
std::array<std::unique_ptr<juce::Drawable>, 4> ControlBarFaces(const char* file)
{
    std::array<std::unique_ptr<juce::Drawable>, 4> faces;
    // The order is a contract with the callers, which pick faces by index: 1 is hover, 2 pressed
    // and 3 disabled.
    const char* const states[] = {"", "Hover", "Pressed", "Disabled"};
    for (size_t i = 0; i < faces.size(); ++i)
        faces[i] = SImage::GetButtonFace(ControlBarFaceFile(file, states[i]), true);
    return faces;
}

// All buttons share one row: 7 pixels above and 31 of height end at 38, which leaves 6 of the
// bar's 44 pixels below.
constexpr int kControlBarButtonY = 7;
constexpr int kControlBarButtonHeight = 31;

// Builds a button with its faces, tooltip and listener. The caller owns the result and still has
// to add it to the bar and give it bounds.
std::unique_ptr<juce::DrawableButton> MakeControlBarButton(const ControlBarButtonSpec& spec, bool toggle,
                                                          juce::Button::Listener* listener)
{
    auto button = std::make_unique<juce::DrawableButton>(spec.name, juce::DrawableButton::ImageFitted);
    button->setTooltip(spec.tooltip);
    const auto f = ControlBarFaces(spec.image);
    if (toggle)
    {
        // The pressed face for every on state; a click toggles.
        SImage::SetButtonImages(*button, f[0].get(), f[1].get(), f[2].get(), f[3].get(), f[2].get(), f[2].get(),
                                f[2].get(), f[2].get());
        button->setClickingTogglesState(true);
    }
    else
        SImage::SetButtonImages(*button, f[0].get(), f[1].get(), f[2].get(), f[3].get());
    button->setEdgeIndent(0);
    // The buttons refuse keyboard focus, by click too, so using one does not take Space and the
    // arrow keys away from the component that has them.
    button->setWantsKeyboardFocus(false);
    button->setMouseClickGrabsKeyboardFocus(false);
    button->addListener(listener);
    return button;
}

// Without dontSendNotification JUCE would report the change as a click, and buttonClicked would
// then act on a state that was only being displayed.
void SetControlBarToggle(juce::DrawableButton& button, bool on)
{
    button.setToggleState(on, juce::dontSendNotification);
}
} // namespace

// Builds all children first, then shows the layout's state once by hand, and registers as the
// layout's listener last, so no change can arrive before the toggles exist.
SControlBar::SControlBar(SStretchableLayoutManager2* layout, int item, SPanelLayout& panels, SControlBarHost& host)
    : SStretchableLayoutResizerBar2(layout, item, false), m_Panels(panels), m_Host(host)
{
    setName("Control Bar");
    setWantsKeyboardFocus(true);
    // The bar listens to its own keys, which brings them to the two-argument keyPressed below.
    addKeyListener(this);

    for (int i = 0; i < SControlBarTools::kNumToolButtons; ++i)
    {
        // The table is indexed by the enum's value, so a new tool needs its row at the same
        // position in kControlBarTools.
        const ControlBarButtonSpec& spec = kControlBarTools[i];
        m_ToolButtons[static_cast<size_t>(i)] =
            MakeControlBarButton(spec, i == SControlBarTools::kTimingControl, this);
        m_ToolButtons[static_cast<size_t>(i)]->setBounds(spec.x, kControlBarButtonY, spec.width,
                                                         kControlBarButtonHeight);
        addAndMakeVisible(*m_ToolButtons[static_cast<size_t>(i)]);
    }

    // The position is given as 0 because PlaceButtons centres the transport buttons on every
    // resize.
    m_pRewind = MakeControlBarButton({"Rewind", "Rewind", "rewind.svg", 0, 30}, false, this);
    m_pFastForward = MakeControlBarButton({"Fast Forward", "Fast Forward", "fastforward.svg", 0, 30}, false, this);
    // Built by hand because its on state shows a second picture, pause, whereas
    // MakeControlBarButton reuses the pressed face of the same picture.
    m_pPlay = std::make_unique<juce::DrawableButton>("Play", juce::DrawableButton::ImageFitted);
    m_pPlay->setTooltip("Play/Pause");
    {
        const auto play = ControlBarFaces("play.svg");
        const auto pause = ControlBarFaces("pause.svg");
        SImage::SetButtonImages(*m_pPlay, play[0].get(), play[1].get(), play[2].get(), play[3].get(), pause[0].get(),
                                pause[1].get(), pause[2].get(), pause[3].get());
    }
    m_pPlay->setClickingTogglesState(true);
    m_pPlay->setEdgeIndent(0);
    m_pPlay->setWantsKeyboardFocus(false);
    m_pPlay->setMouseClickGrabsKeyboardFocus(false);
    m_pPlay->addListener(this);
    for (juce::DrawableButton* b : {m_pRewind.get(), m_pPlay.get(), m_pFastForward.get()})
    {
        addAndMakeVisible(*b);
        // Disabled until UpdateTransport hears from a focused player that its transport is
        // enabled.
        b->setEnabled(false);
    }
    addAndMakeVisible(m_TimeDisplay);
    // A double click on the clock asks the current document for a time to go to.
    m_TimeDisplay.SetGoToAction([this] { m_Host.GoToTimeInFrontDocument(); });

    // A toggle for each row of the panel table that has one, in the table's order, then the pop-out's.
    for (const SPanelRow& row : SPanelTable::Rows())
        if (row.toggle.Exists())
            m_Toggles.push_back(MakeToggle(row.Panel(), row.toggle));
    // Added unconditionally and last, so m_Toggles is never empty and its back is the pop-out's,
    // which GetPanelButton relies on.
    m_Toggles.push_back(MakeToggle(kPopOut, kControlBarPopOut));
    UpdateToolButtons();
    ShowPanelState(m_Panels.GetState());
    m_Panels.AddListener(this);
}

SControlBar::~SControlBar()
{
    // The layout is only referenced and can outlive the bar, so it must not keep a pointer to it.
    m_Panels.RemoveListener(this);
    removeKeyListener(this);
}

// Makes both buttons of a panel as children of the bar, the wide one hidden. ShowPanelState later
// decides which of the two is visible.
SControlBar::Toggle SControlBar::MakeToggle(EPanel_ID panel, const SPanelToggle& toggle)
{
    Toggle made;
    made.panel = panel;
    for (const bool wide : {false, true})
    {
        const SPanelToggleFace& face = wide ? toggle.wide : toggle.narrow;
        auto button = MakeControlBarButton({face.name, toggle.tooltip, face.face, face.fromRight, face.width}, true, this);
        if (wide)
            addChildComponent(*button);
        else
            addAndMakeVisible(*button);
        (wide ? made.wide : made.narrow) = std::move(button);
    }
    // Kept because PlaceButtons needs the distances from the right edge each time the width
    // changes.
    made.spec = toggle;
    return made;
}

// A panel without a toggle asserts in debug builds and otherwise yields the pop-out's button, so
// ask HasPanelButton first when the panel may have none.
juce::DrawableButton& SControlBar::GetPanelButton(EPanel_ID panel, bool wide)
{
    for (Toggle& toggle : m_Toggles)
        if (toggle.panel == panel)
            return wide ? *toggle.wide : *toggle.narrow;
    jassertfalse;
    return wide ? *m_Toggles.back().wide : *m_Toggles.back().narrow;
}

bool SControlBar::HasPanelButton(EPanel_ID panel) const
{
    return std::any_of(m_Toggles.begin(), m_Toggles.end(), [panel](const Toggle& t) { return t.panel == panel; });
}

void SControlBar::OnPeriodicalAction()
{
    UpdateToolButtons();
}

// ----- transport -----

void SControlBar::Play(bool fromStart)
{
    if (m_pFocusedTransport != nullptr)
        m_pFocusedTransport->OnPlay(fromStart);
}

void SControlBar::PlayToggle()
{
    // Passes false, the same value the play button and Space give when Shift is not held.
    if (m_pFocusedTransport != nullptr)
        m_pFocusedTransport->OnPlayPressed(false);
}

void SControlBar::Stop()
{
    if (m_pFocusedTransport != nullptr)
        m_pFocusedTransport->OnStop();
}

void SControlBar::Rewind()
{
    if (m_pFocusedTransport != nullptr)
        m_pFocusedTransport->OnRewindPressed();
}

void SControlBar::FastForward()
{
    if (m_pFocusedTransport != nullptr)
        m_pFocusedTransport->OnFastForwardPressed();
}

void SControlBar::VolumeChanged(float value)
{
    if (m_pFocusedTransport != nullptr)
        m_pFocusedTransport->OnVolumeChanged(value);
}

// The way back from VolumeChanged: that one carries the slider's value to the player, this one
// shows a value on the slider without sending it on.
void SControlBar::SetVolumeDisplay(float value)
{
    m_Host.ShowVolumeOnMeters(value);
}

void SControlBar::UpdateTransport()
{
    // These defaults are what the bar shows without a focused player: play face, buttons disabled,
    // clock at zero.
    bool playing = false;
    bool enabled = false;
    STime position(0.0);
    if (m_pFocusedTransport != nullptr)
        m_pFocusedTransport->GetPlaybackState(playing, enabled, position);
    for (juce::DrawableButton* b : {m_pRewind.get(), m_pPlay.get(), m_pFastForward.get()})
        b->setEnabled(enabled);
    SetControlBarToggle(*m_pPlay, playing);
    m_TimeDisplay.SetTime(position);
}

void SControlBar::UpdateVolumeSlider()
{
    // Full volume, 1.0, stands in when no player has the focus.
    SetVolumeDisplay(m_pFocusedTransport != nullptr ? m_pFocusedTransport->GetPlaybackVolume() : 1.0f);
}

void SControlBar::PlayerGone(const STransportInterface* player)
{
    // Only the focused player matters here; the departure of another leaves the bar as it is. The
    // pointer is cleared before UpdateTransport, which would otherwise call into the departing
    // player.
    if (player != nullptr && player == m_pFocusedTransport)
    {
        m_pFocusedTransport = nullptr;
        UpdateTransport();
    }
}

SJuceSoundEngine* SControlBar::GetCurrentSoundEngine()
{
    if (m_pFocusedTransport != nullptr)
        return m_pFocusedTransport->GetSoundEngine();
    return m_Host.GetSearchSoundEngine();
}

// ----- tool buttons -----

SControlBarTools& SControlBar::Tools()
{
    // The override wins while it is set, and the project's commands are then not looked up at all.
    if (m_pToolOverride != nullptr)
        return *m_pToolOverride;
    // Looked up again on each call, so the tools follow the current project without being told. No
    // project, or a command controller of another type, gives null, which disables every tool
    // button.
    m_CommandTools.SetCommands(m_pProject != nullptr
                                   ? dynamic_cast<SQVRCommandController*>(m_pProject->GetCommandController())
                                   : nullptr);
    return m_CommandTools;
}

void SControlBar::UpdateToolButtons()
{
    SControlBarTools& tools = Tools();
    for (int i = 0; i < SControlBarTools::kNumToolButtons; ++i)
        m_ToolButtons[static_cast<size_t>(i)]->setEnabled(tools.IsEnabled(SControlBarTools::EToolButton(i)));
    // A click flips the Timing Control button by itself; this puts it back to the state the
    // commands really report, at the latest on the next tick.
    SetControlBarToggle(*m_ToolButtons[SControlBarTools::kTimingControl], tools.IsTimingControlOn());
}

// ----- layout -----

void SControlBar::AllowWideLayoutPrefChanged(bool allow)
{
    m_Panels.SetWideAllowed(allow);
}

void SControlBar::resized()
{
    // The layout decides between narrow and wide from this width and the preference. PlaceButtons
    // positions both sets, so it need not know the outcome.
    m_Panels.SetWidth(getWidth(), SUserPrefs::Get()->GetAllowWideLayout());
    PlaceButtons();
}

void SControlBar::PlaceButtons()
{
    const int w = getWidth();
    // The centre group is laid out from the middle. At a width of 1000, half is 500: rewind covers
    // 397 to 427, play 427 to 455, fast forward 455 to 485, and the clock 500 to 627.
    const int half = w / 2;
    m_pRewind->setBounds(half - 103, kControlBarButtonY, 30, kControlBarButtonHeight);
    m_pPlay->setBounds(half - 73, kControlBarButtonY, 28, kControlBarButtonHeight);
    m_pFastForward->setBounds(half - 45, kControlBarButtonY, 30, kControlBarButtonHeight);
    m_TimeDisplay.setBounds(half, kControlBarButtonY, 127, kControlBarButtonHeight);
    for (Toggle& toggle : m_Toggles)
    {
        const SPanelToggleFace& narrow = toggle.spec.narrow;
        const SPanelToggleFace& wide = toggle.spec.wide;
        // Measured from the right edge: at a width of 1000 the pop-out's narrow button, 40 from
        // the right and 30 wide, covers 960 to 990, and its wide one, at 102, covers 898 to 928.
        toggle.narrow->setBounds(w - narrow.fromRight, kControlBarButtonY, narrow.width, kControlBarButtonHeight);
        toggle.wide->setBounds(w - wide.fromRight, kControlBarButtonY, wide.width, kControlBarButtonHeight);
    }
}

void SControlBar::paint(juce::Graphics& g)
{
    // A faint yellow tint marks the bar as draggable. Passing false leaves the children out, so
    // hovering over a button does not tint it.
    if (isMouseOver(false) || isMouseButtonDown(false))
        g.fillAll(juce::Colour::fromFloatRGBA(1.0f, 1.0f, 0.0f, 0.05f));
}

// ----- panel buttons -----

void SControlBar::PressPanelButton(EPanel_ID panel, bool on)
{
    // Touches just the button of the set now in use; its twin in the other set keeps its face
    // until ShowPanelState runs.
    SetControlBarToggle(GetPanelButton(panel, m_Panels.IsWide()), on);
}

void SControlBar::ShowPanelState(const SPanelLayout::State& state)
{
    for (Toggle& toggle : m_Toggles)
    {
        toggle.narrow->setVisible(!state.wide);
        toggle.wide->setVisible(state.wide);
        for (const bool wide : {false, true})
        {
            // A button shows its panel in the right slot (the video also in the middle one); the pop-out's, the pop-out.
            bool on = state.popOut;
            // The video is the one panel whose two buttons can differ: with the inspector in the
            // right slot and the middle slot open, its wide button is on and its narrow one off.
            if (toggle.panel == kPanelVideo)
                on = wide ? state.middle : state.right == kPanelVideo;
            else if (toggle.panel != kPopOut)
                on = state.right == toggle.panel;
            SetControlBarToggle(wide ? *toggle.wide : *toggle.narrow, on);
        }
    }
}

void SControlBar::PanelLayoutChanged(const SPanelLayout::State&, const SPanelLayout::State& now)
{
    // The earlier state is not needed, because every toggle is set afresh from the new one.
    ShowPanelState(now);
}

void SControlBar::buttonClicked(juce::Button* button)
{
    for (int i = 0; i < SControlBarTools::kNumToolButtons; ++i)
        if (button == m_ToolButtons[static_cast<size_t>(i)].get())
        {
            // JUCE flips a toggling button before it reports the click, so this is the state the
            // user asked for. Just Timing Control toggles; the other tools ignore the value.
            Tools().Click(SControlBarTools::EToolButton(i), button->getToggleState());
            return;
        }
    if (button == m_pRewind.get())
        Rewind();
    else if (button == m_pPlay.get())
    {
        // Shift is read at the moment of the click, to match what keyPressed does for Space.
        if (m_pFocusedTransport != nullptr)
            m_pFocusedTransport->OnPlayPressed(juce::ModifierKeys::getCurrentModifiers().isShiftDown());
    }
    else if (button == m_pFastForward.get())
        FastForward();
    else
        for (const Toggle& toggle : m_Toggles)
            if (button == toggle.narrow.get() || button == toggle.wide.get())
            {
                // A click the layout refuses (the video's while a show or hide waits) is
                // dropped: the toggles show the state reached either way. The pop-out's
                // toggles the layout's kPanelNone.
                m_Panels.Toggle(toggle.panel);
                ShowPanelState(m_Panels.GetState());
                return;
            }
}

bool SControlBar::keyPressed(const juce::KeyPress& key, juce::Component*)
{
    // Only key codes are compared, so the arrows work with any modifier held. A handled key
    // returns true even when no player has the focus, which stops it from going on to other
    // components.
    if (key.getKeyCode() == juce::KeyPress::spaceKey)
    {
        if (m_pFocusedTransport != nullptr)
            m_pFocusedTransport->OnPlayPressed(key.getModifiers().isShiftDown());
        return true;
    }
    if (key.getKeyCode() == juce::KeyPress::leftKey)
    {
        Rewind();
        return true;
    }
    if (key.getKeyCode() == juce::KeyPress::rightKey)
    {
        FastForward();
        return true;
    }
    return false;
}

// ----- messages -----

bool SControlBar::OnPlayerFocused(STransportInterface* player)
{
    // A repeated message for the same player changes nothing and skips the refresh.
    if (player == m_pFocusedTransport)
        return true;
    // May be null, which releases the focus. The player is not owned, so PlayerGone must be called
    // before it is destroyed.
    m_pFocusedTransport = player;
    UpdateTransport();
    UpdateVolumeSlider();
    return true;
}

bool SControlBar::OnPlayStateChanged()
{
    UpdateTransport();
    return true;
}

bool SControlBar::OnPlayheadLocate(SProjectController*, const STime*)
{
    // Several tools act at the playhead, so moving it can change which of them are available.
    UpdateToolButtons();
    return true;
}

bool SControlBar::OnPlayheadPosChanged(SProjectController*, const STime* position)
{
    // Without a position the clock keeps the time it shows.
    if (position != nullptr)
        m_TimeDisplay.SetTime(*position);
    return true;
}

bool SControlBar::OnFramerateChanged()
{
    m_TimeDisplay.FrameRateChanged();
    return true;
}

bool SControlBar::OnSequencePlaybackAction(SProjectController*, eSequencePlaybackAction, const STime*)
{
    return true;
}

bool SControlBar::OnDocumentChanged(SProjectController* controller, const SBitFlags&)
{
    // Changes in documents other than the current one do not affect the tools. The null check
    // keeps a null controller from matching an absent project.
    if (controller != nullptr && controller == m_pProject)
        UpdateToolButtons();
    return true;
}

bool SControlBar::OnDocumentSwitchCurrent(SProjectController* controller)
{
    // A controller of another type casts to null and counts as no project, so the tools are
    // disabled unless an override is set.
    m_pProject = dynamic_cast<SQVRProjectController*>(controller);
    UpdateToolButtons();
    UpdateVolumeSlider();
    return true;
}

bool SControlBar::OnDocumentOpened(SProjectController*)
{
    return true;
}

bool SControlBar::OnDocumentClosed(SProjectController* controller)
{
    if (controller != nullptr && controller == m_pProject)
    {
        // Cleared before the update, since UpdateToolButtons reaches the project's command
        // controller through Tools and must not use the closing one.
        m_pProject = nullptr;
        UpdateToolButtons();
    }
    return true;
}
