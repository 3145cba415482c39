/*
 * Runs a developer window that sends requests to the store's server and shows what comes back.
 * Button clicks build an address from the SLocation templates and the typed fields, then pass it
 * to m_WebViewController. That controller reports back through PageLoaded or PageFailedToLoad,
 * which refresh the stored HTML, cart data and headers; ShowSelection puts the chosen one of these
 * in the display. A single instance is created by the first Display call, hidden when its window
 * is closed, and destroyed by Destroy or at toolkit shutdown.
 */
#include "storeui/devtools/MServerTestController.h"

#include "foundation/system/SLocation.h"
#include "foundation/text/FileText.h"
#include "library/manager/SLibraryMgr.h"
#include "library/records/SCueInfo.h"
#include "library/records/SLibraryInfo.h"
#include "store/account/SAccountMgr.h"
#include "store/transport/SBrowserCookie.h"
#include "store/requests/SPurchaseBrowser.h"
#include "store/transport/SStoreProtocol.h"
#include "storeui/devtools/MTestHelperFuncs.h"
#include "ui/dialogs/SModalBox.h"
#include "ui/look/SColorMgr.h"

namespace
{
// Returns the owning pointer by reference, so Display can fill it and Destroy can empty it. It is
// null before the first Display and after Destroy.
std::unique_ptr<MServerTestController>& Instance()
{
    static std::unique_ptr<MServerTestController> instance;
    return instance;
}

/** Closes the window while the toolkit still runs: its web view needs the message loop to go. */
class CloseAtShutdown : public juce::DeletedAtShutdown
{
public:
    ~CloseAtShutdown() override
    {
        // Destroy on an already empty instance does nothing, so it does not matter whether the
        // window was destroyed earlier in the run.
        MServerTestController::Destroy();
        s_pGuard = nullptr;
    }
    /** Hands one guard to the toolkit, which deletes it at shutdown. */
    static void Arm()
    {
        // The DeletedAtShutdown base registers the object with JUCE, which then owns it; release()
        // gives up ownership here to avoid a second delete. The pointer check keeps it to one
        // guard even when the controller is destroyed and displayed again.
        if (s_pGuard == nullptr)
            s_pGuard = std::make_unique<CloseAtShutdown>().release();
    }

private:
    inline static CloseAtShutdown* s_pGuard = nullptr;
};

std::string UTF8(const SString& text)
{
    return FileText::ToUTF8(text);
}

// Replaces the first occurrence and leaves later ones alone; AddAddress relies on this to fill two
// equal placeholders one after the other. Text without the placeholder comes back unchanged.
std::string Replace(std::string text, const std::string& what, const std::string& with)
{
    const size_t at = text.find(what);
    if (at != std::string::npos)
        text.replace(at, what.size(), with);
    return text;
}

// Gives the text as a quoted JSON string with quotes and backslashes escaped, so a name such as
// A"B becomes "A\"B" and cannot end the string early.
std::string JSONText(const std::string& text)
{
    return juce::JSON::toString(juce::var(juce::String::fromUTF8(text.c_str()))).toStdString();
}
} // namespace

/** The window's inside: fields on the left, the display and the JSON text on the right. */
class MServerTestController::Content : public juce::Component
{
public:
    static constexpr int kWidth = 820;
    static constexpr int kHeight = 560;

    // Sets up the controls, which are members of the controller; this component merely shows them
    // as children. The owner must therefore outlive it.
    explicit Content(MServerTestController& owner) : m_Owner(owner)
    {
        auto label = [this](juce::Label& l, const char* text) {
            l.setText(text, juce::dontSendNotification);
            l.setColour(juce::Label::textColourId, kTextColor);
            addAndMakeVisible(l);
        };
        label(m_LinkLabel, "Link");
        label(m_UserLabel, "User name");
        label(m_PasswordLabel, "Password");
        label(m_SessionLabel, "Session");
        label(m_CueLabel, "Cue id");
        label(m_NameLabel, "Item name");
        label(m_JSONLabel, "JSON");
        for (juce::TextEditor* field : {&owner.m_linkAddress, &owner.m_username, &owner.m_password, &owner.m_sessionID,
                                        &owner.m_itemCueID, &owner.m_itemName, &owner.m_textDisplay, &owner.m_jsonArgs})
        {
            field->setColour(juce::TextEditor::backgroundColourId, kTableDarkRowColor);
            // A JUCE text editor applies this colour to text added later, so it has to be set
            // before the controller's constructor fills the fields.
            field->setColour(juce::TextEditor::textColourId, kBrightTextColor);
            addAndMakeVisible(*field);
        }
        owner.m_sessionID.setReadOnly(true);
        // Nine digits at most keep the typed id below 1,000,000,000, which fits a 32-bit long, so
        // std::stol in AddAddress does not overflow on it.
        owner.m_itemCueID.setInputRestrictions(9, "0123456789");
        owner.m_textDisplay.setMultiLine(true, true);
        owner.m_textDisplay.setReadOnly(true);
        owner.m_textDisplay.setScrollbarsShown(true);
        owner.m_jsonArgs.setMultiLine(true, true);
        owner.m_jsonArgs.setReturnKeyStartsNewLine(true);
        for (juce::TextButton* button : owner.Buttons())
            addAndMakeVisible(*button);
        // The enum values serve as item ids. JUCE reserves id 0 for "nothing selected", so no
        // EDisplay value listed here may be 0.
        owner.m_displayType.addItem("Page Text", static_cast<int>(EDisplay::kPageText));
        owner.m_displayType.addItem("Cart Data", static_cast<int>(EDisplay::kCartData));
        owner.m_displayType.addItem("Headers", static_cast<int>(EDisplay::kHeaders));
        owner.m_displayType.setSelectedId(static_cast<int>(EDisplay::kPageText), juce::dontSendNotification);
        owner.m_displayType.onChange = [&owner] {
            owner.SetDisplay(static_cast<EDisplay>(owner.m_displayType.getSelectedId()));
        };
        addAndMakeVisible(owner.m_displayType);
        // Triggers resized(), so it comes after the controls have been added and set up.
        setSize(kWidth, kHeight);
    }

    // Places everything by running x and y positions. The five field rows start at y 84 and step
    // by 32, so the add and remove buttons land at 244, the JSON buttons at 284 and the JSON text
    // at 316. At 560 high that text gets 560 - 316 - 10 = 234 and ends at 550, level with the
    // display on the right.
    void resized() override
    {
        MServerTestController& o = m_Owner;
        m_LinkLabel.setBounds(10, 10, 80, 24);
        o.m_linkAddress.setBounds(90, 10, getWidth() - 100, 24);
        int x = 10;
        for (juce::TextButton* button : {&o.m_pLinkButton1, &o.m_pLinkButton2, &o.m_pLoginButton, &o.m_pCartButton,
                                         &o.m_pResetButton})
        {
            button->setBounds(x, 44, 100, 26);
            x += 108;
        }
        const int left = 10, fieldX = 90, fieldW = 200;
        int y = 84;
        for (auto [label, field] : {std::pair{&m_UserLabel, &o.m_username}, std::pair{&m_PasswordLabel, &o.m_password},
                                    std::pair{&m_SessionLabel, &o.m_sessionID}, std::pair{&m_CueLabel, &o.m_itemCueID},
                                    std::pair{&m_NameLabel, &o.m_itemName}})
        {
            label->setBounds(left, y, 80, 24);
            field->setBounds(fieldX, y, fieldW, 24);
            y += 32;
        }
        o.m_pAddButton.setBounds(fieldX, y, 96, 26);
        // Two buttons of 96 with a gap of 8 fill the field width of 200, hence the offset of 104.
        o.m_pRemoveButton.setBounds(fieldX + 104, y, 96, 26);
        y += 40;
        m_JSONLabel.setBounds(left, y, 80, 24);
        o.m_pSampleButton.setBounds(fieldX, y, 96, 26);
        o.m_pLibrariesButton.setBounds(fieldX + 104, y, 96, 26);
        y += 32;
        o.m_jsonArgs.setBounds(left, y, fieldX + fieldW - left, getHeight() - y - 10);
        // With the values above this is 90 + 200 + 20 = 310, which leaves the display 820 - 310 -
        // 10 = 500 wide.
        const int rightX = fieldX + fieldW + 20;
        o.m_displayType.setBounds(rightX, 84, 160, 24);
        o.m_textDisplay.setBounds(rightX, 116, getWidth() - rightX - 10, getHeight() - 126);
    }

    void paint(juce::Graphics& g) override { g.fillAll(kBackgroundColor); }

private:
    MServerTestController& m_Owner;
    juce::Label m_LinkLabel, m_UserLabel, m_PasswordLabel, m_SessionLabel, m_CueLabel, m_NameLabel, m_JSONLabel;
};

// Creates the controller on first use, and later calls bring the same window back with its typed
// values and last page, because closing it just hides it.
void MServerTestController::Display()
{
    if (!Instance())
    {
        Instance() = std::make_unique<MServerTestController>();
        CloseAtShutdown::Arm();
    }
    MServerTestController& controller = *Instance();
    controller.m_pWindow->setVisible(true);
    controller.m_pWindow->toFront(true);
}

MServerTestController* MServerTestController::GetInstance()
{
    return Instance().get();
}

void MServerTestController::Destroy()
{
    Instance().reset();
}

MServerTestController::MServerTestController()
{
    // The web-view window reports its pages here.
    m_WebViewController.PageLoadCallbackRegister(this);
    // Content must exist before the texts are set below and before the window takes it as its
    // content.
    m_pContent = std::make_unique<Content>(*this);
    for (juce::TextButton* button : Buttons())
        button->addListener(this);
    // These five buttons also report the mouse, so that mouseEnter can preview their request in
    // the link field; HoverTextOf has a text for exactly these.
    for (juce::TextButton* button : {&m_pLinkButton1, &m_pLinkButton2, &m_pLoginButton, &m_pCartButton, &m_pResetButton})
        button->addMouseListener(this, false);
    m_jsonArgs.setText(kSampleJSON, false);
    m_username.setText(SAccountMgr::Get()->GetUsername().GetJuceString(), false);
    ShowCookie();
    ShowSelection();

    class TestWindow : public juce::DocumentWindow
    {
    public:
        TestWindow() : juce::DocumentWindow("Store Server Test", kBackgroundColor, juce::DocumentWindow::allButtons) {}
        void closeButtonPressed() override { setVisible(false); }
    };
    m_pWindow = std::make_unique<TestWindow>();
    m_pWindow->setUsingNativeTitleBar(true);
    // The window does not own the content, which stays with m_pContent. The true argument sizes
    // the window to the content, so this must precede the centring, which reads the window's width
    // and height.
    m_pWindow->setContentNonOwned(m_pContent.get(), true);
    m_pWindow->setIcon(SModalBox::ProgramIcon());
    m_pWindow->centreAroundComponent(SModalBox::FrontWindow(), m_pWindow->getWidth(), m_pWindow->getHeight());
}

// Callbacks are cut off first, so no page report reaches a half-destroyed controller. The window
// then lets go of the content before it is deleted itself.
MServerTestController::~MServerTestController()
{
    m_WebViewController.PageLoadCallbackRegister(nullptr);
    if (m_pWindow)
        m_pWindow->clearContentComponent();
    m_pWindow.reset();
}

// The order is a contract with GetButton, whose argument is an index into this list: 0 is
// m_pLinkButton1 and 8 is m_pLibrariesButton. A new button belongs at the end if existing indexes
// are to stay valid.
std::vector<juce::TextButton*> MServerTestController::Buttons()
{
    return {&m_pLinkButton1, &m_pLinkButton2, &m_pLoginButton, &m_pCartButton, &m_pResetButton,
            &m_pAddButton,   &m_pRemoveButton, &m_pSampleButton, &m_pLibrariesButton};
}

// ----- addresses -----

std::string MServerTestController::SampleAddress()
{
    return UTF8(SLocation::Get()->GetURL(eUrlMusicOwned));
}

// The JSON is encoded because its quotes, braces and any "&" would otherwise break up the query.
std::string MServerTestController::JSONAddress() const
{
    return SampleAddress() + "?json=" + SPurchaseBrowser::URLEncode(SString(m_jsonArgs.getText()));
}

std::string MServerTestController::LoginAddress()
{
    return UTF8(SLocation::Get()->GetURL(eUrlStoreLogin));
}

std::string MServerTestController::CartAddress()
{
    return UTF8(SLocation::Get()->GetURL(eUrlCart));
}

// Builds the address from the cue id and the library it belongs to. The library stays 0 when there
// is no library manager or it does not find the cue. An empty id gives an empty address, which
// AddItem takes as "do nothing".
std::string MServerTestController::AddAddress() const
{
    const std::string cue = m_itemCueID.getText().trim().toStdString();
    if (cue.empty())
        return {};
    long library = 0;
    SCueInfo info;
    if (SLibraryMgr* manager = SLibraryMgr::Get(); manager != nullptr && manager->GetCueFromID(std::stol(cue), info))
        library = info.GetLibraryID();
    // The inner call fills the first "%d" with the cue and the outer one fills the next with the
    // library. With cue 12 and library 3, "a=%d&b=%d" becomes "a=12&b=%d" and then "a=12&b=3". The
    // order of the two placeholders in the template therefore matters.
    return Replace(Replace(UTF8(SLocation::Get()->GetURL(eUrlAddToCart)), "%d", cue), "%d", std::to_string(library));
}

std::string MServerTestController::RemoveAddress() const
{
    const std::string cue = m_itemCueID.getText().trim().toStdString();
    if (cue.empty())
        return {};
    return Replace(UTF8(SLocation::Get()->GetURL(eUrlRemoveFromCart)), "%s", cue);
}

std::string MServerTestController::LoginBody() const
{
    // The typed values are encoded, so a password with "&" or "=" stays one value.
    return "email=" + SPurchaseBrowser::URLEncode(SString(m_username.getText())) +
           "&pwd=" + SPurchaseBrowser::URLEncode(SString(m_password.getText()));
}

// Builds the text at the time of the call, so it reflects what is typed now. The login text names
// the user and the address but not the password. Any other component gets an empty string, which
// the mouse handlers use as their test.
juce::String MServerTestController::HoverTextOf(const juce::Component* button) const
{
    if (button == &m_pLinkButton1)
        return "Open " + juce::String::fromUTF8(SampleAddress().c_str());
    if (button == &m_pLinkButton2)
        return "Open " + juce::String::fromUTF8(JSONAddress().c_str());
    if (button == &m_pLoginButton)
        return "Log in as " + m_username.getText() + " at " + juce::String::fromUTF8(LoginAddress().c_str());
    if (button == &m_pCartButton)
        return "Show " + juce::String::fromUTF8(CartAddress().c_str());
    if (button == &m_pResetButton)
        return "Delete session cookie";
    return {};
}

std::string MServerTestController::SessionCookie()
{
    // A jar line: domain, subdomains, path, secure, expiry, name, value (tab-separated).
    for (const std::string& line : SBrowserCookie::ReadJar())
        if (SBrowserCookie::IsLoginCookieLine(line))
        {
            // The value is the last field, so the text after the last tab is taken: a line ending
            // in name, tab, abc gives "abc". A line without a tab counts as no cookie.
            const size_t tab = line.rfind('\t');
            return tab == std::string::npos ? std::string() : line.substr(tab + 1);
        }
    return {};
}

// ----- actions -----

void MServerTestController::OpenLink1()
{
    m_WebViewController.OpenURL(SampleAddress());
}

void MServerTestController::OpenLink2()
{
    m_WebViewController.OpenURL(JSONAddress());
}

void MServerTestController::LogIn()
{
    // The credentials travel as the second argument, apart from the address, so they do not show
    // up in the link field with it.
    m_WebViewController.OpenURL(LoginAddress(), LoginBody());
}

void MServerTestController::ShowCart()
{
    m_WebViewController.OpenURL(CartAddress());
}

void MServerTestController::Reset()
{
    // The cookie goes before ShowCookie, which reads the jar again and would otherwise show the
    // old session.
    SBrowserCookie::DeleteLoginCookie();
    m_username.setText(SAccountMgr::Get()->GetUsername().GetJuceString(), false);
    m_password.clear();
    ShowCookie();
}

void MServerTestController::AddItem()
{
    if (const std::string address = AddAddress(); !address.empty())
        m_WebViewController.OpenURL(address);
}

void MServerTestController::RemoveItem()
{
    if (const std::string address = RemoveAddress(); !address.empty())
        m_WebViewController.OpenURL(address);
}

void MServerTestController::UseSampleJSON()
{
    m_jsonArgs.setText(kSampleJSON, false);
}

// Writes the owned libraries as JSON with their count. Libraries A and B give
// {"library":["A","B"],"count":2}; without a library manager the list is empty and the count 0.
void MServerTestController::UseLibraryList()
{
    std::vector<SLibraryInfo> libraries;
    if (SLibraryMgr* manager = SLibraryMgr::Get())
        manager->GetLibrariesOwned(libraries);
    std::string names;
    for (const SLibraryInfo& library : libraries)
        names += (names.empty() ? "" : ",") + JSONText(UTF8(library.GetLibraryName()));
    m_jsonArgs.setText(juce::String::fromUTF8(("{\"library\":[" + names + "],\"count\":" + std::to_string(libraries.size()) + "}").c_str()),
                       false);
}

void MServerTestController::SetDisplay(EDisplay display)
{
    m_displaySelection = display;
    // Sent without notification, since the box's onChange calls this method and would otherwise be
    // triggered again.
    m_displayType.setSelectedId(static_cast<int>(display), juce::dontSendNotification);
    ShowSelection();
}

// An empty string or list here means no page has been stored, or the last one failed, and selects
// a placeholder. A loaded page without HTML or cart data is stored by PageLoaded as its own
// non-empty text and so reads differently. Headers are joined one per line.
void MServerTestController::ShowSelection()
{
    juce::String text;
    switch (m_displaySelection)
    {
    case EDisplay::kPageText:
        text = m_pageHTML.empty() ? juce::String(kShowNoHTML) : juce::String::fromUTF8(m_pageHTML.c_str());
        break;
    case EDisplay::kCartData:
        text = m_cartMetadata.empty() ? juce::String(kShowNoCartMetadata) : juce::String::fromUTF8(m_cartMetadata.c_str());
        break;
    case EDisplay::kHeaders:
        for (const std::string& header : m_httpHeaders)
            text += juce::String::fromUTF8(header.c_str()) + "\n";
        if (text.isEmpty())
            text = kShowNoHeaders;
        break;
    }
    m_textDisplay.setText(text, false);
}

void MServerTestController::ShowCookie()
{
    const std::string cookie = SessionCookie();
    m_sessionID.setText(cookie.empty() ? juce::String("No session cookie") : juce::String::fromUTF8(cookie.c_str()), false);
}

// ----- the pages -----

void MServerTestController::PageLoaded(MWebViewController& controller)
{
    ++m_nPagesLoaded;
    m_httpHeaders = controller.GetPageHeaders();
    const std::string& html = controller.GetPageHTML();
    m_pageHTML = html.empty() ? std::string(kNoPageHTML) : html;
    const std::string cart = MTestHelperFuncs::GetMetaContent(controller, StoreProtocol::kCartMetadata);
    m_cartMetadata = cart.empty() ? std::string(kNoCartData) : UTF8(SPurchaseBrowser::URLDecode(cart));
    m_linkAddress.setText(juce::String::fromUTF8(controller.GetPageAddress().c_str()), false);
    ShowCookie();
    ShowSelection();
}

void MServerTestController::PageFailedToLoad(MWebViewController&, long, const std::string&)
{
    ++m_nPagesFailed;
    // Nothing of the page before stays to be shown as the failed page's.
    m_httpHeaders.clear();
    m_pageHTML.clear();
    m_cartMetadata.clear();
    // The display is blanked directly instead of through ShowSelection, so the placeholder appears
    // once another display type is chosen. The link field and the cookie keep their values.
    m_textDisplay.clear();
}

void MServerTestController::buttonClicked(juce::Button* button)
{
    if (button == &m_pLinkButton1)
        OpenLink1();
    else if (button == &m_pLinkButton2)
        OpenLink2();
    else if (button == &m_pLoginButton)
        LogIn();
    else if (button == &m_pCartButton)
        ShowCart();
    else if (button == &m_pResetButton)
        Reset();
    else if (button == &m_pAddButton)
        AddItem();
    else if (button == &m_pRemoveButton)
        RemoveItem();
    else if (button == &m_pSampleButton)
        UseSampleJSON();
    else if (button == &m_pLibrariesButton)
        UseLibraryList();
}

void MServerTestController::mouseEnter(const juce::MouseEvent& event)
{
    const juce::String text = HoverTextOf(event.eventComponent);
    if (text.isEmpty())
        return;
    // The field's text is kept before the preview overwrites it, so mouseExit can put it back.
    m_LinkBeforeHover = m_linkAddress.getText();
    m_linkAddress.setText(text, false);
}

void MServerTestController::mouseExit(const juce::MouseEvent& event)
{
    // The same test as in mouseEnter, so the field is restored just for buttons that had replaced
    // its text.
    if (HoverTextOf(event.eventComponent).isNotEmpty())
        m_linkAddress.setText(m_LinkBeforeHover, false);
}

// An index outside the list, including a negative one that the cast turns into a huge value, makes
// at() throw std::out_of_range.
juce::TextButton& MServerTestController::GetButton(int which)
{
    return *Buttons().at(static_cast<size_t>(which));
}

juce::Component& MServerTestController::GetContent()
{
    return *m_pContent;
}
