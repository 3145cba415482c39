/*
 * Runs short hand-written update lists through the manager and checks which entries it keeps,
 * where it would put their files and what it deletes. The list tests take one path: a new
 * UpdateFixture, OpenList with the Update elements, then ReadXMLUpdates to fill a vector. From
 * there DetermineRequiredUpdates prunes that vector in place, or DetermineFileLocations turns one
 * entry into target paths. Files, folders and version overrides have to be set before the call
 * that consults them. Rule variants are kept as table rows, so a new rule usually needs only a new
 * row.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "store/update/SUpdateFileRules.h"
#include "store/update/SUpdateInfo.h"
#include "store/update/SUpdateMgr.h"
#include "store/UpdateFixture.h"

namespace {

// One row of the filter table. The element is the whole list, so filtering leaves either one entry
// or none.
struct FilterCase
{
    // Printed when the row fails, and also searched by the test: a text containing "successful"
    // switches off the status check, so rewording it can change what is tested.
    const char* why;
    std::string update; // one Update element
    // Besides staying in the list, a required entry must end as Ready, and one that is not
    // required as Discarded.
    bool required;
};

// The application is 6.0.8 (6.08), the installed list version 5, this build "LINUX" in English.
// news/exists.txt exists; news/missing.txt does not; news/v3.xml holds Version 3.
const std::vector<FilterCase>& FilterCases()
{
    // Neighbouring rows differ in one condition, so a failure points at one rule. Both product
    // bounds are strict: the application reads as 6.08, so product_gt 6.08 and product_lt 6.08
    // each drop the entry, while product_gt 6.07 with product_lt 0 keeps it, as 6.07 < 6.08 < 999.
    // NewVersion is held against the Version inside the file: v3.xml has 3, so 3 drops the entry
    // and 4 keeps it.
    static const std::vector<FilterCase> cases = {
        {"a discarded entry is dropped", R"(<Update status="Discarded"><Message lang="en">n</Message></Update>)", false},
        {"a successful entry is kept unexamined", R"(<Update status="Success" platform="WIN"/>)", true},
        {"a version not above the installed one", R"(<Update version="5"><File mode="Replace">missing.txt</File></Update>)", false},
        {"a newer version of a missing file", R"(<Update version="6"><File mode="Replace">missing.txt</File></Update>)", true},
        {"another platform", R"(<Update platform="MAC"><Message lang="en">n</Message></Update>)", false},
        {"this platform", R"(<Update platform="LINUX"><Message lang="en">n</Message></Update>)", true},
        {"an unknown platform means any", R"(<Update platform="BeOS"><Message lang="en">n</Message></Update>)", true},
        {"another product", R"(<Update product="KD"><Message lang="en">n</Message></Update>)", false},
        {"any product tag", R"(<Update><producttag>pro</producttag><Message lang="en">n</Message></Update>)", false},
        {"version equal to product_gt", R"(<Update product_gt="6.08"><Message lang="en">n</Message></Update>)", false},
        {"version equal to product_lt", R"(<Update product_lt="6.08"><Message lang="en">n</Message></Update>)", false},
        {"product_lt 0 reads 999", R"(<Update product_gt="6.07" product_lt="0"><Message lang="en">n</Message></Update>)", true},
        {"another language", R"(<Update lang="de"><Message lang="de">n</Message></Update>)", false},
        {"an instruction", R"(<Update><instruction>notify</instruction></Update>)", true},
        {"neither file nor message", R"(<Update name="empty"/>)", false},
        {"unversioned Replace of an existing file", R"(<Update><File mode="Replace">exists.txt</File></Update>)", false},
        {"unversioned Replace of a missing file", R"(<Update><File mode="Replace">missing.txt</File></Update>)", true},
        {"Remove of an existing file", R"(<Update><File mode="Remove">exists.txt</File></Update>)", true},
        {"Remove of a missing file", R"(<Update><File mode="Remove">missing.txt</File></Update>)", false},
        {"XML without NewVersion", R"(<Update><File mode="Update" type="XML">v3.xml</File></Update>)", true},
        {"XML already at NewVersion", R"(<Update><File mode="Update" type="XML">v3.xml</File><NewVersion>3</NewVersion></Update>)", false},
        {"XML below NewVersion", R"(<Update><File mode="Update" type="XML">v3.xml</File><NewVersion>4</NewVersion></Update>)", true},
        {"Install is always required", R"(<Update><File mode="Install" location="UpdatePackages">p.twup</File></Update>)", true},
        {"the queue's file moves are required",
         R"(<Update name="MoveFiles"><Source local="True">/x/Sound Files</Source><File location="SoundFiles" mode="Move">/x/Sound Files</File></Update>)",
         true},
        // Safe forms: code is never installed from a list, so these are refused where the
        // list format would install them.
        {"refused: binary file", R"(<Update><File mode="Update" type="BIN">exists.txt</File></Update>)", false},
        {"refused: application folder", R"(<Update><File mode="Install" location="InstallDir">x</File></Update>)", false},
        {"refused: plug-ins folder", R"(<Update><File mode="Install" location="Exporters">x</File></Update>)", false},
        {"refused: search of the application folder", R"(<Update><File mode="Install" location="Find">x</File></Update>)", false},
        {"refused: a file name leading out", R"(<Update><File mode="Replace" SubFolder="../../x">missing.txt</File></Update>)", false},
    };
    return cases;
}

} // namespace

TEST(SUpdateList, TheFilterKeepsExactlyTheEntriesThisInstallationNeeds)
{
    for (const FilterCase& c : FilterCases())
    {
        // A new fixture for each row keeps files and statuses left by one row from deciding the
        // next.
        UpdateFixture fixture;
        fixture.m_Tree.Write("news/exists.txt");
        // Written before the filter runs, since the XML rows compare NewVersion with this Version
        // element.
        fixture.m_Tree.Write("news/v3.xml", "<Doc><Version>3</Version></Doc>");
        ASSERT_TRUE(fixture.OpenList(c.update)) << c.why;
        std::vector<SUpdateInfo> list;
        ASSERT_EQ(1, fixture.m_Manager->ReadXMLUpdates(list)) << c.why;
        // Copied before filtering, because a dropped entry leaves the vector. The copy shares its
        // state with the original, so the status set by the filter can still be read through it.
        SUpdateInfo entry = list.front();
        fixture.m_Manager->DetermineRequiredUpdates(list);
        EXPECT_EQ(c.required ? 1u : 0u, list.size()) << c.why;
        // The entry that arrives as Success is kept without being examined, so the pairing of kept
        // with Ready is not asserted for it.
        if (std::string(c.why).find("successful") == std::string::npos)
        {
            EXPECT_EQ(c.required ? SUpdateInfo::eStatusReady : SUpdateInfo::eStatusDiscarded, entry.GetUpdateStatus())
                << c.why;
        }
    }
}

TEST(SUpdateList, DottedVersionsReadAsTheListsDecimals)
{
    // The parts must count as numbers. Joining the digits after the first dot would give 1.100 and
    // 1.99 and rank 1.10.0 below 1.9.9.
    EXPECT_GT(SAppInfoBase::VersionNumber(U8("1.10.0")), SAppInfoBase::VersionNumber(U8("1.9.9")));
    EXPECT_DOUBLE_EQ(6.08, SAppInfoBase::VersionNumber(U8("6.0.8")));
    UpdateFixture fixture;
    // Replaces the application version that the filter compares with. A list writes 1.9.9 as 1.99,
    // just as 6.0.8 reads as 6.08, so the entry survives only if 1.10.0 reads above 1.99.
    fixture.m_Manager->m_Version = "1.10.0";
    ASSERT_TRUE(fixture.OpenList(R"(<Update product_gt="1.99"><Message lang="en">n</Message></Update>)"));
    std::vector<SUpdateInfo> list;
    fixture.m_Manager->ReadXMLUpdates(list);
    fixture.m_Manager->DetermineRequiredUpdates(list);
    EXPECT_EQ(1u, list.size()) << "1.10.0 is above 1.9.9";
}

TEST(SUpdateList, ADiscardedLocalEntryDeletesItsSourceOnlyInsideTheUpdatersFolders)
{
    UpdateFixture fixture;
    const std::string mine = fixture.m_Tree.Write("packs/work/old.twup");
    const std::string users = fixture.m_Tree.Write("documents/keep.txt");
    // The WIN platform gets each entry discarded on this build, which is what brings its local
    // source up for deletion. %F stands for the file name and %P for the folder, filled in below.
    const std::string update = R"(<Update platform="WIN"><File>%F</File><Source local="True">%F</Source><LocalPath>%P</LocalPath></Update>)";
    auto entry = [&](const std::string& name, const std::string& folder) {
        std::string text = update;
        // Replaces both occurrences of %F, in File and in Source. The loop ends when none is left,
        // so a name must not itself contain %F.
        for (std::string::size_type at; (at = text.find("%F")) != std::string::npos;)
            text.replace(at, 2, name);
        text.replace(text.find("%P"), 2, folder);
        return text;
    };
    // The third entry names the user's file through packs/../documents. Its text begins with the
    // updater's own folder, so comparing path prefixes without resolving the ".." would let the
    // file be deleted.
    ASSERT_TRUE(fixture.OpenList(entry("old.twup", fixture.m_Tree.Path("packs/work")) +
                                 entry("keep.txt", fixture.m_Tree.Path("documents")) +
                                 entry("keep.txt", fixture.m_Tree.Path("packs/../documents"))));
    std::vector<SUpdateInfo> list;
    ASSERT_EQ(3, fixture.m_Manager->ReadXMLUpdates(list));
    fixture.m_Manager->DetermineRequiredUpdates(list);
    // All three entries are dropped, whether or not their source file was deleted.
    EXPECT_TRUE(list.empty());
    EXPECT_FALSE(TempTree::Exists(mine)) << "the updater's own work file goes";
    EXPECT_TRUE(TempTree::Exists(users)) << "a list never deletes a user's file";
}

TEST(SUpdateList, TargetsStayInsideTheirLocationAndRefusalsCreateNothing)
{
    struct Location
    {
        const char* name;
        std::vector<std::string> folders; // empty: refused
    };
    // Two folders mean that one entry yields two targets, one in each library, in this order.
    const std::vector<Location> locations = {
        {"Nowhere", {}},
        {"Find", {}},
        {"InstallDir", {}},
        {"Libraries", {"lib1/Libraries", "lib2/Libraries"}},
        {"SoundFiles", {"lib1/Sound Files", "lib2/Sound Files"}},
        {"Documentation", {"help"}},
        {"News", {"news"}},
        {"Projects", {"demos"}},
        {"Blocking", {"lib1/Encoding", "lib2/Encoding"}},
        {"Exporters", {}},
        {"UpdatePackages", {"packs"}},
        {"HitFiles", {"hits"}},
        {"Previews", {"previews"}},
    };
    // The flag says whether the subfolder stays inside its location. "a/../../b" starts inside,
    // but goes down one level and up two, so it ends beside the location.
    const std::vector<std::pair<std::string, bool>> subFolders = {
        {"", true}, {"a/b", true}, {"../x", false}, {"/abs", false}, {"a/../../b", false}};
    for (const Location& location : locations)
        for (const auto& [sub, allowed] : subFolders)
        {
            // Allowed combinations create folders, so a shared fixture would blur the later
            // comparisons of snapshots.
            UpdateFixture fixture;
            const std::string why = std::string(location.name) + " with \"" + sub + "\"";
            ASSERT_TRUE(fixture.OpenList("<Update><File mode=\"Replace\" location=\"" + std::string(location.name) +
                                         "\" SubFolder=\"" + sub + "\">f.dat</File></Update>"));
            std::vector<SUpdateInfo> list;
            fixture.m_Manager->ReadXMLUpdates(list);
            // Taken after the list is opened and read, so only what DetermineFileLocations creates
            // can make a difference.
            const std::vector<std::string> before = fixture.Snapshot();
            std::vector<SFileSpec> targets;
            // Called without the filter, so entries that the filter would drop are resolved here
            // as well.
            fixture.m_Manager->DetermineFileLocations(list.front(), targets);
            std::vector<std::string> paths;
            // An invalid target becomes an empty string, which lets refused and resolved targets
            // be compared in one list.
            for (const SFileSpec& target : targets)
                paths.push_back(target.IsValid() ? target.GetNativePath() : std::string());
            std::vector<std::string> expected;
            // A refused location gives a single invalid target, whatever the subfolder. An
            // accepted location with a bad subfolder gives one for each folder: Libraries with
            // "../x" expects two empty strings, while Libraries with "a/b" expects
            // lib1/Libraries/a/b/f.dat and the same under lib2.
            if (location.folders.empty())
                expected = {""};
            else
                for (const std::string& folder : location.folders)
                    expected.push_back(allowed ? fixture.m_Tree.Path(folder + "/" + (sub.empty() ? "" : sub + "/") + "f.dat")
                                               : std::string());
            EXPECT_EQ(expected, paths) << why;
            if (!allowed || location.folders.empty())
            {
                EXPECT_EQ(before, fixture.Snapshot()) << why << ": a refusal makes nothing";
            }
            else
                for (const std::string& path : paths)
                    EXPECT_TRUE(std::filesystem::is_directory(std::filesystem::path(path).parent_path()))
                        << why << ": the target's folders are made";
        }
}

TEST(SUpdateList, FileNamesAndSymlinksCannotLeadOut)
{
    UpdateFixture fixture;
    // The link lies inside news but points to documents, so "docs/f" looks harmless as text and is
    // caught only by following the link.
    std::filesystem::create_directory_symlink(fixture.m_Tree.Path("documents"), fixture.m_Tree.Path("news/docs"));
    const SFileSpec news = fixture.m_Tree.Spec("news", true);
    // The first four rows put the fault in the file name: a separator, "..", "." and nothing at
    // all. The others put it in the subfolder: the link, a climb written with backslashes and a
    // drive letter, which are refused on this platform too.
    const std::vector<std::pair<std::string, std::string>> refused = {
        {"", "x/y"}, {"", ".."}, {"", "."}, {"", ""}, {"docs", "f"}, {"a\\..\\..", "f"}, {"C:/x", "f"}};
    for (const auto& [sub, name] : refused)
    {
        // Both start empty on each turn, so the checks below show that a refusal leaves the target
        // invalid and does give a reason.
        SFileSpec target;
        SString reason;
        EXPECT_FALSE(SUpdateFileRules::ResolveTarget(news, U8(sub), U8(name), target, reason)) << sub << " | " << name;
        EXPECT_FALSE(target.IsValid());
        EXPECT_FALSE(reason.IsEmpty());
    }
}

TEST(SUpdateInfo, MissingValuesReadAsTheirDefaults)
{
    UpdateFixture fixture;
    // The first entry has no File element and hardly a usable value; the second has a File but no
    // Message. Between them they reach the different fallbacks.
    ASSERT_TRUE(fixture.OpenList(R"(<Update product_lt="0" product_gt="abc" copy="TRUE">)"
                                 R"(<Source local="true">/somewhere/pack.twup</Source>)"
                                 R"(<Message lang="de" title="Titel">Text</Message></Update>)"
                                 R"(<Update name="Named"><File DontEncrypt="TRUE" display="true">f.txt</File></Update>)"));
    std::vector<SUpdateInfo> list;
    ASSERT_EQ(2, fixture.m_Manager->ReadXMLUpdates(list));
    const SUpdateInfo& bare = list[0];
    EXPECT_EQ(SUpdateInfo::eLocationNews, bare.GetFileLocation()) << "no File reads as News";
    EXPECT_EQ(SUpdateInfo::eIconInformation, bare.GetIcon());
    EXPECT_EQ("pack.twup", Str(bare.GetFile())) << "the source's file name";
    // An upper bound of 0 means no limit and reads as 999. The lower bound "abc" is not a number
    // and reads as 0.
    EXPECT_DOUBLE_EQ(999.0, bare.GetTargetProductVersionLT());
    EXPECT_DOUBLE_EQ(0.0, bare.GetTargetProductVersionGT());
    EXPECT_FALSE(bare.IsUpdateFileLocal()) << "only exactly True is true";
    EXPECT_TRUE(bare.ShouldCopy()) << "copy is read in any case";
    EXPECT_EQ(0, bare.GetVersion());
    EXPECT_EQ(SUpdateInfo::eStatusNone, bare.GetUpdateStatus());
    EXPECT_FALSE(bare.GetDate().IsValid());
    EXPECT_EQ("UPDATEINFO_DEFAULT_MESSAGE", Str(bare.GetMessageTitle())) << "a German message is not read in English";
    EXPECT_EQ("UPDATEINFO_NO_INFO", Str(bare.GetMessage()));
    const SUpdateInfo& named = list[1];
    // Without a message the title falls back to the entry's name; the default text seen above is
    // used when there is no name either.
    EXPECT_EQ("Named", Str(named.GetMessageTitle()));
    EXPECT_TRUE(named.GetDontEncrypt());
    // The value "true" is not enough for display, although "TRUE" is accepted for DontEncrypt.
    EXPECT_FALSE(named.UpdateRequiresDisplay());
    EXPECT_EQ(SUpdateInfo::eLocationNews, named.GetFileLocation()) << "an empty location reads as News";
    EXPECT_EQ(SUpdateInfo::eIconInformation, named.GetIcon());
}

TEST(SUpdateInfo, ConversionsAndSharedViews)
{
    // Location names are matched with their case, so "news" gives None, whereas an empty text
    // gives News.
    EXPECT_EQ(SUpdateInfo::eLocationNone, SUpdateInfo::StringToLocation(U8("news")));
    EXPECT_EQ(SUpdateInfo::eLocationNews, SUpdateInfo::StringToLocation(SString()));
    // Each location from 1 up must survive the trip to text and back, so a new value needs an
    // entry in both conversions.
    for (int l = 1; l < SUpdateInfo::kLocationCount; ++l)
        EXPECT_EQ(l, SUpdateInfo::StringToLocation(SUpdateInfo::LocationToString(SUpdateInfo::eUpdateLocation(l))));
    for (int s : {1, 3, 4, 5})
        EXPECT_EQ(s, SUpdateInfo::StringToUpdateStatus(SUpdateInfo::UpdateStatusToString(SUpdateInfo::eUpdateStatus(s))));
    EXPECT_TRUE(SUpdateInfo::UpdateStatusToString(SUpdateInfo::eStatusNone).IsEmpty());
    EXPECT_EQ(SUpdateInfo::eFileTWDB, SUpdateInfo::StringToFileType(U8("TWDB")));
    EXPECT_EQ(SUpdateInfo::eFileNone, SUpdateInfo::StringToFileType(U8("twdb")));
    EXPECT_EQ(SUpdateInfo::eTypeInstall, SUpdateInfo::StringToUpdateType(U8("Install")));
    EXPECT_FALSE(SUpdateInfo::StringToBoolean(U8("true")));

    UpdateFixture fixture;
    ASSERT_TRUE(fixture.OpenList(R"(<Update><Message lang="en" title="T">M</Message></Update>)"));
    std::vector<SUpdateInfo> list;
    fixture.m_Manager->ReadXMLUpdates(list);
    // Copying an entry gives a second view of the same data: the status set through list[0] shows
    // in the copy, and the path set through the copy shows in list[0].
    SUpdateInfo copy = list[0];
    list[0].SetUpdateStatus(SUpdateInfo::eStatusFailed);
    EXPECT_EQ(SUpdateInfo::eStatusFailed, copy.GetUpdateStatus());
    EXPECT_EQ("T", Str(copy.GetMessageTitle()));
    EXPECT_EQ("M", Str(copy.GetMessage()));
    // Given a file, the setter keeps only its folder: packs/a.twup reads back as packs.
    copy.SetLocalPath(fixture.m_Tree.Spec("packs/a.twup"));
    std::string folder = list[0].GetLocalPath().GetNativePath();
    // A folder's native path may end in a slash, which the expected path lacks. The size check
    // leaves a bare "/" alone.
    if (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    EXPECT_EQ(fixture.m_Tree.Path("packs"), folder) << "a file's folder";
}
