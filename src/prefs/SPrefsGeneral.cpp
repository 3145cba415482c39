/*
 * Shows the settings for start-up, video import, search length, frame rate and playback device,
 * and stores changes as they are made. PanelDisplayed loads the controls from the preferences and
 * fetches the current sound engine from the host; the device methods reach the device manager
 * through that engine and cope with its absence. Values are loaded into check boxes and lists
 * without notification, so that loading does not count as a user's choice. A device's id in the
 * list is its position plus one, while the preference holds the position itself. A new device is
 * opened first and stored only if that succeeds.
 */
#include "prefs/SPrefsGeneral.h"

#include <vector>

#include "app/shell/start/STunewrightCore.h"
#include "engine/device/CDevice.h"
#include "engine/device/CDeviceManager.h"
#include "engine/mixer/CMixer.h"
#include "foundation/messaging/SBroadcast.h"
#include "foundation/prefs/SUserPrefs.h"
#include "foundation/time/STime.h"
#include "library/manager/SLibraryMgr.h"
#include "media/bridge/SJuceSoundEngine.h"
#include "prefs/SGeneralPrefsHost.h"
#include "prefs/SPrefsPageParts.h"
#include "ui/dialogs/SMessageDialog.h"

namespace
{
// One entry of the frame rate list: the id of the menu item, its text, and the code by which the
// preferences and the core know the rate.
struct GeneralFrameRate
{
    int id;
    const char* text;
    long code;
};

// Codes 31 and 61 are whole 30 and 60 frames a second; 30 and 60 are 29.97 and 59.94.
constexpr GeneralFrameRate kGeneralFrameRates[SPrefsGeneral::kNumFrameRates] = {
    {1, "60 fps (HD)", 61},     {2, "59.94 fps (HD)", 60},  {3, "50 fps (HD)", 50}, {4, "30 fps", 31},
    {5, "29.97 fps (NTSC)", 30}, {6, "25 fps (PAL)", 25},   {7, "24 fps", 24},      {8, "23.98 fps (Film)", 23},
    {9, "20 fps", 20},          {10, "15 fps", 15},         {11, "12 fps", 12},     {12, "10 fps", 10},
};

const char* const kGeneralNoDevices = "No devices detected";

CDeviceManager* DeviceManagerOf(SJuceSoundEngine* engine)
{
    // The manager belongs to the engine's mixer, so the pointer is good only as long as the
    // engine. Passing null through lets callers make one test for both.
    return engine == nullptr ? nullptr : &engine->GetMixer().deviceManager();
}
} // namespace

int SPrefsGeneral::FramerateToMenuIndex(long code)
{
    for (const GeneralFrameRate& rate : kGeneralFrameRates)
        if (rate.code == code)
            return rate.id;
    // A code that is not in the table is shown as id 4, "30 fps".
    return 4;
}

long SPrefsGeneral::MenuIndexToFramerate(int id)
{
    for (const GeneralFrameRate& rate : kGeneralFrameRates)
        if (rate.id == id)
            return rate.code;
    // An id that is not in the table, such as 0 for no selection, gives code 30, which is 29.97
    // fps. The two fallbacks are not each other's inverse: an unknown code maps to id 4, and id 4
    // maps back to 31.
    return 30;
}

SPrefsGeneral::SPrefsGeneral(SGeneralPrefsHost* host) : m_pHost(host)
{
    using namespace prefs_parts;
    setSize(575, 540);
    PlaceLabel(*this, m_StartupHeading, {20, 20, 200, 16}, "Startup Options");
    PlaceLabel(*this, m_StartupBody, {30, 45, 300, 12}, "Configure the application when it is started.", 12.0f);
    PlaceCheckBox(*this, m_ShowTimeline, {30, 65, 16, 16}, this);
    PlaceLabel(*this, m_ShowTimelineLabel, {46, 65, 300, 16}, "Show Timeline With New Document");
    PlaceCheckBox(*this, m_WideLayout, {30, 90, 16, 16}, this);
    PlaceLabel(*this, m_WideLayoutLabel, {46, 90, 200, 16}, "Allow Wide Layout");
    PlaceLabel(*this, m_WideNote, {46, 106, 500, 30}, {}, 12.0f);
    PlaceLabel(*this, m_OptionsHeading, {20, 150, 100, 16}, "Options");
    PlaceLabel(*this, m_VideoBody, {30, 175, 300, 12}, "Settings for importing audio from video", 12.0f);
    PlaceLabel(*this, m_ImportAudioLabel, {46, 195, 400, 16}, "Automatically import audio from video");
    // This box and the next get no listener, as their onClick functions below store them;
    // buttonClicked does not know them.
    PlaceCheckBox(*this, m_ImportAudio, {30, 195, 16, 16}, nullptr);
    // Wider than the page's other labels: in this font the whole text needs about 465 pixels.
    PlaceLabel(*this, m_SaveLocationLabel, {46, 220, 500, 16},
               "Save imported audio to '<Documents>/Tunewright/Cuesmith Pro' folder");
    PlaceCheckBox(*this, m_SaveLocation, {30, 220, 16, 16}, nullptr);
    PlaceLabel(*this, m_LengthBody, {30, 250, 300, 12}, "The default length used in Search.", 12.0f);
    PlaceLabel(*this, m_LengthLabel, {30, 270, 200, 16}, "Default Length");
    m_DefaultLength.setBounds(140, 268, 80, 20);
    addAndMakeVisible(m_DefaultLength);
    PlaceLabel(*this, m_FrameRateBody, {30, 300, 500, 12},
               "Choose a preferred frame rate for timings throughout the application.", 12.0f);
    PlaceLabel(*this, m_FrameRateLabel, {30, 320, 250, 16}, "Display Frame Rate");
    m_FrameRate.setBounds(160, 318, 150, 25);
    m_FrameRate.addListener(this);
    addAndMakeVisible(m_FrameRate);
    PlaceLabel(*this, m_DeviceBody, {30, 350, 300, 12}, "Configure the playback device.", 12.0f);
    PlaceLabel(*this, m_DeviceLabel, {30, 370, 110, 16}, "Playback device");
    m_Device.setBounds(140, 368, 400, 25);
    m_Device.setTextWhenNoChoicesAvailable(kGeneralNoDevices);
    m_Device.addListener(this);
    addAndMakeVisible(m_Device);
    PlaceLabel(*this, m_UsingLabel, {90, 395, 50, 16}, "using");
    m_Buffer.setBounds(140, 393, 70, 25);
    m_Buffer.setTextWhenNoChoicesAvailable(kGeneralNoDevices);
    m_Buffer.addListener(this);
    addAndMakeVisible(m_Buffer);
    PlaceLabel(*this, m_SamplesLabel, {210, 395, 150, 16}, "samples per buffer");
    PlaceLabel(*this, m_DisabledLabel, {30, 420, 200, 16}, "Disabled playback devices");
    PlaceButton(*this, m_ShowDisabled, {210, 418, 100, 25}, "Show", this);

    // The two video boxes have no user preference of their own: they show and set the "don't show"
    // flags of two message boxes. A flag set elsewhere is therefore seen here when it is read.
    m_ImportAudio.setToggleState(SMessageDialogBase::IsDontShowSet(SMessageDialogBase::kTellVideoAudioImport),
                                 juce::dontSendNotification);
    m_SaveLocation.setToggleState(SMessageDialogBase::IsDontShowSet(SMessageDialogBase::kTellVideoAudioLocation),
                                  juce::dontSendNotification);
    // Capturing this is sound because the button is a member and goes together with the page.
    m_ImportAudio.onClick = [this] {
        SMessageDialogBase::SetDontShow(SMessageDialogBase::kTellVideoAudioImport, m_ImportAudio.getToggleState());
    };
    m_SaveLocation.onClick = [this] {
        SMessageDialogBase::SetDontShow(SMessageDialogBase::kTellVideoAudioLocation, m_SaveLocation.getToggleState());
    };
    // The starting value is set before the listener is attached; otherwise a report of it could
    // store 30 seconds over the user's own length.
    m_DefaultLength.SetTime(STime(30.0));
    m_DefaultLength.SetListener(this);
    for (const GeneralFrameRate& rate : kGeneralFrameRates)
        m_FrameRate.addItem(rate.text, rate.id);
    // Id 4, "30 fps", is only a starting value; PanelDisplayed replaces it with the stored rate.
    m_FrameRate.setSelectedId(4, juce::dontSendNotification);
}

SPrefsGeneral::~SPrefsGeneral() = default;

void SPrefsGeneral::paint(juce::Graphics& g)
{
    prefs_parts::PaintLines(g, {{130, 555, 35}, {80, 555, 165}});
}

void SPrefsGeneral::PanelDisplayed()
{
    SUserPrefs* prefs = SUserPrefs::Get();
    SGeneralPrefsHost* bar = m_pHost;
    // Fetched on each display, since the host may have another engine by then. Without a host the
    // pointer keeps its former value.
    if (bar != nullptr)
        m_pSoundEngine = bar->GetCurrentSoundEngine();
    m_ShowTimeline.setToggleState(prefs->GetShowTimelineWithNewDoc(), juce::dontSendNotification);
    m_ShowTimeline.setEnabled(true);
    // Without a host the note below gives 0 for both widths.
    const int minimum = bar != nullptr ? bar->GetWideLayoutMinimum() : 0;
    const int width = bar != nullptr ? bar->GetCurrentWidth() : 0;
    m_WideLayout.setToggleState(prefs->GetAllowWideLayout(), juce::dontSendNotification);
    m_WideNote.setText("Wide layout displays separate video panel and requires window to be at least " +
                           juce::String(minimum) + " pixels wide. Current width is " + juce::String(width) + ".",
                       juce::dontSendNotification);

    STime length(prefs->GetQFDefaultLength());
    // A stored length below the minimum is corrected in the preferences too, so that the field and
    // the stored value agree from the start.
    if (length < STime(kMinLength))
    {
        length = STime(kMinLength);
        prefs->SetQFDefaultLength(kMinLength);
    }
    m_DefaultLength.SetTime(length);
    // With a notification this would run OnFramerateChanged and set the application's rate merely
    // because the page was opened.
    m_FrameRate.setSelectedId(FramerateToMenuIndex(prefs->GetFrameRate()), juce::dontSendNotification);
    PopulateSoundDevices();
    m_ImportAudio.setToggleState(SMessageDialogBase::IsDontShowSet(SMessageDialogBase::kTellVideoAudioImport),
                                 juce::dontSendNotification);
}

void SPrefsGeneral::buttonClicked(juce::Button* button)
{
    if (button == &m_ShowTimeline)
        OnShowTimelineClicked();
    else if (button == &m_WideLayout)
        OnWideLayoutClicked();
    else if (button == &m_ShowDisabled)
        OnClearBlacklistedDriversClicked();
}

void SPrefsGeneral::comboBoxChanged(juce::ComboBox* box)
{
    if (box == &m_FrameRate)
        OnFramerateChanged();
    else if (box == &m_Device)
        OnDeviceChanged();
    else if (box == &m_Buffer)
        OnBufferSamplesChanged();
}

void SPrefsGeneral::TimeChanged(STimeEdit* field, const STime&, bool)
{
    // The reported time is not used; OnDefaultLengthChanged reads the field again, because it may
    // also have to correct it.
    if (field == &m_DefaultLength)
        OnDefaultLengthChanged();
}

void SPrefsGeneral::OnShowTimelineClicked()
{
    SUserPrefs* prefs = SUserPrefs::Get();
    // The preference is written only if the box really differs from it.
    if (m_ShowTimeline.getToggleState() != prefs->GetShowTimelineWithNewDoc())
        prefs->SetShowTimelineWithNewDoc(m_ShowTimeline.getToggleState());
}

void SPrefsGeneral::OnWideLayoutClicked()
{
    const bool allowed = m_WideLayout.getToggleState();
    // Stored before the host is told, so a host that looks at the preference while handling the
    // call finds the new value.
    SUserPrefs::Get()->SetAllowWideLayout(allowed);
    if (m_pHost != nullptr)
        m_pHost->AllowWideLayoutPrefChanged(allowed);
}

void SPrefsGeneral::OnFramerateChanged()
{
    // The list gives an id, not a rate: "59.94 fps (HD)" has id 2 and is passed on as code 60.
    STunewrightCore::Get()->SetAppFrameRate(MenuIndexToFramerate(m_FrameRate.getSelectedId()));
}

void SPrefsGeneral::OnDefaultLengthChanged()
{
    STime length = m_DefaultLength.GetTime();
    // A length that is too short is raised in the field as well, so the user sees the value that
    // is stored.
    if (length < STime(kMinLength))
    {
        length = STime(kMinLength);
        m_DefaultLength.SetTime(length);
    }
    SUserPrefs::Get()->SetQFDefaultLength(length.GetSeconds());
}

bool SPrefsGeneral::SelectDevice(const CDevice* device)
{
    CDeviceManager* manager = DeviceManagerOf(m_pSoundEngine);
    if (manager == nullptr || device == nullptr)
        return false;
    const auto& devices = manager->devices();
    // Devices are compared by address, so two with the same name are not confused. Ids start at 1
    // because a combo box uses 0 for no selection: the device at position 0 has id 1. When nothing
    // matches, the list stays as it is and the caller gets false.
    for (size_t i = 0; i < devices.size(); ++i)
        if (devices[i].get() == device)
        {
            m_Device.setSelectedId(static_cast<int>(i) + 1, juce::dontSendNotification);
            return true;
        }
    return false;
}

void SPrefsGeneral::PopulateSoundDevices()
{
    CDeviceManager* manager = DeviceManagerOf(m_pSoundEngine);
    // Without an engine there is nothing to list, so the device controls are left as they stand.
    if (manager == nullptr)
        return;
    m_Device.clear(juce::dontSendNotification);
    const auto& devices = manager->devices();
    // The ids follow the manager's order, which OnDeviceChanged relies on when it turns an id back
    // into a position.
    for (size_t i = 0; i < devices.size(); ++i)
        m_Device.addItem(devices[i]->name() + (IsASIO(*devices[i]) ? " (ASIO)" : ""), static_cast<int>(i) + 1);
    CDevice* current = manager->currentDevice();
    // True also proves that current is not null, so it can be dereferenced on the next line.
    if (SelectDevice(current))
        PopulateDeviceOptions(*current);
    else
        EnableBufferSampleChooser(false);
}

void SPrefsGeneral::PopulateDeviceOptions(CDevice& device)
{
    m_Buffer.clear(juce::dontSendNotification);
    // Only these three sizes are offered, and each serves as its own item id. A device with 128,
    // 256 and 512 samples gets the entries 256 and 512.
    for (const int size : device.bufferSizes())
        if (size == 256 || size == 512 || size == 1024)
            m_Buffer.addItem(juce::String(size), size);
    // A device may be running at a size that is not offered, such as 480; then no entry is
    // selected, and the device keeps its size.
    if (m_Buffer.indexOfItemId(device.currentBufferSize()) >= 0)
        m_Buffer.setSelectedId(device.currentBufferSize(), juce::dontSendNotification);
    // The size can be chosen for ASIO devices only; for others the list is filled but disabled.
    EnableBufferSampleChooser(IsASIO(device));
}

bool SPrefsGeneral::IsASIO(const CDevice& device)
{
    return device.type().equalsIgnoreCase("ASIO");
}

void SPrefsGeneral::EnableBufferSampleChooser(bool enabled)
{
    // The labels on both sides are switched along with the list, as the three read as one phrase:
    // "using", a size, "samples per buffer".
    m_UsingLabel.setEnabled(enabled);
    m_Buffer.setEnabled(enabled);
    m_SamplesLabel.setEnabled(enabled);
}

void SPrefsGeneral::OnDeviceChanged()
{
    // From id back to position: id 3 is position 2, and no selection gives -1.
    const int position = m_Device.getSelectedId() - 1;
    CDeviceManager* manager = DeviceManagerOf(m_pSoundEngine);
    // Without an engine, or with a position outside the list, there is no device to open, so the
    // position is stored and nothing else happens.
    if (manager == nullptr || position < 0 || position >= static_cast<int>(manager->devices().size()))
    {
        SUserPrefs::Get()->SetSoundDevice(position);
        return;
    }
    juce::MouseCursor::showWaitCursor();
    // Taken before the switch, because afterwards the manager may no longer name the device that
    // worked.
    CDevice* previous = manager->currentDevice();
    CDevice& device = *manager->devices()[static_cast<size_t>(position)];
    // The buffer list is made to fit the new device before it is opened; if the opening fails, the
    // list is filled again for the previous one.
    PopulateDeviceOptions(device);
    int err = 0;
    juce::String message;
    // The preference is written and the sound engine told to start anew only once the device is
    // open, so a failed choice does not get that far.
    if (manager->setCurrentDevice(&device, err, message))
    {
        SUserPrefs::Get()->SetSoundDevice(position);
        SBroadcast::Get()->BroadcastGlobal(kMsgReinitSoundEngine, nullptr, nullptr);
        juce::MouseCursor::hideWaitCursor();
        return;
    }
    // A device that does not open is not kept: the one that worked is opened again, and the
    // list and the preference stay on it.
    if (previous != nullptr && previous != &device)
    {
        // Kept apart from err and message, so that the box at the end reports why the chosen
        // device failed and not how the return to the old one went.
        int againErr = 0;
        juce::String againMessage;
        if (manager->setCurrentDevice(previous, againErr, againMessage))
        {
            // Selecting without notification keeps this return from running OnDeviceChanged again.
            SelectDevice(previous);
            PopulateDeviceOptions(*previous);
            // The preference is a position, so the previous device has to be found in the list
            // once more.
            const auto& devices = manager->devices();
            for (size_t i = 0; i < devices.size(); ++i)
                if (devices[i].get() == previous)
                    SUserPrefs::Get()->SetSoundDevice(static_cast<long>(i));
        }
    }
    // The normal cursor is back before the message waits for an answer.
    juce::MouseCursor::hideWaitCursor();
    // The page's own English texts, not string keys.
    const juce::String text = "Error " + juce::String(err) + " setting audio device. " + message;
    SMessageDialog::Get()->ShowMessage(text, "OK", {});
}

void SPrefsGeneral::OnBufferSamplesChanged()
{
    // The item ids are the sizes themselves, so the id is the number of samples. It is stored even
    // without an engine, and passed to the device only when there is a current one.
    const int size = m_Buffer.getSelectedId();
    SUserPrefs::Get()->SetSoundBufferSize(size);
    if (CDeviceManager* manager = DeviceManagerOf(m_pSoundEngine))
        if (CDevice* device = manager->currentDevice())
            device->setBufferSize(size);
}

void SPrefsGeneral::OnClearBlacklistedDriversClicked()
{
    std::vector<SString> names;
    SLibraryMgr::Get()->QueryBlacklistDrivers(names);
    // With nothing disabled the user gets a plain notice, and the question with an empty list is
    // not asked.
    if (names.empty())
    {
        const juce::String none = "No playback devices have been disabled.";
        SMessageDialog::Get()->ShowMessage(none, "OK", {});
        return;
    }
    juce::String text = "Cuesmith Pro will attempt to load the following playback devices during startup:\n\n";
    for (const SString& name : names)
        text << name.GetJuceString() << "\n";
    // The drivers are released all together and only if the message is answered with OK; Cancel
    // leaves the whole list disabled. Nothing is loaded here, as the text promises an attempt at
    // start-up.
    if (SMessageDialog::Get()->ShowMessage(text, "OK", "Cancel"))
        SLibraryMgr::Get()->RemoveAllBlacklistDrivers();
}
