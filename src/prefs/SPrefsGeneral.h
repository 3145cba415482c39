#pragma once

#include "JuceHeader.h"
#include "prefs/SPrefsPanelBase.h"
#include "ui/controls/text/STimeEdit.h"

class CDevice;
class SGeneralPrefsHost;
class SJuceSoundEngine;

/**
    The "General" page of the preferences: start-up options, the two switches of a reference
    video's audio import, the search's default length, the display frame rate, the playback
    device with its buffer size and the list of playback devices set aside after they failed.
    Every change is written at once; nothing is written when the page hides.
*/
class SPrefsGeneral : public SPrefsPanelBase,
                      public juce::Button::Listener,
                      public STimeEdit::Listener,
                      public juce::ComboBox::Listener
{
public:
    /** The shortest default length, in seconds; the search uses the same. */
    static constexpr double kMinLength = 5.0;
    static constexpr int kNumFrameRates = 12;

    /** The menu id of a frame-rate code; 4 ("30 fps") for every code not in the menu. */
    static int FramerateToMenuIndex(long code);
    /** The code of a menu id; 30 for an id outside 1 to 12. */
    static long MenuIndexToFramerate(int id);

    /** The host (not owned, may be null) answers the layout's widths and the current sound engine. */
    explicit SPrefsGeneral(SGeneralPrefsHost* host = nullptr);
    ~SPrefsGeneral() override;

    void PanelDisplayed() override;
    void buttonClicked(juce::Button* button) override;
    void comboBoxChanged(juce::ComboBox* box) override;
    void TimeChanged(STimeEdit* field, const STime& time, bool returnPressed) override;
    void paint(juce::Graphics& g) override;

    juce::DrawableButton& GetShowTimelineBox() { return m_ShowTimeline; }
    juce::DrawableButton& GetWideLayoutBox() { return m_WideLayout; }
    juce::Label& GetWideLayoutNote() { return m_WideNote; }
    juce::DrawableButton& GetImportAudioBox() { return m_ImportAudio; }
    juce::DrawableButton& GetSaveLocationBox() { return m_SaveLocation; }
    STimeEdit& GetDefaultLengthField() { return m_DefaultLength; }
    juce::ComboBox& GetFrameRateMenu() { return m_FrameRate; }
    juce::ComboBox& GetDeviceMenu() { return m_Device; }
    juce::ComboBox& GetBufferMenu() { return m_Buffer; }
    juce::TextButton& GetShowDisabledButton() { return m_ShowDisabled; }

private:
    void OnShowTimelineClicked();
    void OnWideLayoutClicked();
    void OnFramerateChanged();
    void OnDefaultLengthChanged();
    void OnDeviceChanged();
    void OnBufferSamplesChanged();
    void OnClearBlacklistedDriversClicked();
    void PopulateSoundDevices();
    void PopulateDeviceOptions(CDevice& device);
    static bool IsASIO(const CDevice& device);
    void EnableBufferSampleChooser(bool enabled);
    /** Selects the device's item without a notification; false when it is not listed. */
    bool SelectDevice(const CDevice* device);

    SGeneralPrefsHost* m_pHost;
    SJuceSoundEngine* m_pSoundEngine = nullptr;

    juce::Label m_StartupHeading, m_StartupBody, m_ShowTimelineLabel, m_WideLayoutLabel, m_WideNote;
    juce::DrawableButton m_ShowTimeline{"Show Timeline", juce::DrawableButton::ImageFitted};
    juce::DrawableButton m_WideLayout{"Wide Layout", juce::DrawableButton::ImageFitted};
    juce::Label m_OptionsHeading, m_VideoBody, m_ImportAudioLabel, m_SaveLocationLabel;
    juce::DrawableButton m_ImportAudio{"Export Audio", juce::DrawableButton::ImageFitted};
    juce::DrawableButton m_SaveLocation{"Videoexport Location", juce::DrawableButton::ImageFitted};
    juce::Label m_LengthBody, m_LengthLabel;
    STimeEdit m_DefaultLength;
    juce::Label m_FrameRateBody, m_FrameRateLabel;
    juce::ComboBox m_FrameRate;
    juce::Label m_DeviceBody, m_DeviceLabel, m_UsingLabel, m_SamplesLabel, m_DisabledLabel;
    juce::ComboBox m_Device, m_Buffer;
    juce::TextButton m_ShowDisabled;
};
