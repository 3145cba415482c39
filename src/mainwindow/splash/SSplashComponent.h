#pragma once

#include "JuceHeader.h"
#include "app/shell/start/SShellSplash.h"
#include "mainwindow/splash/SScrollingTextComponent.h"

/**
    The product picture with its version line and credits, borderless and 640 × 432: as the
    start-up splash, shown while the program starts and gone 10 seconds after it appeared (or
    at once when start-up took longer), and as the About box, which closes on the next click.
    The toolkit deletes both (a splash still open at quit goes with the other objects deleted
    at shutdown). Without its picture the version shows on the plain colour. Main thread.
*/
class SSplashComponent final : public juce::SplashScreen
{
public:
    static constexpr int kWidth = 640;
    static constexpr int kHeight = 432;
    /** The colour of the version line and the credits. */
    static inline const juce::Colour kAboutTextColour{0xffffffff};

    /** Shows the start-up splash and fills in its version line; a box that opens while it shows removes it at once. */
    static void ShowSplashScreen();
    /** The splash goes once it has been up for the seconds; without a splash nothing happens. */
    static void DismissSplashScreen(int seconds);
    /** Shows the About box; it is not remembered. */
    static SSplashComponent* ShowAboutDialog();

    /** The start-up splash, or null. */
    static SSplashComponent* GetSplashInstance() { return s_pSplashInstance.getComponent(); }

    /** The picture's file (it may be missing). */
    static juce::File PictureFile();
    /** The version line: the version, and " (staging)" or " (testing)" for the other servers. */
    static juce::String VersionLine();
    /** The credits text. */
    static juce::String CreditsText();

    SSplashComponent(bool about, bool scroll);
    ~SSplashComponent() override;

    /** The toolkit's delete after the time since creation, not on a click. */
    void DismissAndDelete(int seconds);
    /** Fills in the version line. */
    void FillIn();

    bool IsAbout() const { return m_bAbout; }
    const juce::Label& GetVersionLabel() const { return m_Version; }
    const SScrollingTextComponent& GetCredits() const { return m_Credits; }
    bool HasPicture() const { return m_Picture.getImage().isValid(); }

    void paint(juce::Graphics& g) override;

private:
    static juce::Component::SafePointer<SSplashComponent> s_pSplashInstance;
    /** The start-up splash until it has gone, also after it was asked to go. */
    static juce::Component::SafePointer<SSplashComponent> s_pStartupSplash;

    juce::ImageComponent m_Picture;
    juce::Label m_Version;
    SScrollingTextComponent m_Credits;
    bool m_bAbout;
};

/** The shell's splash screen: the product's splash component. */
class SSplashScreenHost final : public SShellSplash
{
public:
    void ShowSplashScreen() override { SSplashComponent::ShowSplashScreen(); }
    void DismissSplashScreen(int seconds) override { SSplashComponent::DismissSplashScreen(seconds); }
};
