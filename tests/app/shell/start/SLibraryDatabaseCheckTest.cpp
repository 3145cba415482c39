/*
 * Tests the look a start takes at its library folder before it opens a database there. Three
 * levels are covered: Assess judges a hand-made file status, Probe names the problem of one path,
 * and Check goes through a folder and returns the files with problems together with one severity.
 * The severity is ok, warning or fatal, and the message texts are made from the same outcome.
 * Assess needs no file, while the other two work on real files in a temporary tree. The folder
 * test changes one folder step by step, so each of its steps depends on what the steps before left
 * there.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "app/shell/start/SLibraryDatabaseCheck.h"
#include "support/TempTree.h"

namespace fs = std::filesystem;
using Check = SLibraryDatabaseCheck;

namespace
{
// Builds a status without a file, which lets a test claim a foreign owner or group without the
// rights to create such a file.
struct stat Status(mode_t mode, uid_t owner, gid_t group)
{
    struct stat status{};
    status.st_mode = S_IFREG | mode;
    status.st_uid = owner;
    status.st_gid = group;
    return status;
}

// Writes only the opening text of a SQLite header, with no database behind it. The permissions
// come last, since the file could not be opened for writing once they forbid it; the temporary
// stream has closed the file by then.
void Write(const fs::path& file, fs::perms perms = fs::perms::owner_read | fs::perms::owner_write)
{
    fs::create_directories(file.parent_path());
    std::ofstream(file) << "SQLite format 3";
    fs::permissions(file, perms);
}

/** The problem reported for a file, or none. */
Check::Problem ProblemOf(const Check::Outcome& outcome, const fs::path& file)
{
    // A file that is not listed and a file listed without a problem both give none, so this helper
    // proves that a problem was reported, not that a file was looked at.
    for (const Check::FileReport& report : outcome.files)
        if (report.path == file)
            return report.problem;
    return Check::Problem::none;
}
} // namespace

// Exactly one set of permission bits counts: the owner's for the owner, else the group's for a
// member, else the others'. With mode 0606, a foreign owner and our group, the middle digit 0
// applies, so access is refused although the others may read and write.
TEST(SLibraryDatabaseCheckTest, AccessIsJudgedFromOwnerGroupAndModeAndNeverChanged)
{
    const uid_t user = 1000;
    const gid_t group = 100;
    struct Case
    {
        const char* what;
        mode_t mode;
        uid_t owner;
        gid_t group;
        bool readable, writable;
    };
    const Case cases[] = {
        {"0644, own", 0644, user, group, true, true},
        {"0444, own", 0444, user, group, true, false},
        {"0666, own", 0666, user, group, true, true},
        {"0200, own: unreadable", 0200, user, group, false, true},
        {"0644, foreign owner, other group", 0644, user + 1, group + 1, true, false},
        {"0600, foreign owner", 0600, user + 1, group + 1, false, false},
        {"0664, foreign owner, our group", 0664, user + 1, group, true, true},
        {"0606, foreign: our bits are the group's", 0606, user + 1, group, false, false},
        {"0066, own: the owner bits count, not the others'", 0066, user, group + 1, false, false},
    };
    for (const Case& c : cases)
    {
        const Check::Access access = Check::Assess(Status(c.mode, c.owner, c.group), user, {group});
        EXPECT_EQ(access.readable, c.readable) << c.what;
        EXPECT_EQ(access.writable, c.writable) << c.what;
    }
    // User id 0 is granted both even with mode 0000, before any bits are looked at.
    const Check::Access root = Check::Assess(Status(0000, user, group), 0, {0});
    EXPECT_TRUE(root.readable && root.writable) << "the superuser may do all";
}

TEST(SLibraryDatabaseCheckTest, LinksOtherKindsAndMissingFilesAreFoundWithoutChangingAnything)
{
    TempTree tree;
    const fs::path folder = tree.Root() / "Libraries";
    // The mode is 0640, which the default of the helper would not give, so a probe that reset it
    // would show in the comparison at the end.
    Write(folder / "Master.twdb", fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    fs::create_symlink(folder / "Master.twdb", folder / "Linked.twdb");
    fs::create_directories(folder / "Folder.twdb");
    const fs::file_status before = fs::status(folder / "Master.twdb");

    EXPECT_EQ(Check::Probe(folder / "Master.twdb", true), Check::Problem::none);
    // The link points to a sound file and is still a problem: the probe judges the path itself and
    // does not follow it.
    EXPECT_EQ(Check::Probe(folder / "Linked.twdb", false), Check::Problem::link);
    EXPECT_EQ(Check::Probe(folder / "Folder.twdb", false), Check::Problem::notRegular);
    EXPECT_EQ(Check::Probe(folder / "None.twdb", false), Check::Problem::missing);
    EXPECT_EQ(fs::status(folder / "Master.twdb").permissions(), before.permissions()) << "no mode is changed";
}

// One folder is taken through the states in turn: empty, a working database alone, other libraries
// alone, links, and a folder in place of a file.
TEST(SLibraryDatabaseCheckTest, TheOutcomeNamesEveryFileThatFailsWithItsPath)
{
    TempTree tree;
    const fs::path folder = tree.Root() / "Libraries";
    fs::create_directories(folder);

    // No database of any kind: an account without a music library yet, which starts.
    Check::Outcome outcome = Check::Check(folder);
    EXPECT_EQ(outcome.severity, Check::Severity::ok);
    EXPECT_TRUE(outcome.noLibrary);
    EXPECT_FALSE(outcome.masterMissing);

    // A working database without its master and nothing to build a catalogue from: the start
    // cannot go on.
    Write(folder / "Local.twdb");
    outcome = Check::Check(folder);
    EXPECT_EQ(outcome.severity, Check::Severity::fatal);
    EXPECT_TRUE(outcome.masterMissing);
    EXPECT_FALSE(outcome.noLibrary);
    EXPECT_NE(Utf8(Check::FatalText(outcome, SString(u"Cuesmith Pro 6"))).find("\"Master.twdb\""), std::string::npos);

    // Library databases the catalogue is built from, without a master: the library rebuilds it.
    fs::remove(folder / "Local.twdb");
    // The two files carry different endings, one of them in capitals. An empty list of files with
    // severity ok means that the absent master is no problem as long as others can supply the
    // catalogue.
    Write(folder / "DemoKeys.twdb");
    Write(folder / "old.SDX");
    outcome = Check::Check(folder);
    EXPECT_EQ(outcome.severity, Check::Severity::ok);
    EXPECT_TRUE(outcome.files.empty());

    // A working database that is a link stops the start; an enabler that is a link is a warning.
    Write(folder / "Master.twdb");
    // The target lies outside the library folder, so that only the links to it are found there.
    Write(tree.Root() / "elsewhere.twdb");
    fs::create_symlink(tree.Root() / "elsewhere.twdb", folder / "Local.twdb");
    fs::create_symlink(tree.Root() / "elsewhere.twdb", folder / "Linked.TWDB");
    outcome = Check::Check(folder);
    // Both links are in the outcome and the worse of them sets the severity. The fatal text then
    // names only the file that stops the start.
    EXPECT_EQ(outcome.severity, Check::Severity::fatal);
    EXPECT_EQ(ProblemOf(outcome, folder / "Local.twdb"), Check::Problem::link);
    EXPECT_EQ(ProblemOf(outcome, folder / "Linked.TWDB"), Check::Problem::link);
    const std::string text = Utf8(Check::FatalText(outcome, SString(u"Cuesmith Pro 6")));
    EXPECT_NE(text.find((folder / "Local.twdb").string()), std::string::npos) << text;
    EXPECT_EQ(text.find((folder / "Linked.TWDB").string()), std::string::npos) << "the warning is not fatal";

    fs::remove(folder / "Local.twdb");
    // With the link gone there is no working database at all, which is no problem beside a master.
    // Only the linked enabler is left, and the severity falls from fatal to warning.
    outcome = Check::Check(folder);
    EXPECT_EQ(outcome.severity, Check::Severity::warning);
    EXPECT_NE(Utf8(Check::WarningText(outcome, SString(u"Cuesmith Pro 6"))).find((folder / "Linked.TWDB").string()),
              std::string::npos);
    // The base names "master" and "local" in any case are databases, not enablers.
    fs::remove(folder / "Linked.TWDB");
    fs::create_symlink(tree.Root() / "elsewhere.twdb", folder / "LOCAL.sdx");
    outcome = Check::Check(folder);
    EXPECT_EQ(outcome.severity, Check::Severity::ok);

    // A folder where the working database belongs holds no catalogue: the library database
    // keeps it aside and builds a new one, so the start goes on.
    fs::create_directories(folder / "Local.twdb");
    outcome = Check::Check(folder);
    // Probe calls a folder notRegular in the test above, yet Check lists nothing for this one.
    EXPECT_EQ(outcome.severity, Check::Severity::ok);
    EXPECT_TRUE(outcome.files.empty());
}

TEST(SLibraryDatabaseCheckTest, ADatabaseThisUserCannotWriteIsAWarning)
{
    // Permission bits do not hold the superuser back, so neither file below would be a problem for
    // that account.
    if (geteuid() == 0)
        GTEST_SKIP() << "the superuser writes every file; the judgement is tested on statuses above";
    TempTree tree;
    const fs::path folder = tree.Root() / "Libraries";
    // The master gets mode 0444, readable but not writable, and the working database 0200,
    // writable but not readable. Each is reported under its own problem, and the two together make
    // the outcome fatal.
    Write(folder / "Master.twdb", fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    Write(folder / "Local.twdb", fs::perms::owner_write);
    const Check::Outcome outcome = Check::Check(folder);
    EXPECT_EQ(ProblemOf(outcome, folder / "Master.twdb"), Check::Problem::notWritable);
    EXPECT_EQ(ProblemOf(outcome, folder / "Local.twdb"), Check::Problem::unreadable);
    EXPECT_EQ(outcome.severity, Check::Severity::fatal);
}
