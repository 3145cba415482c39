#include "mainwindow/controlbar/SControlBar.h"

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
/** The id of the first of a picture's four faces, looked up by its file name. */
UI_ImageEnum ControlBarImageId(const char* fileName)
{
    for (int id = 0; id < kImageCount; ++id)
        if (SImage::GetImageName(UI_ImageEnum(id)) == fileName)
            return UI_ImageEnum(id);
    return kImageNone;
}

struct ControlBarButtonSpec
{
    const char* name;
    const char* tooltip;
    const char* image;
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

// The panel toggles, x counted back from the bar's right edge, in the order of EPanelButton.
constexpr ControlBarButtonSpec kControlBarNarrowPanels[] = {
    {"Inspector", "Show/Hide Inspector Window", "inspector.svg", 132, 30},
    {"Markers", "Show/Hide Markers Window", "markerWindow.svg", 102, 28},
    {"Video", "Show/Hide Video Window", "videoWindow.svg", 74, 30},
    {"Video Popout", "Break Out/Close Video Window", "VideoPopoutNarrow.svg", 40, 30},
};
constexpr ControlBarButtonSpec kControlBarWidePanels[] = {
    {"Inspector Wide", "Show/Hide Inspector Window", "inspector.svg", 63, 30},
    {"Markers Wide", "Show/Hide Markers Window", "MarkerBtnWide.svg", 33, 29},
    {"Video Wide", "Show/Hide Video Window", "VideoBtnWide.svg", 132, 30},
    {"Video Popout Wide", "Break Out/Close Video Window", "VideoPopoutWide.svg", 102, 30},
};

constexpr int kControlBarButtonY = 7;
constexpr int kControlBarButtonHeight = 31;

std::unique_ptr<juce::DrawableButton> MakeControlBarButton(const ControlBarButtonSpec& spec, bool toggle,
                                                          juce::Button::Listener* listener)
{
    auto button = std::make_unique<juce::DrawableButton>(spec.name, juce::DrawableButton::ImageFitted);
    button->setTooltip(spec.tooltip);
    const UI_ImageEnum id = ControlBarImageId(spec.image);
    if (toggle)
        SImage::SetupSVGToggleButton(id, *button);
    else
        SImage::SetupSVGButton(id, *button);
    button->setWantsKeyboardFocus(false);
    button->setMouseClickGrabsKeyboardFocus(false);
    button->addListener(listener);
    return button;
}

void SetControlBarToggle(juce::DrawableButton& button, bool on)
{
    button.setToggleState(on, juce::dontSendNotification);
}
} // namespace

SControlBar::SControlBar(SStretchableLayoutManager2* layout, int item, SPanelLayout& panels, SControlBarHost& host)
    : SStretchableLayoutResizerBar2(layout, item, false), m_Panels(panels), m_Host(host)
{
    setName("Control Bar");
    setWantsKeyboardFocus(true);
    addKeyListener(this);

    for (int i = 0; i < SControlBarTools::kNumToolButtons; ++i)
    {
        const ControlBarButtonSpec& spec = kControlBarTools[i];
        m_ToolButtons[static_cast<size_t>(i)] =
            MakeControlBarButton(spec, i == SControlBarTools::kTimingControl, this);
        m_ToolButtons[static_cast<size_t>(i)]->setBounds(spec.x, kControlBarButtonY, spec.width,
                                                         kControlBarButtonHeight);
        addAndMakeVisible(*m_ToolButtons[static_cast<size_t>(i)]);
    }

    m_pRewind = MakeControlBarButton({"Rewind", "Rewind", "rewind.svg", 0, 30}, false, this);
    m_pFastForward = MakeControlBarButton({"Fast Forward", "Fast Forward", "fastforward.svg", 0, 30}, false, this);
    m_pPlay = std::make_unique<juce::DrawableButton>("Play", juce::DrawableButton::ImageFitted);
    m_pPlay->setTooltip("Play/Pause");
    {
        const UI_ImageEnum play = ControlBarImageId("play.svg");
        const UI_ImageEnum pause = ControlBarImageId("pause.svg");
        const auto face = [](UI_ImageEnum id, int offset) {
            return SImage::GetButtonFace(UI_ImageEnum(id + offset), true);
        };
        auto n = face(play, 0), o = face(play, 1), d = face(play, 2), x = face(play, 3);
        auto pn = face(pause, 0), po = face(pause, 1), pd = face(pause, 2), px = face(pause, 3);
        SImage::SetButtonImages(*m_pPlay, n.get(), o.get(), d.get(), x.get(), pn.get(), po.get(), pd.get(), px.get());
    }
    m_pPlay->setClickingTogglesState(true);
    m_pPlay->setEdgeIndent(0);
    m_pPlay->setWantsKeyboardFocus(false);
    m_pPlay->setMouseClickGrabsKeyboardFocus(false);
    m_pPlay->addListener(this);
    for (juce::DrawableButton* b : {m_pRewind.get(), m_pPlay.get(), m_pFastForward.get()})
    {
        addAndMakeVisible(*b);
        b->setEnabled(false);
    }
    addAndMakeVisible(m_TimeDisplay);
    // A double click on the clock asks the current document for a time to go to.
    m_TimeDisplay.SetGoToAction([this] { m_Host.GoToTimeInFrontDocument(); });

    for (size_t i = 0; i < 4; ++i)
    {
        m_NarrowButtons[i] = MakeControlBarButton(kControlBarNarrowPanels[i], true, this);
        addAndMakeVisible(*m_NarrowButtons[i]);
        m_WideButtons[i] = MakeControlBarButton(kControlBarWidePanels[i], true, this);
        addChildComponent(*m_WideButtons[i]);
    }
    UpdateToolButtons();
    ShowPanelState(m_Panels.GetState());
    m_Panels.AddListener(this);
}

SControlBar::~SControlBar()
{
    m_Panels.RemoveListener(this);
    removeKeyListener(this);
}

juce::DrawableButton& SControlBar::GetPanelButton(EPanelButton button, bool wide)
{
    return wide ? *m_WideButtons[static_cast<size_t>(button)] : *m_NarrowButtons[static_cast<size_t>(button)];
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

void SControlBar::SetVolumeDisplay(float value)
{
    m_Host.ShowVolumeOnMeters(value);
}

void SControlBar::UpdateTransport()
{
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
    SetVolumeDisplay(m_pFocusedTransport != nullptr ? m_pFocusedTransport->GetPlaybackVolume() : 1.0f);
}

void SControlBar::PlayerGone(const STransportInterface* player)
{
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
    if (m_pToolOverride != nullptr)
        return *m_pToolOverride;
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
    SetControlBarToggle(*m_ToolButtons[SControlBarTools::kTimingControl], tools.IsTimingControlOn());
}

// ----- layout -----

void SControlBar::AllowWideLayoutPrefChanged(bool allow)
{
    m_Panels.SetWideAllowed(allow);
}

void SControlBar::resized()
{
    m_Panels.SetWidth(getWidth(), SUserPrefs::Get()->GetAllowWideLayout());
    PlaceButtons();
}

void SControlBar::PlaceButtons()
{
    const int w = getWidth();
    const int half = w / 2;
    m_pRewind->setBounds(half - 103, kControlBarButtonY, 30, kControlBarButtonHeight);
    m_pPlay->setBounds(half - 73, kControlBarButtonY, 28, kControlBarButtonHeight);
    m_pFastForward->setBounds(half - 45, kControlBarButtonY, 30, kControlBarButtonHeight);
    m_TimeDisplay.setBounds(half, kControlBarButtonY, 127, kControlBarButtonHeight);
    for (size_t i = 0; i < 4; ++i)
    {
        const ControlBarButtonSpec& narrow = kControlBarNarrowPanels[i];
        m_NarrowButtons[i]->setBounds(w - narrow.x, kControlBarButtonY, narrow.width, kControlBarButtonHeight);
        const ControlBarButtonSpec& wide = kControlBarWidePanels[i];
        m_WideButtons[i]->setBounds(w - wide.x, kControlBarButtonY, wide.width, kControlBarButtonHeight);
    }
}

void SControlBar::paint(juce::Graphics& g)
{
    if (isMouseOver(false) || isMouseButtonDown(false))
        g.fillAll(juce::Colour::fromFloatRGBA(1.0f, 1.0f, 0.0f, 0.05f));
}

// ----- panel buttons -----

void SControlBar::PressPanelButton(EPanelButton button, bool on)
{
    SetControlBarToggle(GetPanelButton(button, m_Panels.IsWide()), on);
}

void SControlBar::ShowPanelState(const SPanelLayout::State& state)
{
    for (size_t i = 0; i < 4; ++i)
    {
        m_NarrowButtons[i]->setVisible(!state.wide);
        m_WideButtons[i]->setVisible(state.wide);
    }
    for (const bool wide : {false, true})
        for (int i = 0; i < 4; ++i)
        {
            // A button toggles the panel the panel table gives it; the pop-out's toggles none.
            const EPanel_ID panel = SPanelTable::ForToggle(i);
            bool on = state.popOut;
            if (panel == kPanelVideo)
                on = wide ? state.middle : state.right == kPanelVideo;
            else if (panel != kPanelNone)
                on = state.right == panel;
            SetControlBarToggle(GetPanelButton(EPanelButton(i), wide), on);
        }
}

void SControlBar::PanelLayoutChanged(const SPanelLayout::State&, const SPanelLayout::State& now)
{
    ShowPanelState(now);
}

void SControlBar::buttonClicked(juce::Button* button)
{
    for (int i = 0; i < SControlBarTools::kNumToolButtons; ++i)
        if (button == m_ToolButtons[static_cast<size_t>(i)].get())
        {
            Tools().Click(SControlBarTools::EToolButton(i), button->getToggleState());
            return;
        }
    if (button == m_pRewind.get())
        Rewind();
    else if (button == m_pPlay.get())
    {
        if (m_pFocusedTransport != nullptr)
            m_pFocusedTransport->OnPlayPressed(juce::ModifierKeys::getCurrentModifiers().isShiftDown());
    }
    else if (button == m_pFastForward.get())
        FastForward();
    else
        for (size_t i = 0; i < 4; ++i)
            if (button == m_NarrowButtons[i].get() || button == m_WideButtons[i].get())
            {
                // A click the layout refuses (the video's while a show or hide waits) is
                // dropped: the toggles show the state reached either way.
                m_Panels.Toggle(SPanelTable::ForToggle(static_cast<int>(i)));
                ShowPanelState(m_Panels.GetState());
                return;
            }
}

bool SControlBar::keyPressed(const juce::KeyPress& key, juce::Component*)
{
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
    if (player == m_pFocusedTransport)
        return true;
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
    UpdateToolButtons();
    return true;
}

bool SControlBar::OnPlayheadPosChanged(SProjectController*, const STime* position)
{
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
    if (controller != nullptr && controller == m_pProject)
        UpdateToolButtons();
    return true;
}

bool SControlBar::OnDocumentSwitchCurrent(SProjectController* controller)
{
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
        m_pProject = nullptr;
        UpdateToolButtons();
    }
    return true;
}
