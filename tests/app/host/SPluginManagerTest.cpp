// The plug-in manager: which link is open, what the menus may offer, and closing a link
// while one of its operations runs.

#include <algorithm>

#include "app/host/HostLinkFixture.h"
#include "app/host/MFCPXPluginController.h"
#include "app/host/SAdobePluginController.h"

namespace
{
using PluginManagerTest = HostLinkTest;
} // namespace

// The kind of the open link and the type of the host are set by two separate calls, and one close
// has to reset both of them.
TEST_F(PluginManagerTest, TheLinkStateAnswersWhatTheMenusAsk)
{
    EXPECT_EQ(&manager, SPluginManagerSubBase::GetExistingInstance());
    EXPECT_FALSE(manager.IsPluginActive());

    manager.CreateCommunication(ePluginControllerFCPX);
    manager.SetPluginType(ePlugInFCPX);
    EXPECT_TRUE(manager.IsPluginActive());
    EXPECT_TRUE(manager.IsPluginActiveForQF());
    // ActivePlugin answers with a number for the host type: 6 for FCPX here, 4 for Premiere
    // Elements further down, and 0 when no link is open.
    EXPECT_EQ(6, manager.ActivePlugin());
    // An FCPX XML import into a timeline: the Curator side is not the link's.
    manager.SetUsingTimeline(true);
    EXPECT_FALSE(manager.IsPluginActiveForQF());

    // The Any value closes whichever link is open, so the caller need not know its kind.
    manager.CloseConnection(ePluginControllerAny);
    EXPECT_EQ(ePlugInNone, manager.GetPluginType());
    EXPECT_EQ(ePluginControllerNone, manager.GetControllerType());
    EXPECT_FALSE(manager.IsPluginActive());
    EXPECT_EQ(0, manager.ActivePlugin());
}

// The importers hold the interface SHostLinkControl and its own constants. Calls made through it
// must show up in the fixture's manager, which proves both that the manager is the registered
// instance and that the constants lead to the right link.
TEST_F(PluginManagerTest, TheEditorImportersOpenAndCloseTheFCPXLinkThroughTheManager)
{
    SHostLinkControl* control = SHostLinkControl::GetExistingInstance();
    ASSERT_NE(nullptr, control);
    // An Adobe link is opened first so that the close through the interface has something to end.
    manager.CreateCommunication(ePluginControllerAdobe);
    control->CloseConnection(SHostLinkControl::kControllerAny);
    EXPECT_EQ(nullptr, manager.GetAdobeLink());
    control->CreateCommunication(SHostLinkControl::kControllerFCPX);
    control->SetPluginType(SHostLinkControl::kPluginFCPX);
    control->SetUsingTimeline(true);
    // An imported project keeps the link's first values, so it can be sent back.
    ASSERT_NE(nullptr, manager.GetFCPXLink());
    EXPECT_EQ("Tunewright Music", Utf8(manager.GetFCPXLink()->GetLibraryName()));
    EXPECT_EQ(6, manager.ActivePlugin());
    EXPECT_TRUE(manager.IsPluginActive());
    EXPECT_FALSE(manager.IsPluginActiveForQF());
}

TEST_F(PluginManagerTest, OnlyOneLinkIsOpenAtATime)
{
    manager.CreateCommunication(ePluginControllerFCPX);
    ASSERT_NE(nullptr, manager.GetFCPXLink());
    // No close comes between the two calls: opening the other kind has to end the FCPX link by
    // itself.
    manager.CreateCommunication(ePluginControllerAdobe);
    EXPECT_EQ(nullptr, manager.GetFCPXLink());
    ASSERT_NE(nullptr, manager.GetAdobeLink());
    manager.SetPluginType(ePlugInPremiereElements);
    EXPECT_EQ(4, manager.ActivePlugin());

    // Asking again for the open kind keeps the link and its state.
    SAdobePluginController* link = manager.GetAdobeLink();
    // The flag backs up the pointer comparison. A link deleted and made anew could land at the
    // same address, so equal pointers alone would not prove that the object and its state were
    // kept.
    link->SetInitialised(true);
    manager.CreateCommunication(ePluginControllerAdobe);
    EXPECT_EQ(link, manager.GetAdobeLink());
    EXPECT_TRUE(link->IsInitialised());
}

TEST_F(PluginManagerTest, DeliveringToAHostWithoutALinkObjectFailsAndLeavesTheLinkOpen)
{
    struct Case
    {
        const char* what;
        ePluginControllerType controller;
        ePlugInType type;
    };
    // Each row opens one kind of link and then names a host type that this link cannot serve. The
    // delivery must fail without closing the link or changing the type, so that the user can still
    // go on from there.
    const Case cases[] = {
        {"Avid Studio has no link here", ePluginControllerAdobe, ePlugInAvidStudio},
        {"an Adobe type without the Adobe link", ePluginControllerFCPX, ePlugInPremierePro},
        {"FCPX without the FCPX link", ePluginControllerAdobe, ePlugInFCPX},
    };
    for (const Case& c : cases)
    {
        manager.CreateCommunication(c.controller);
        manager.SetPluginType(c.type);
        EXPECT_FALSE(manager.ExportPluginToCurator()) << c.what;
        EXPECT_EQ(c.controller, manager.GetControllerType()) << c.what;
        EXPECT_EQ(c.type, manager.GetPluginType()) << c.what;
        // The link survives the failed delivery, so it is closed here to let the next row start
        // without one.
        manager.CloseConnection(ePluginControllerAny);
    }
    EXPECT_TRUE(app.curator.preview.exports.empty());
}

TEST_F(PluginManagerTest, AFCPXDeliveryOfTheCuratorCueClosesTheLinkAndHidesTheFCPXPanel)
{
    SUserPrefs::Get()->SetFCPXTunewrightKeyword(false);
    // The request alone opens the link; no CreateCommunication comes before it.
    manager.OnFCPXRequest(MNotification{SString(u"QVR::FCPX_plugin"), {{SString(u"length"), SString(u"30")}}});
    ASSERT_NE(nullptr, manager.GetFCPXLink());
    app.window.length = STime(30.0);
    // Message 41 asks for the Curator cue's delivery.
    EXPECT_TRUE(manager.OnSendToAdobe());
    EXPECT_EQ(nullptr, manager.GetFCPXLink());
    EXPECT_FALSE(manager.IsPluginActive());
    // The panel hidden, then the search panel refreshed for the link's end.
    ASSERT_GE(app.window.calls.size(), 2u);
    // Just the last two entries are compared, because the request and the delivery may have put
    // others before them. Their order matters: the panel is hidden before the refresh.
    EXPECT_EQ((std::vector<std::string>{"HideFCPX", "AppModeChange"}),
              std::vector<std::string>(app.window.calls.end() - 2, app.window.calls.end()));
    ASSERT_EQ(1u, launched->opened.size());
}

TEST_F(PluginManagerTest, CancelAndQuitCloseTheLinkAndTellTheHost)
{
    MemoryHostChannel channel(manager);
    manager.OnApplicationQuit(); // no link: nothing to tell
    EXPECT_TRUE(channel.Replies().empty());
    manager.CreateCommunication(ePluginControllerAdobe);
    manager.SetPluginType(ePlugInPremierePro);
    manager.OnApplicationQuit();
    EXPECT_EQ(nullptr, manager.GetAdobeLink());
    manager.CreateCommunication(ePluginControllerFCPX);
    manager.SetPluginType(ePlugInFCPX);
    manager.CancelPluginOperation();
    EXPECT_EQ(nullptr, manager.GetFCPXLink());
    // One reply for each closed link, in order: the quit with the Adobe link and the cancel with
    // the FCPX link send the same name. The quit without a link has added nothing.
    EXPECT_EQ((std::vector<std::string>{"ExportCancelled", "ExportCancelled"}), channel.Replies());
}

// The cancel arrives from inside ExportPluginToCurator, while the link's own code is still on the
// call stack. Deleting the link at that moment would leave the running call with a dead object, so
// the deletion has to wait until the call has returned.
TEST_F(PluginManagerTest, ALinkClosedDuringItsOwnExportIsDeletedOnlyAfterItReturns)
{
    manager.OnFCPXRequest(MNotification{SString(u"QVR::FCPX_plugin"), {{SString(u"length"), SString(u"10")}}});
    ASSERT_NE(nullptr, manager.GetFCPXLink());
    // The host gives up while the export runs; the export still writes its file.
    app.curator.preview.onExport = [this](SExportSettings& settings) {
        manager.OnHostCancel(MNotification{SString(u"HostCancel"), {}});
        // The file is written and the export reports success, yet the delivery as a whole must
        // fail: the link it was meant for has ended, and nothing may be opened for the host.
        return WriteSoundFile(settings.m_TargetFile.GetNativePath(), true);
    };
    // Under the address sanitizer a use of the deleted link would end the test here.
    EXPECT_FALSE(manager.ExportPluginToCurator());
    EXPECT_EQ(nullptr, manager.GetFCPXLink());
    EXPECT_TRUE(launched->opened.empty());
    EXPECT_EQ("AppModeChange", app.window.calls.back());
}

TEST_F(PluginManagerTest, EveryEndOfALinkRefreshesTheSearchPanelOnce)
{
    SUserPrefs::Get()->SetFCPXTunewrightKeyword(false);
    // Counts over the whole log since its last clearing, so a test must clear the log just before
    // the step it measures.
    const auto refreshes = [this] {
        return std::count(app.window.calls.begin(), app.window.calls.end(), std::string("AppModeChange"));
    };
    // The ways in which a link can end. Some of them pass through several closing steps, where a
    // refresh at each step would give a count above 1.
    const struct
    {
        const char* what;
        std::function<void()> end;
    } ends[] = {
        {"the cancel command", [this] { manager.CancelPluginOperation(); }},
        {"the host's cancel", [this] { manager.OnHostCancel(MNotification{SString(u"HostCancel"), {}}); }},
        {"the quit", [this] { manager.OnApplicationQuit(); }},
        {"an editor importer that gave up",
         [] { SHostLinkControl::GetExistingInstance()->CloseConnection(SHostLinkControl::kControllerAny); }},
        {"the Curator cue delivered", [this] { EXPECT_TRUE(manager.OnSendToAdobe()); }},
        {"a link of the other kind opened", [this] { manager.CreateCommunication(ePluginControllerAdobe); }},
    };
    for (const auto& e : ends)
    {
        manager.OnFCPXRequest(MNotification{SString(u"QVR::FCPX_plugin"), {{SString(u"length"), SString(u"30")}}});
        app.window.length = STime(30.0);
        ASSERT_EQ(6, manager.ActivePlugin()) << e.what;
        // Cleared after the link is open, so that entries written by the opening do not count
        // towards its end.
        app.window.calls.clear();
        e.end();
        EXPECT_EQ(0, manager.ActivePlugin()) << e.what;
        EXPECT_EQ(1, refreshes()) << e.what;
        // The last row leaves an Adobe link open, whose type is not set and which therefore reads
        // as 0 above. The close comes after the count, so a refresh it causes is not measured.
        manager.CloseConnection(ePluginControllerAny);
    }
    // Without a link nothing ends: the cancel command leaves the panel alone, and the host's
    // own cancel refreshes it once all the same.
    manager.CloseConnection(ePluginControllerAny);
    app.window.calls.clear();
    manager.CancelPluginOperation();
    EXPECT_EQ(0, refreshes());
    // The log is not cleared between the two cancels: the count was 0 after the command, so the 1
    // that follows belongs to the host's cancel.
    manager.OnHostCancel(MNotification{SString(u"HostCancel"), {}});
    EXPECT_EQ(1, refreshes());
}
