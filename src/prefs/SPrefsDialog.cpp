/*
 * Builds the eight pages with their buttons once and swaps one page at a time into the space below
 * the buttons. A page's name is the key that ties its button, its panel and the current selection
 * together: a click leads to setCurrentPage, which hides the old page, adopts the new one as a
 * child and tells it that it is displayed. The pages stay owned by m_Pages and the dialog window
 * is launched around this component without owning it, so both outlive the closing of the window.
 * PanelDisplayed and PanelHidden tell a page when to load its controls and when to finish its
 * work.
 */
#include "prefs/SPrefsDialog.h"

#include "prefs/SPrefsAlbums.h"
#include "prefs/SPrefsExport.h"
#include "prefs/SPrefsFolders.h"
#include "prefs/SPrefsGeneral.h"
#include "prefs/SPrefsInternet.h"
#include "prefs/SPrefsNetwork.h"
#include "prefs/SPrefsPlugin.h"
#include "prefs/SPrefsStore.h"
#include "ui/dialogs/SWindowStacking.h"
#include "ui/look/SColorMgr.h"
#include "ui/look/SImage.h"

namespace
{
const char* const kGeneral = "General";
const char* const kAlbums = "Albums";
const char* const kFolders = "Folders";
const char* const kInternet = "Internet";
const char* const kExport = "Export";
const char* const kPlugin = "Plug-in Hosts";
const char* const kStore = "Store";
const char* const kNetwork = "Network";
/** Laid over the icon of the selected page's button. */
const juce::Colour kOverlay(0x20FFFFFFu);

// The order must match m_Pages and the icon ids, since one index serves all three: index 4 is
// "Export", the SPrefsExport panel and image 45 + 4 = 49.
const char* const kPrefsPageNames[SPrefsDialog::kNumPages] = {kGeneral, kAlbums, kFolders, kInternet,
                                                              kExport,  kPlugin, kStore,   kNetwork};
/** The image id of the first page's icon; the others follow in page order. */
constexpr int kFirstPrefsIcon = 45;
} // namespace

SPrefsDialog::SPrefsDialog(SGeneralPrefsHost* host)
{
    // The pages must exist before the buttons are added below, because the first addSettingsPage
    // already looks its page up and shows it.
    m_Pages[0] = std::make_unique<SPrefsGeneral>(host);
    m_Pages[1] = std::make_unique<SPrefsAlbums>();
    m_Pages[2] = std::make_unique<SPrefsFolders>();
    m_Pages[3] = std::make_unique<SPrefsInternet>();
    m_Pages[4] = std::make_unique<SPrefsExport>();
    m_Pages[5] = std::make_unique<SPrefsPlugin>();
    m_Pages[6] = std::make_unique<SPrefsStore>();
    m_Pages[7] = std::make_unique<SPrefsNetwork>();
    for (int i = 0; i < kNumPages; ++i)
    {
        const juce::Image icon = SImage::GetImage(static_cast<UI_ImageEnum>(kFirstPrefsIcon + i));
        // Each page has two drawables of one icon: slot i is plain and slot 8 + i carries the
        // overlay. Page 2 thus uses slots 2 and 10, both made from image 47.
        m_Images[static_cast<size_t>(i)] = std::make_unique<juce::DrawableImage>(icon);
        m_Images[static_cast<size_t>(kNumPages + i)] = std::make_unique<juce::DrawableImage>(icon);
        m_Images[static_cast<size_t>(kNumPages + i)]->setOverlayColour(kOverlay);
    }
    for (int i = 0; i < kNumPages; ++i)
        addSettingsPage(kPrefsPageNames[i], m_Images[static_cast<size_t>(i)].get(),
                        m_Images[static_cast<size_t>(i)].get(), m_Images[static_cast<size_t>(kNumPages + i)].get());
}

SPrefsDialog::~SPrefsDialog()
{
    // A dialog that is still open holds this component as its content, so it has to let go before
    // the component is destroyed.
    if (juce::DialogWindow* dialog = GetDialogWindow())
        dialog->setContentNonOwned(nullptr, false);
}

void SPrefsDialog::Show()
{
    showInDialogBox("Preferences", 575, 540, kBackgroundColor);
}

void SPrefsDialog::showInDialogBox(const juce::String& title, int width, int height, juce::Colour background)
{
    // The component can sit in one window only, so a second call brings the open one forward and
    // ignores the new title, size and colour.
    if (GetDialogWindow() != nullptr)
    {
        GetDialogWindow()->toFront(true);
        return;
    }
    setSize(width, height);
    juce::DialogWindow::LaunchOptions options;
    options.content.setNonOwned(this);
    options.dialogTitle = title;
    options.dialogBackgroundColour = background;
    options.componentToCentreAround = juce::TopLevelWindow::getNumTopLevelWindows() > 0
                                          ? juce::TopLevelWindow::getTopLevelWindow(0)
                                          : nullptr;
    options.escapeKeyTriggersCloseButton = false;
    options.useNativeTitleBar = false;
    options.resizable = false;
    // The page kept from the last showing is already current, so setCurrentPage would return early
    // and not reload it; it is told here instead. On the first opening General gets this call for
    // the second time, after the one from the constructor.
    if (m_pCurrentPage != nullptr)
        m_pCurrentPage->PanelDisplayed();
    // In front of the window it belongs to, as every box of the program, whichever way it opens.
    SWindowStacking::LaunchAsync(options);
}

juce::DialogWindow* SPrefsDialog::GetDialogWindow() const
{
    // Looked up through the parents each time, so no stored pointer can go stale when the window
    // closes.
    return findParentComponentOfClass<juce::DialogWindow>();
}

void SPrefsDialog::addSettingsPage(const juce::String& name, const juce::Drawable* normal, const juce::Drawable* over,
                                   const juce::Drawable* selected)
{
    auto* button = m_Buttons.add(std::make_unique<juce::DrawableButton>(name, juce::DrawableButton::ImageAboveTextLabel));
    button->setColour(juce::DrawableButton::textColourId, kTextColor);
    button->setColour(juce::DrawableButton::textColourOnId, kBrightTextColor);
    // The two nulls are the pressed and disabled images of a button that is off; the last four
    // cover the states of one that is on, which all show the overlaid icon.
    button->setImages(normal, over, nullptr, nullptr, selected, selected, selected, selected);
    // The shared group makes the buttons exclusive: switching one on switches the others off, and
    // buttonClicked relies on that.
    button->setRadioGroupId(1);
    button->addListener(this);
    button->setClickingTogglesState(true);
    button->setWantsKeyboardFocus(false);
    addAndMakeVisible(button);
    resized();
    // The first page added becomes the current one, which is General.
    if (m_pCurrentPage == nullptr)
        setCurrentPage(name);
}

SPrefsPanelBase* SPrefsDialog::getComponentForPage(const juce::String& name) const
{
    for (int i = 0; i < kNumPages; ++i)
        if (name == kPrefsPageNames[i])
            return m_Pages[static_cast<size_t>(i)].get();
    return nullptr;
}

void SPrefsDialog::setCurrentPage(const juce::String& name)
{
    // Clicking the selected button again ends here, so the page gets no needless hide and display.
    if (name == m_sCurrentPage)
        return;
    m_sCurrentPage = name;
    if (m_pCurrentPage != nullptr)
    {
        // The page is told while it is still a child. Removing it does not delete it, as m_Pages
        // owns it.
        m_pCurrentPage->PanelHidden();
        removeChildComponent(m_pCurrentPage);
    }
    // An unknown name gives null, which leaves the area below the buttons empty.
    m_pCurrentPage = getComponentForPage(name);
    if (m_pCurrentPage != nullptr)
    {
        addAndMakeVisible(m_pCurrentPage);
        m_pCurrentPage->toBack();
        m_pCurrentPage->PanelDisplayed();
        resized();
    }
    for (juce::DrawableButton* button : m_Buttons)
        if (button->getName() == name)
        {
            // Without notification, or this would come back through buttonClicked. It matters when
            // the page is set by code and not by a click.
            button->setToggleState(true, juce::dontSendNotification);
            break;
        }
}

void SPrefsDialog::buttonClicked(juce::Button*)
{
    // The argument is ignored: at most one button of the group is on, and that one names the page.
    for (juce::DrawableButton* button : m_Buttons)
        if (button->getToggleState())
        {
            setCurrentPage(button->getName());
            return;
        }
}

void SPrefsDialog::parentHierarchyChanged()
{
    // Closing the window reaches the page through here. The page stays current for the next
    // opening, and it may be told of the hiding more than once, so PanelHidden has to bear
    // repeated calls.
    if (!isShowing() && m_pCurrentPage != nullptr)
        m_pCurrentPage->PanelHidden();
}

void SPrefsDialog::resized()
{
    for (int i = 0; i < m_Buttons.size(); ++i)
        m_Buttons[i]->setBounds(m_iButtonSize * i, 0, m_iButtonSize, m_iButtonSize);
    // The page starts 5 pixels below the buttons, at 75; a window 540 high leaves it 465. The
    // minimum stops the trim at the full height when the component is lower than that.
    if (m_pCurrentPage != nullptr)
        m_pCurrentPage->setBounds(getLocalBounds().withTrimmedTop(juce::jmin(getHeight(), m_iButtonSize + 5)));
}

void SPrefsDialog::paint(juce::Graphics& g)
{
    g.setColour(juce::Colour(0xFF808080u));
    g.fillRect(0, m_iButtonSize + 2, getWidth(), 1);
}
