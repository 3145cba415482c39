#include "mainwindow/splash/SSplashComponent.h"

#include "foundation/prefs/SDebugOptions.h"
#include "foundation/system/SAppInfo.h"
#include "mainwindow/splash/SStartupReadAhead.h"
#include "ui/dialogs/SModalBox.h"
#include "ui/look/SColorMgr.h"
#include "ui/look/SImage.h"

juce::Component::SafePointer<SSplashComponent> SSplashComponent::s_pSplashInstance;
juce::Component::SafePointer<SSplashComponent> SSplashComponent::s_pStartupSplash;

namespace
{
/** The picture's id in the image table ("qvr6-splash.png"). */
constexpr int kSplashPictureId = 130;

/** The splash's picture: the one read ahead at start-up when there is one (kept for the About box), else from the table. */
juce::Image Picture()
{
    const juce::File file = SSplashComponent::PictureFile();
    if (juce::Image ahead = SStartupReadAhead::Take(file); ahead.isValid())
    {
        juce::ImageCache::addImageToCache(ahead, file.hashCode64());
        return ahead;
    }
    return SImage::GetImage(static_cast<UI_ImageEnum>(kSplashPictureId));
}
} // namespace

juce::File SSplashComponent::PictureFile()
{
    return SImage::GetImageFile(static_cast<UI_ImageEnum>(kSplashPictureId), false);
}

juce::String SSplashComponent::VersionLine()
{
    juce::String line = SAppInfo::Get()->GetVersionString().GetJuceString();
    switch (SDebugOptions::Get()->GetServer())
    {
    case 1:
        line << " (staging)";
        break;
    case 2:
        line << " (testing)";
        break;
    default:
        break;
    }
    return line;
}

juce::String SSplashComponent::CreditsText()
{
    return "Cuesmith Pro is developed by the Cuesmith team, who also own it and its music "
           "catalogue, with music from the composers and libraries who share their work with us.\n\n"
           "This software uses libraries from the SoundTouch Audio Processing Library and from "
           "the FFmpeg project, both under the GNU Lesser General Public License, version 2.1.";
}

SSplashComponent::SSplashComponent(bool about, bool scroll)
    : juce::SplashScreen("Splash", kWidth, kHeight, true), m_bAbout(about)
{
    const juce::Image picture = Picture();
    m_Picture.setImage(picture, juce::RectanglePlacement::stretchToFit);
    m_Picture.setBounds(0, 0, picture.isValid() ? picture.getWidth() : 0, picture.isValid() ? picture.getHeight() : 0);
    m_Picture.setInterceptsMouseClicks(false, false);
    addAndMakeVisible(m_Picture);

    m_Version.setBounds(400, 400, 200, 12);
    m_Version.setFont(juce::Font(12.0f));
    m_Version.setColour(juce::Label::textColourId, kAboutTextColour);
    m_Version.setJustificationType(juce::Justification::centredRight);
    m_Version.setBorderSize(juce::BorderSize<int>(0));
    m_Version.setInterceptsMouseClicks(false, false);
    m_Version.setText("Version [[#]]", juce::dontSendNotification);
    addAndMakeVisible(m_Version);

    m_Credits.setBounds(50, 125, 280, 175);
    m_Credits.setInterceptsMouseClicks(false, false);
    addAndMakeVisible(m_Credits);
    m_Credits.Init(CreditsText(), 15, scroll ? 5.0f : -1.0f, 280);

    // The About box stays until the next click (its time-out is 60000 seconds).
    if (m_bAbout)
        deleteAfterDelay(juce::RelativeTime::seconds(60000.0), true);
}

SSplashComponent::~SSplashComponent() = default;

void SSplashComponent::ShowSplashScreen()
{
    // The toolkit deletes the splash itself (after its delay, or at shutdown).
    auto splash = std::make_unique<SSplashComponent>(false, false);
    splash->FillIn();
    s_pSplashInstance = splash.release();
    s_pStartupSplash = s_pSplashInstance;
    // A box that opens while the splash is up is for the user to read: the splash, kept above
    // every window, goes at once rather than lie over the window the box is about.
    SModalBox::SetBeforeShow([] {
        if (SSplashComponent* shown = s_pStartupSplash.getComponent())
        {
            s_pStartupSplash = nullptr;
            s_pSplashInstance = nullptr;
            shown->setVisible(false);
            shown->DismissAndDelete(0);
        }
    });
}

void SSplashComponent::DismissSplashScreen(int seconds)
{
    if (SSplashComponent* splash = s_pSplashInstance.getComponent())
    {
        splash->DismissAndDelete(seconds);
        s_pSplashInstance = nullptr;
    }
}

SSplashComponent* SSplashComponent::ShowAboutDialog()
{
    auto about = std::make_unique<SSplashComponent>(true, false);
    about->FillIn();
    // The toolkit deletes it on the next click.
    return about.release();
}

void SSplashComponent::DismissAndDelete(int seconds)
{
    deleteAfterDelay(juce::RelativeTime::seconds(static_cast<double>(seconds)), false);
}

void SSplashComponent::FillIn()
{
    m_Version.setText(VersionLine(), juce::dontSendNotification);
}

void SSplashComponent::paint(juce::Graphics& g)
{
    // Under the picture, or alone when it is missing.
    g.fillAll(kDarkBackgroundColor);
}
