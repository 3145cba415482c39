// The Video Tips box by hand and keys: once the website link was clicked (which gives it the
// keyboard focus), Return is still the box's OK and opens the page no second time.
#include "ui/UiFixture.h"

#include <memory>

#include "foundation/system/SLocation.h"
#include "mainwindow/PeerMouse.h"
#include "mainwindow/dialogs/SImportVideoInfoDlg.h"
#include "platform/process/UrlOpener.h"
#include "support/Screenshot.h"
#include "ui/dialogs/SCrossPlatformDlg.h"
#include "ui/dialogs/SModalBox.h"

namespace
{
using ImportVideoInfoDlgTest = UiTest;

/** Runs the message loop until the condition holds or 10 s passed. */
bool ImportVideoInfoPumpUntil(const std::function<bool()>& done)
{
    // The deadline is fixed once, 10000 ms ahead, and the loop runs messages in 5 ms slices,
    // asking the condition before each slice, so a condition that already holds returns at once.
    const juce::uint32 end = juce::Time::getMillisecondCounter() + 10000;
    while (!done() && juce::Time::getMillisecondCounter() < end)
        juce::MessageManager::getInstance()->runDispatchLoopUntil(5);
    // The condition is asked again after the loop, so a change made in the last slice still counts
    // and a timeout comes back as false.
    return done();
}
} // namespace

TEST_F(ImportVideoInfoDlgTest, ReturnAfterTheWebsiteLinkIsTheBoxsOK)
{
    if (!HasDisplay())
        GTEST_SKIP() << "no display";
    auto opener = std::make_unique<platform::MemoryUrlOpener>();
    // The reference is taken before the move empties the unique_ptr. It is good only while the
    // opener stays installed.
    platform::MemoryUrlOpener& opened = *opener;
    platform::SetUrlOpener(std::move(opener));
    const SWebHosts before = SLocation::Get()->GetWebHosts();
    SWebHosts hosts;
    hosts.shipping = SString(u"store.test");
    SLocation::Get()->SetWebHosts(hosts);

    SImportVideoInfoDlg tips;
    bool linkFocused = false;
    size_t openedByClick = 0;
    bool openAfterReturn = true;
    // The answerer runs while the box is up and does the clicking and typing. It returns 0 when
    // there is no window to act on or Return left the box open, and -1 when the key press has
    // already ended it.
    SCrossPlatformDlg::SetAnswerer([&](juce::Component& content) {
        juce::DialogWindow* window = SModalBox::WindowOf(content);
        if (window == nullptr || window->getPeer() == nullptr)
            return 0;
        juce::Button& link = tips.GetLinkButton();
        PeerMouse(*window).Click(link, link.getLocalBounds().getCentre());
        ImportVideoInfoPumpUntil([&] { return !opened.opened.empty(); });
        openedByClick = opened.opened.size();
        linkFocused = link.hasKeyboardFocus(false);
        Save(Snapshot(content), "video_tips_after_link.png");
        window->getPeer()->handleKeyPress(juce::KeyPress(juce::KeyPress::returnKey));
        // The SafePointer turns null if the window is deleted while messages run, so a deleted
        // window and one no longer modal both count as ended.
        openAfterReturn = !ImportVideoInfoPumpUntil([window = juce::Component::SafePointer<juce::Component>(window)] {
            return window == nullptr || !window->isCurrentlyModal();
        });
        return openAfterReturn ? 0 : -1;
    });
    const bool answered = tips.Show();
    SCrossPlatformDlg::SetAnswerer(nullptr);
    SLocation::Get()->SetWebHosts(before);
    juce::MessageManager::getInstance()->runDispatchLoopUntil(50);
    // The count is copied before the opener is replaced, because the reference must not be read
    // after that.
    const size_t openedInAll = opened.opened.size();
    platform::SetUrlOpener(nullptr);

    EXPECT_EQ(openedByClick, 1u) << "the click opened the page";
    EXPECT_TRUE(linkFocused) << "the click gave the link the focus, as the user's click does";
    EXPECT_FALSE(openAfterReturn) << "Return ended the box";
    EXPECT_TRUE(answered) << "Return is OK";
    EXPECT_EQ(openedInAll, 1u) << "Return opened the page again";
}
