/*
 * These tests cover the exchanges with Final Cut Pro other than the import: listing open projects,
 * exporting XML and finding the installed version. Most install a fake bridge for their own scope,
 * set its canned replies, call the static methods and then inspect the recorded events and
 * time-outs. One test installs no bridge, to show how every call fails where application events
 * are unavailable. Version comparison is checked separately, without a bridge.
 */
#include <gtest/gtest.h>

#include "FakeFinalCutPro.h"
#include "foundation/xml/SPropertyList.h"
#include "foundation/xml/SXMLDatabase.h"
#include "project/ProjectFixture.h"
#include "project/fcp/MAppleEventFCP.h"

namespace
{
class MAppleEventFCPTest : public ProjectFixture
{
protected:
    // Writes the file at each call, since an event for a project that does not exist is refused
    // before sending.
    SFileSpec Project() const { return SFileSpec::FromNativePath(m_Tree.Write("Show.fcp")); }
};
} // namespace

TEST(MAppleEventFCPVersion, ComparesDotSeparatedPartsAsIntegers)
{
    struct Case
    {
        // Optional, so that a case can tell a version that is absent from one that is empty.
        std::optional<const char16_t*> installed;
        std::optional<const char16_t*> wanted;
        bool atLeast;
    };
    // Parts compare as numbers from the left: 7.10 is at least 7.9 because 10 exceeds 9, though as
    // text it would sort lower. A wanted version that ends first is met, as 7.0.3 meets 7, but a
    // missing installed part ranks below a written zero, so 7.0 does not meet 7.0.0. Without an
    // installed version the answer is false even when nothing is wanted; with one, an absent or
    // empty wish is met.
    const Case cases[] = {
        {u"7.0.3", u"7", true},
        {u"7.0.3", u"7.0.3", true},
        {u"7.0.3", u"7.1", false},
        {u"7.0.3", u"6.9.9", true},
        {u"7.0", u"7.0.1", false},
        {u"7.0", u"7.0.0", false},
        {u"10.0", u"9.9", true},
        {u"7.10", u"7.9", true},
        {u"7.0.3", u"7.0.10", false},
        {u"7.2b1", u"7.2", true},
        {u"6", u"7", false},
        {std::nullopt, u"7", false},
        {u"", u"7", false},
        {std::nullopt, std::nullopt, false},
        {u"7.0", std::nullopt, true},
        {u"7.0", u"", true},
    };
    for (const Case& c : cases)
    {
        const std::optional<SString> installed = c.installed ? std::optional<SString>(SString(*c.installed)) : std::nullopt;
        const std::optional<SString> wanted = c.wanted ? std::optional<SString>(SString(*c.wanted)) : std::nullopt;
        EXPECT_EQ(MAppleEventFCP::IsVersionAtLeast(installed, wanted), c.atLeast)
            << (installed ? Str(*installed) : "none") << " against " << (wanted ? Str(*wanted) : "none");
    }
}

TEST_F(MAppleEventFCPTest, WithoutApplicationEventsEveryExchangeFailsCleanly)
{
    // The platform's own bridge: nothing can be scripted here.
    const SFileSpec project = Project();
    // No value means the question could not be asked, unlike an empty list, which means no project
    // is open.
    EXPECT_EQ(MAppleEventFCP::FinalCutProjects(), std::nullopt);
    EXPECT_TRUE(MAppleEventFCP::FinalCutProVersion().IsEmpty());
    EXPECT_FALSE(MAppleEventFCP::IsFinalCutProVersionAtLeast(SString(u"7")));
    EXPECT_FALSE(MAppleEventFCP::IsFinalCutProVersionAtLeast(std::nullopt));
    EXPECT_EQ(MAppleEventFCP::CreateXMLDocumentFromFCPProject(project), nullptr);
    EXPECT_EQ(MAppleEventFCP::CreateXMLDocumentFromFCPProjectTOC(project), nullptr);
    EXPECT_EQ(MAppleEventFCP::CreateXMLDocumentFromFCP(project, SString(u"ITEM")), nullptr);
    EXPECT_EQ(MAppleEventFCP::CreateFCPImportXMLDocument({SFileSpec::FromNativePath("/m/a.aif")}, project), nullptr);
    EXPECT_FALSE(MAppleEventFCP::SendAppleEventToFCP(project, {SFileSpec::FromNativePath("/m/a.aif")}));

    MAppleEventFCP event;
    // Initialising needs only the project file, so it succeeds here; the missing bridge shows up
    // first in Send.
    EXPECT_TRUE(event.InitWithProjectToGetXMLFromFCP(project));
    EXPECT_FALSE(event.Send());
    EXPECT_EQ(event.GetErrStatus(), kAppleEventsUnavailable);
    EXPECT_TRUE(event.XmlResults().empty());
}

TEST_F(MAppleEventFCPTest, TheOpenProjectsAreTheReplysProjectFiles)
{
    auto fcp = std::make_shared<FakeFinalCutPro>();
    ScopedAppleEventBridge bridge(fcp);
    // The empty string makes the fake return a record without a project file. It is skipped, so
    // three records give two paths.
    fcp->openProjects = {"/Projects/Show.fcp", "", "/Projects/Trailer Ünd.fcp"};
    const auto projects = MAppleEventFCP::FinalCutProjects();
    ASSERT_TRUE(projects.has_value());
    ASSERT_EQ(projects->size(), 2u);
    EXPECT_EQ(Str((*projects)[0]), "/Projects/Show.fcp");
    EXPECT_EQ(Str((*projects)[1]), "/Projects/Trailer Ünd.fcp");
    ASSERT_EQ(fcp->sent.size(), 1u);
    EXPECT_EQ(fcp->sent[0].eventID, MAppleEventFCP::kListProjects);
    EXPECT_EQ(fcp->sent[0].eventClass, MAppleEventFCP::kSignature);
    EXPECT_TRUE(fcp->sent[0].params.params.empty());
    // Listing waits for a bounded 300 ticks, while the exports tested below pass -1.
    EXPECT_EQ(fcp->timeouts[0], 300);

    fcp->openProjects.clear();
    // A successful reply without projects is an empty list; the failure set up next gives no value
    // at all.
    EXPECT_EQ(MAppleEventFCP::FinalCutProjects(), std::vector<SString>{});
    fcp->failWith[MAppleEventFCP::kListProjects] = -600;
    EXPECT_EQ(MAppleEventFCP::FinalCutProjects(), std::nullopt);
}

TEST_F(MAppleEventFCPTest, TheProjectsXMLExportsAreParsedDocuments)
{
    auto fcp = std::make_shared<FakeFinalCutPro>();
    ScopedAppleEventBridge bridge(fcp);
    const SFileSpec project = Project();
    fcp->projectXML = "<xmeml version=\"4\"><project><name>Show</name></project></xmeml>";
    fcp->items["ITEM-1"] = "<xmeml version=\"4\"><clip><name>One</name></clip></xmeml>";

    const auto whole = MAppleEventFCP::CreateXMLDocumentFromFCPProject(project);
    ASSERT_NE(whole, nullptr);
    EXPECT_EQ(Str(whole->GetValueString(SString(u"xmeml/project/name"))), "Show");
    const auto toc = MAppleEventFCP::CreateXMLDocumentFromFCPProjectTOC(project);
    ASSERT_NE(toc, nullptr);
    const auto item = MAppleEventFCP::CreateXMLDocumentFromFCP(project, SString(u"ITEM-1"));
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(Str(item->GetValueString(SString(u"xmeml/clip/name"))), "One");
    // The fake has no such item and refuses it, yet the request was sent, so it counts among the
    // four events below.
    EXPECT_EQ(MAppleEventFCP::CreateXMLDocumentFromFCP(project, SString(u"ITEM-2")), nullptr);

    ASSERT_EQ(fcp->sent.size(), 4u);
    // The fake answers both kinds of project export with the same text, so only the event id shows
    // that the second call asked for the contents list.
    EXPECT_EQ(fcp->sent[1].eventID, MAppleEventFCP::kExportTOC);
    for (const MAppleEventMessage& event : fcp->sent)
    {
        EXPECT_EQ(event.params.Find(MAppleEventFCP::kKeyProject, MAppleEventValue::Type::file)->text, project.GetNativePath());
        EXPECT_EQ(event.params.Find(MAppleEventFCP::kKeyVersion, MAppleEventValue::Type::real)->real, 4.0);
    }
    for (long timeout : fcp->timeouts)
        EXPECT_EQ(timeout, -1);
}

TEST_F(MAppleEventFCPTest, TheInstalledVersionIsTheBundlesShortVersion)
{
    auto fcp = std::make_shared<FakeFinalCutPro>();
    ScopedAppleEventBridge bridge(fcp);
    // The fake returns this folder when asked for Final Cut Pro's bundle identifier; the version
    // is then read from the Info.plist inside it.
    fcp->bundle = m_Tree.Folder("Applications/Final Cut Pro.app");
    ASSERT_EQ(SPropertyList::WriteFile(fcp->bundle + "/Contents/Info.plist",
                                       {{"CFBundleShortVersionString", SPropertyValue::String("7.0.3")},
                                        {"CFBundleIdentifier", SPropertyValue::String("com.apple.FinalCutPro")}}),
              0);
    EXPECT_EQ(Str(MAppleEventFCP::FinalCutProVersion()), "7.0.3");
    EXPECT_TRUE(MAppleEventFCP::IsFinalCutProVersionAtLeast(SString(u"7")));
    EXPECT_FALSE(MAppleEventFCP::IsFinalCutProVersionAtLeast(SString(u"7.1")));
    // No wanted version is met by any installed one, so this only asks whether a version can be
    // read.
    EXPECT_TRUE(MAppleEventFCP::IsFinalCutProVersionAtLeast(std::nullopt));

    // A bundle without a readable short version has none.
    ASSERT_EQ(SPropertyList::WriteFile(fcp->bundle + "/Contents/Info.plist",
                                       {{"CFBundleShortVersionString", SPropertyValue::Integer(7)}}),
              0);
    // The number 7 is not taken as a version: the value must be a string. The new result also
    // shows that the file is read again at each call.
    EXPECT_TRUE(MAppleEventFCP::FinalCutProVersion().IsEmpty());
    m_Tree.Write("Applications/Final Cut Pro.app/Contents/Info.plist", "<plist");
    EXPECT_TRUE(MAppleEventFCP::FinalCutProVersion().IsEmpty());
    // With the property list unreadable there is no installed version, so even the open
    // requirement fails.
    EXPECT_FALSE(MAppleEventFCP::IsFinalCutProVersionAtLeast(std::nullopt));
}
