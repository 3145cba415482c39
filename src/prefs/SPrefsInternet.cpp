/*
 * Builds the page's controls at fixed pixel positions and passes each click straight to the object
 * that holds the setting or does the work. The constructor sets up only looks and texts; the
 * stored state arrives with PanelDisplayed, which reads both switches and the last update time
 * from SUserPrefs. From then on buttonClicked writes a switch back as soon as it changes, or
 * starts the clearing of the cache or an update check. ShowLastUpdateTime serves both the display
 * of the page and the end of a check.
 */
#include "prefs/SPrefsInternet.h"

#include <unicode/datefmt.h>
#include <unicode/locid.h>
#include <unicode/unistr.h>

#include "foundation/prefs/SUserPrefs.h"
#include "foundation/time/SDateTime.h"
#include "library/manager/SLibraryMgr.h"
#include "store/update/SUpdateMgr.h"
#include "ui/dialogs/SMessageDialog.h"
#include "ui/look/SColorMgr.h"
#include "ui/look/SImage.h"

namespace
{
void PlaceInternetLabel(juce::Component& page, juce::Label& label, juce::Rectangle<int> bounds, const juce::String& text,
                        bool small)
{
    label.setBounds(bounds);
    label.setText(text, juce::dontSendNotification);
    // Without a border the text starts exactly at the bounds, so a label at x 46 directly follows
    // a 16-pixel check box at x 30.
    label.setBorderSize({});
    // A minimum scale of 1 stops JUCE from squeezing long text horizontally to fit.
    label.setMinimumHorizontalScale(1.0f);
    if (small)
        label.setFont(juce::Font(12.0f));
    page.addAndMakeVisible(label);
}
} // namespace

SPrefsInternet::SPrefsInternet() : m_Strings(SText::Get()->GetStringPak(__FILE__))
{
    setSize(kWidth, kHeight);
    const auto text = [this](const char* key) { return m_Strings->GetJuceString(key); };
    PlaceInternetLabel(*this, m_PreviewsSection, {20, 15, 200, 16}, text("TEXT_PREVIEWS_SECTION"), false);
    PlaceInternetLabel(*this, m_PreviewsBody, {30, 41, 515, 12}, text("TEXT_PREVIEWS_BODY"), true);
    SImage::SetupCheckboxImages(m_Previews);
    m_Previews.setBounds(30, 58, 16, 16);
    m_Previews.addListener(this);
    addAndMakeVisible(m_Previews);
    PlaceInternetLabel(*this, m_PreviewsLabel, {46, 58, 200, 16}, text("CHECK_DOWNLOAD_PREVIEWS"), false);
    m_Clear.setButtonText(text("BUTTON_CLEAR_CACHE"));
    m_Clear.setBounds(40, 79, 150, 25);
    m_Clear.addListener(this);
    addAndMakeVisible(m_Clear);

    PlaceInternetLabel(*this, m_UpdatesSection, {20, 125, 200, 16}, text("TEXT_UPDATES_SECTION"), false);
    PlaceInternetLabel(*this, m_UpdatesBody, {30, 146, 450, 26}, text("TEXT_UPDATES_BODY"), true);
    // This label is 26 pixels high for two small lines; top alignment keeps a one-line text from
    // being centred in that height.
    m_UpdatesBody.setJustificationType(juce::Justification::topLeft);
    SImage::SetupCheckboxImages(m_Updates);
    m_Updates.setBounds(30, 177, 16, 16);
    m_Updates.addListener(this);
    addAndMakeVisible(m_Updates);
    PlaceInternetLabel(*this, m_UpdatesLabel, {46, 177, 200, 16}, text("CHECK_SHOW_REMINDER"), false);
    PlaceInternetLabel(*this, m_UpdateNowLabel, {30, 203, 515, 12}, text("TEXT_UPDATE_NOW_BUTTON_LABEL"), true);
    m_CheckNow.setButtonText(text("BUTTON_CHECK_UPDATES_NOW"));
    m_CheckNow.setBounds(40, 220, 150, 25);
    m_CheckNow.addListener(this);
    addAndMakeVisible(m_CheckNow);
    PlaceInternetLabel(*this, m_LastUpdate, {30, 250, 515, 12}, "Last update occurred on: Month xx, Year", true);
}

SPrefsInternet::~SPrefsInternet() = default;

void SPrefsInternet::paint(juce::Graphics& g)
{
    g.setColour(kDarkBackgroundColor);
    g.fillRect(juce::Rectangle<int>(130, 29, 425, 1));
    g.fillRect(juce::Rectangle<int>(125, 139, 430, 1));
}

void SPrefsInternet::PanelDisplayed()
{
    SUserPrefs* prefs = SUserPrefs::Get();
    // Both boxes are set without notification, otherwise loading would come back through
    // buttonClicked and write the preferences again.
    m_Previews.setToggleState(prefs->GetOKToUseInternet(), juce::dontSendNotification);
    m_Updates.setToggleState(prefs->GetAutoUpdate(), juce::dontSendNotification);
    ShowLastUpdateTime();
}

juce::String SPrefsInternet::FormatFullDate(double seconds)
{
    std::unique_ptr<icu::DateFormat> format(icu::DateFormat::createDateInstance(icu::DateFormat::kFull, icu::Locale::getDefault()));
    if (!format)
        return {};
    icu::UnicodeString text;
    // ICU counts milliseconds from 1970.
    format->format((seconds + SDateTime::kSecondsFrom1970) * 1000.0, text);
    // The text goes through UTF-8 to reach the JUCE string, so accented or non-Latin month names
    // survive.
    std::string utf8;
    text.toUTF8String(utf8);
    return juce::String::fromUTF8(utf8.c_str());
}

void SPrefsInternet::ShowLastUpdateTime()
{
    const double last = SUserPrefs::Get()->GetLastUpdateTime();
    // Zero counts as no recorded update: the label keeps its present text instead of showing a
    // date computed from zero.
    if (last == 0.0)
        return;
    m_LastUpdate.setText(m_Strings->GetJuceString("TEXT_LAST_UPDATE_ON", SString(FormatFullDate(last))),
                         juce::dontSendNotification);
}

void SPrefsInternet::OnClearPreviewButton()
{
    SLibraryMgr::Get()->ClearPreviewCache();
    SMessageDialog::Get()->ShowMessage("MSGBOX_PREVIEW_FILES_DELETED", SMessageDialogBase::kErrTypeOk);
}

void SPrefsInternet::buttonClicked(juce::Button* button)
{
    // JUCE flips a toggling button before it calls the listeners, so the state read here is
    // already the new one.
    if (button == &m_Previews)
        SUserPrefs::Get()->SetOKToUseInternet(m_Previews.getToggleState());
    else if (button == &m_Clear)
        OnClearPreviewButton();
    else if (button == &m_Updates)
        SUserPrefs::Get()->SetAutoUpdate(m_Updates.getToggleState());
    else if (button == &m_CheckNow)
    {
        SUpdateMgr::Get()->PerformUpdate(nullptr);
        // The time is read again once the call returns, so the label follows whatever the
        // preferences hold at that moment.
        ShowLastUpdateTime();
    }
}
