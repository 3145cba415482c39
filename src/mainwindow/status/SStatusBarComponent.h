#pragma once

#include <functional>

#include "JuceHeader.h"
#include "foundation/messaging/SMessageListener.h"
#include "ui/components/SBusyIcon.h"

class SCueInfo;

/**
    The store strip laid over the tab bar: a busy icon while a store login runs, the user's
    login status as a link offering Log In or Log Out, "Add To Cart" for the cue selected in the
    search panel, the cart button with the cart's count, and the logo button that opens the
    maker's web site. It keeps no store state: every text and enabled state is the account
    manager's, read again when the account announces a change of the cart (34) or the login
    (35). Main thread.
*/
class SStatusBarComponent final : public juce::Component, public juce::Button::Listener, public SMessageListener
{
public:
    /** What the bar asks of the window: stop both players, and add or upgrade the selected cue. */
    struct Actions
    {
        std::function<void()> stopPlayback;
        std::function<void()> addOrUpgradeSelectedCue;
    };

    static constexpr int kWidth = 550;
    static constexpr int kHeight = 30;
    /** The pop-up's items. */
    static constexpr int kItemLogOut = 1;
    static constexpr int kItemLogIn = 2;

    explicit SStatusBarComponent(Actions actions = {});
    ~SStatusBarComponent() override;

    void ShowWaitIcon(bool show);
    /**
        The add button's text, tooltip and enabled state for the cue, from the account; the
        button is hidden while the account names no purchase (an owned cue).
    */
    void UpdateAddUpgradeButton(const SCueInfo& cue);
    /** Stops the search panel's preview and the current document's playback. */
    void StopPlayback();
    /** What the user-status pop-up offers now: kItemLogOut or kItemLogIn. */
    static int GetLoginMenuItem();
    /** The pop-up's answer: a chosen item stops playback and changes the login; 0 does nothing. */
    void OnLoginMenuResult(int result);

    // SMessageListener
    bool OnCartChanged() override;
    bool OnLoginChanged() override;

    void resized() override;
    void buttonClicked(juce::Button* button) override;

    SBusyIcon& GetWaitIcon() { return m_WaitIcon; }
    juce::HyperlinkButton& GetUserStatus() { return m_UserStatus; }
    juce::TextButton& GetAddButton() { return m_AddButton; }
    juce::DrawableButton& GetCartButton() { return m_CartButton; }
    juce::Label& GetCartLabel() { return m_CartLabel; }
    juce::DrawableButton& GetLogoButton() { return m_LogoButton; }

private:
    void UserStatusClicked();
    void CartButtonClicked();
    void TunewrightButtonClicked();

    Actions m_Actions;
    SBusyIcon m_WaitIcon;
    juce::HyperlinkButton m_UserStatus;
    juce::TextButton m_AddButton;
    juce::DrawableButton m_CartButton{"Cart", juce::DrawableButton::ImageFitted};
    juce::Label m_CartLabel;
    juce::DrawableButton m_LogoButton{"Tunewright", juce::DrawableButton::ImageFitted};
};
