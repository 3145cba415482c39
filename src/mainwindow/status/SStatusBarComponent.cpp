/*
 * Lays out the account and cart controls along the right of the status bar and turns clicks on
 * them into account, store and web actions. What the controls show comes from the account manager:
 * the cart, login and selected-cue updates each ask it for fresh texts and states. Adding a cue
 * and stopping playback are left to callbacks the owner passes in. Login and the cart view both
 * stop playback first.
 */
#include "mainwindow/status/SStatusBarComponent.h"

#include "foundation/log/SLogFile.h"
#include "foundation/system/SLocation.h"
#include "library/records/SCueInfo.h"
#include "store/account/SAccountMgr.h"
#include "store/requests/SPurchaseBrowser.h"
#include "ui/dialogs/SModalAnswer.h"
#include "ui/dialogs/SOpenOrTell.h"
#include "ui/look/SColorMgr.h"
#include "ui/look/SImage.h"

namespace
{
/** The four faces of a picture set of the image folder: name, nameHover, namePressed, nameDisabled. */
void SetupStatusBarPictures(juce::DrawableButton& button, const juce::String& base)
{
    // The file names are built from the base: "cart" gives cart.svg, cartHover.svg,
    // cartPressed.svg and cartDisabled.svg.
    const auto normal = SImage::GetButtonFace(base + ".svg", false);
    const auto over = SImage::GetButtonFace(base + "Hover.svg", false);
    const auto down = SImage::GetButtonFace(base + "Pressed.svg", false);
    const auto disabled = SImage::GetButtonFace(base + "Disabled.svg", false);
    SImage::SetButtonImages(button, normal.get(), over.get(), down.get(), disabled.get());
    button.setEdgeIndent(0);
}

// Neither tabbing nor a click on the component moves the keyboard focus to it, so the keys keep
// going to whatever had the focus before.
void KeepFocusAway(juce::Component& c)
{
    c.setWantsKeyboardFocus(false);
    c.setMouseClickGrabsKeyboardFocus(false);
}
} // namespace

SStatusBarComponent::SStatusBarComponent(Actions actions) : m_Actions(std::move(actions))
{
    setName("Status Bar");
    setWantsKeyboardFocus(false);
    setMouseClickGrabsKeyboardFocus(false);
    // Laid over the tab bar: a click between the children reaches the tab bar under it.
    setInterceptsMouseClicks(false, true);

    m_WaitIcon.Stop();
    addChildComponent(m_WaitIcon);

    m_UserStatus.setButtonText("Welcome");
    m_UserStatus.setFont(juce::Font(14.0f), true, juce::Justification::centredLeft);
    m_UserStatus.setColour(juce::HyperlinkButton::textColourId, kBrightTextColor);
    addAndMakeVisible(m_UserStatus);

    m_AddButton.setButtonText("Add To Cart");
    m_AddButton.setTooltip("Add selected cue to cart");
    addAndMakeVisible(m_AddButton);

    SetupStatusBarPictures(m_CartButton, "cart");
    m_CartButton.setTooltip("View Cart");
    // Until the account tells otherwise the cart is "Empty", and an empty cart has nothing to view.
    m_CartButton.setEnabled(false);
    addAndMakeVisible(m_CartButton);

    m_CartLabel.setText("Empty", juce::dontSendNotification);
    m_CartLabel.setColour(juce::Label::textColourId, kTextColor);
    m_CartLabel.setFont(juce::Font(13.0f));
    addAndMakeVisible(m_CartLabel);

    SetupStatusBarPictures(m_LogoButton, "tunewright");
    m_LogoButton.setTooltip("Go to Tunewright web site");
    addAndMakeVisible(m_LogoButton);

    // The casts give the list one element type, which the loop needs to deduce it.
    for (juce::Component* c : {static_cast<juce::Component*>(&m_WaitIcon), static_cast<juce::Component*>(&m_UserStatus),
                               static_cast<juce::Component*>(&m_AddButton), static_cast<juce::Component*>(&m_CartButton),
                               static_cast<juce::Component*>(&m_CartLabel), static_cast<juce::Component*>(&m_LogoButton)})
        KeepFocusAway(*c);
    // The wait icon and the cart label are left out: they are no buttons and send no clicks.
    for (juce::Button* b : {static_cast<juce::Button*>(&m_UserStatus), static_cast<juce::Button*>(&m_AddButton),
                            static_cast<juce::Button*>(&m_CartButton), static_cast<juce::Button*>(&m_LogoButton)})
        b->addListener(this);

    // Comes last because it runs resized(), which places the children set up above.
    setSize(kWidth, kHeight);
}

SStatusBarComponent::~SStatusBarComponent()
{
    m_WaitIcon.Stop();
}

// Places everything from the right edge, so a wider bar adds its space on the left. The logo, 25
// wide at w - 35, leaves a margin of 10; the add button ends at w - 160, 5 before the cart.
void SStatusBarComponent::resized()
{
    const int w = getWidth();
    m_WaitIcon.setBounds(w - 510, 2, 25, 25);
    m_UserStatus.setBounds(w - 470, 6, 160, 20);
    // The 160 is only a starting width: the link is then fitted to its text, so that just the text
    // reacts to clicks. This has to follow setBounds, which would undo it.
    m_UserStatus.changeWidthToFitText();
    m_AddButton.setBounds(w - 290, 4, 130, 23);
    m_CartButton.setBounds(w - 155, 2, 25, 25);
    m_CartLabel.setBounds(w - 130, 5, 75, 16);
    m_LogoButton.setBounds(w - 35, 2, 25, 25);
}

void SStatusBarComponent::ShowWaitIcon(bool show)
{
    m_WaitIcon.setVisible(show);
    if (show)
        m_WaitIcon.Start();
    else
        m_WaitIcon.Stop();
}

// Texts and state start from defaults that the account manager may replace. The button stays
// disabled unless the account enables it.
void SStatusBarComponent::UpdateAddUpgradeButton(const SCueInfo& cue)
{
    SString text(u"Add To Cart");
    SString tip(u"Add selected cue to cart");
    bool enabled = false;
    SAccountMgr::Get()->GetAddUpgradeButtonState(cue, text, tip, enabled);
    m_AddButton.setButtonText(text.GetJuceString());
    m_AddButton.setTooltip(tip.GetJuceString());
    m_AddButton.setEnabled(enabled);
    // An owned cue needs no purchase: the account names none, and an empty box would stand there.
    m_AddButton.setVisible(text.GetJuceString().isNotEmpty());
}

// Takes the label and the button's state from one answer of the account, so the two agree. Without
// an answer the cart reads "Empty" and cannot be opened.
bool SStatusBarComponent::OnCartChanged()
{
    SString text(u"Empty");
    bool enabled = false;
    SAccountMgr::Get()->GetCartButtonState(text, enabled);
    m_CartLabel.setText(text.GetJuceString(), juce::dontSendNotification);
    m_CartButton.setEnabled(enabled);
    return true;
}

bool SStatusBarComponent::OnLoginChanged()
{
    const SAccountMgr& account = *SAccountMgr::Get();
    m_UserStatus.setButtonText(account.GetQFWelcomeText().GetJuceString());
    // The link's width is fitted to its text in there, so a new welcome text needs a new layout.
    resized();
    ShowWaitIcon(account.IsLoginRunning());
    return true;
}

void SStatusBarComponent::StopPlayback()
{
    // The owner may leave a callback empty, and calling an empty std::function would throw.
    if (m_Actions.stopPlayback)
        m_Actions.stopPlayback();
}

// A missing account manager counts as logged out, so the menu then offers the login.
int SStatusBarComponent::GetLoginMenuItem()
{
    const SAccountMgr* account = SAccountMgr::GetExisting();
    return account != nullptr && account->IsLoggedIn() ? kItemLogOut : kItemLogIn;
}

void SStatusBarComponent::OnLoginMenuResult(int result)
{
    // A menu closed without a choice gives neither id; playback and login then stay as they are.
    if (result != kItemLogOut && result != kItemLogIn)
        return;
    StopPlayback();
    // One call serves both items: the account is not told which of them was chosen.
    SAccountMgr::Get()->ChangeLogin();
}

void SStatusBarComponent::UserStatusClicked()
{
    juce::PopupMenu menu;
    const int item = GetLoginMenuItem();
    menu.addItem(item, item == kItemLogOut ? "Log Out" : "Log In");
    // The menu's answer arrives later, when the bar may already be deleted; the pointer is null by
    // then and the answer is dropped.
    juce::Component::SafePointer<SStatusBarComponent> self(this);
    // The login's dialog runs a modal loop of its own: it opens after the modal manager has
    // finished the menu's round, never from inside it.
    SModalAnswer::ShowMenu(menu, juce::PopupMenu::Options().withTargetComponent(&m_UserStatus), [self](int result) {
        if (self != nullptr)
            self->OnLoginMenuResult(result);
    });
}

void SStatusBarComponent::CartButtonClicked()
{
    // Happens before the browser is made, so playback stops even when there is none to show the
    // cart.
    StopPlayback();
    std::unique_ptr<SPurchaseBrowserBase> browser = SPurchaseBrowserBase::Make();
    if (browser == nullptr)
        return;
    // Without a store window (code 128) the store's run shows the failure in a box itself.
    browser->ViewCart(nullptr);
}

void SStatusBarComponent::TunewrightButtonClicked()
{
    // The maker's home page over https, never plain http.
    SOpenOrTell::WebPage(SLocation::Get()->BuildSecureLink(SString()));
}

void SStatusBarComponent::buttonClicked(juce::Button* button)
{
    // Buttons are told apart by address, so a new button needs a branch here as well as a place in
    // the constructor's listener loop.
    if (button == &m_UserStatus)
        UserStatusClicked();
    else if (button == &m_AddButton)
    {
        if (m_Actions.addOrUpgradeSelectedCue)
            m_Actions.addOrUpgradeSelectedCue();
    }
    else if (button == &m_CartButton)
        CartButtonClicked();
    else if (button == &m_LogoButton)
        TunewrightButtonClicked();
}
