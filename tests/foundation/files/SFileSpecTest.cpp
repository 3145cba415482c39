/*
 * Pins down how SFileSpec turns path text into a path, a URL and a name, and how it then acts on
 * the real file system. The first tests work on text alone, with a made-up mount table where
 * volume names matter; the later ones use a TempTree for existence, locks, renaming, permissions
 * and times. Mount table, URL opener and environment are replaced for single tests and must be put
 * back, since the other tests share the process. Setters return 0 or a negative code, and nearly
 * every refusal is followed by a look at what the spec still holds.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>

#include "support/ScopedEnvironment.h"
#include "support/TempTree.h"
#include "foundation/time/SDateTime.h"
#include "foundation/files/SFileSpec.h"
#include "platform/files/MountTable.h"
#include "platform/process/UrlOpener.h"
#include "JuceHeader.h"

namespace
{
// Installs a mount table in which one volume "Disk" is mounted below /media/tester.
class WithMounts
{
public:
    WithMounts()
    {
        // The second argument is the folder below which volumes appear. It gives a volume that is
        // not mounted a path as well: "Gone:x" becomes /media/tester/Gone/x.
        platform::SetMountTable(std::make_shared<platform::MemoryMountTable>(
            std::vector<platform::MountPoint>{{"/", "ext4", "/dev/vda", false},
                                              {"/media/tester/Disk", "hfsplus", "/dev/sdb1", false}},
            std::vector<std::string>{"/media/tester"}));
    }
    // Null takes the made-up table out again, so a later test does not find a volume "Disk".
    ~WithMounts() { platform::SetMountTable(nullptr); }
};

// Gives the expected path of relative text, which depends on where the tests are started. It is
// empty if the folder cannot be read.
std::string Cwd()
{
    char buffer[4096];
    return getcwd(buffer, sizeof buffer) != nullptr ? buffer : "";
}
} // namespace

TEST(SFileSpec, TellsTheKindsOfPathTextApart)
{
    WithMounts mounts;
    struct Case
    {
        const char* text;
        bool valid;
        std::string path;
        const char* url;
    };
    // The path is the decoded form and the URL the escaped one: "a%20b.zip" is "a b.zip" in the
    // path, and the query is in neither. For a share, the server name appears only in the URL, so
    // the path alone does not identify the file.
    const Case cases[] = {
        {"/Users/a/b.wav", true, "/Users/a/b.wav", "file:///Users/a/b.wav"},
        {"Disk:Folder:b.wav", true, "/media/tester/Disk/Folder/b.wav", "file:///media/tester/Disk/Folder/b.wav"},
        {"Gone:x", true, "/media/tester/Gone/x", nullptr},          // not mounted: where it would be
        {"Disk:a/b", true, "/media/tester/Disk/a:b", nullptr},      // "/" in an HFS name is ":" on disk
        {"file:///tmp/x", true, "/tmp/x", "file:///tmp/x"},
        {"https://example.com/dl/a%20b.zip?k=1", true, "/dl/a b.zip", "https://example.com/dl/a%20b.zip?k=1"},
        {"C:\\Music\\b.wav", true, "/C:/Music/b.wav", "file:///C:/Music/b.wav"},
        {"\\\\server\\share\\b.wav", true, "/share/b.wav", "file://server/share/b.wav"},
        {"/tmp/a b/\xC3\xBC.wav", true, "/tmp/a b/\xC3\xBC.wav", "file:///tmp/a%20b/%C3%BC.wav"},
        {"/tmp//doubled", true, "/tmp/doubled", "file:///tmp/doubled"},
        {"rel/x.wav", true, Cwd() + "/rel/x.wav", nullptr},
        {"", false, "", ""},
        {"no scheme//x", false, "", ""},
        {"http://bad host/x", false, "", ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        const SFileSpec spec(U8(c.text));
        EXPECT_EQ(c.valid, spec.IsValid());
        EXPECT_EQ(c.path, Str(spec.GetPath()));
        // A null url means that the case makes no statement about GetURL, not that the URL is
        // empty.
        if (c.url != nullptr)
        {
            EXPECT_EQ(c.url, Str(spec.GetURL()));
        }
    }
}

TEST(SFileSpec, SetPathReadsWindowsTextAsHFSAndRefusesEmptyText)
{
    WithMounts mounts;
    SFileSpec spec(U8("/keep/me.wav"));
    // The constructor reads the same text as /C:/Music/b.wav. SetPath splits at the colon instead:
    // "C" becomes a volume that is not mounted, and the rest, backslashes included, becomes one
    // name below it.
    EXPECT_EQ(0, spec.SetPath(U8("C:\\Music\\b.wav")));
    EXPECT_EQ("/media/tester/C/\\Music\\b.wav", Str(spec.GetPath()));

    EXPECT_EQ(-37, spec.SetPath(SString()));
    EXPECT_EQ("/media/tester/C/\\Music\\b.wav", Str(spec.GetPath())) << "a failed SetPath changes nothing";

    // The colon at the end marks a folder. It leaves no slash at the end of the path.
    EXPECT_EQ(0, spec.ReadFromString(U8("Disk:Folder:")));
    EXPECT_TRUE(spec.IsFolder());
    EXPECT_EQ("/media/tester/Disk/Folder", Str(spec.WriteToString()));
}

TEST(SFileSpec, NamesAndExtensions)
{
    struct Case
    {
        const char* path;
        const char* name;
        const char* ext;
        const char* noExt;
        const char* longExt;
    };
    // GetFileNameExtension does not accept "backup" as an extension, so the name without extension
    // keeps it; GetLongExtension does accept it. Only the part after the last dot counts, so
    // x.tar.gz has "gz", and a dot at the very end gives no extension at all. The last case has
    // letters of two bytes, which must not be cut apart.
    const Case cases[] = {
        {"/a/clip.aiff", "clip.aiff", "aiff", "clip", "aiff"},
        {"/a/clip.backup", "clip.backup", "", "clip.backup", "backup"},
        {"/a/README", "README", "", "README", ""},
        {"/a/x.tar.gz", "x.tar.gz", "gz", "x.tar", "gz"},
        {"/a/trailing.", "trailing.", "", "trailing.", ""},
        {"/a/Take \xC3\xA9t\xC3\xA9.w\xC3\xA4v", "Take \xC3\xA9t\xC3\xA9.w\xC3\xA4v", "w\xC3\xA4v", "Take \xC3\xA9t\xC3\xA9", "w\xC3\xA4v"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.path);
        const SFileSpec spec(U8(c.path));
        EXPECT_EQ(c.name, Str(spec.GetFileName()));
        EXPECT_EQ(c.ext, Str(spec.GetFileNameExtension()));
        EXPECT_EQ(c.noExt, Str(spec.GetFileNameNoExtension()));
        EXPECT_EQ(c.longExt, Str(spec.GetLongExtension()));
    }
}

TEST(SFileSpec, ParentsOfFilesAndFolders)
{
    const SFileSpec file(U8("/a/b/c.wav"));
    EXPECT_EQ("/a/b", Str(file.GetPathNoFileName()));
    EXPECT_EQ("b", Str(file.GetParentName()));
    EXPECT_EQ("/a", Str(file.GetGrandparentPath()));
    // Equality includes the folder flag, so the expected spec has to be built as a folder too.
    EXPECT_TRUE(file.GetSpecNoFileName() == SFileSpec(U8("/a/b"), true));

    // A folder spec has no file name, so its path without the file name is the whole path. The
    // grandparent is therefore /a both for the folder /a/b and for a file inside it.
    const SFileSpec folder(U8("/a/b"), true);
    EXPECT_EQ("", Str(folder.GetFileName()));
    EXPECT_EQ("", Str(folder.GetFileNameExtension()));
    EXPECT_EQ("/a/b", Str(folder.GetPathNoFileName()));
    EXPECT_EQ("b", Str(folder.GetParentName())) << "a folder's parent name is its own";
    EXPECT_EQ("/a", Str(folder.GetGrandparentPath()));

    const SFileSpec invalid;
    EXPECT_EQ("", Str(invalid.GetPathNoFileName()));
    EXPECT_FALSE(invalid.GetSpecNoFileName().IsValid());
}

TEST(SFileSpec, RemoteLocalAndExistence)
{
    TempTree tree;
    tree.Write("here.wav");
    struct Case
    {
        std::string text;
        bool remote, local, exists;
    };
    const Case cases[] = {
        {"Http://example.com/a.zip", true, false, true},
        {"HTTPS://EXAMPLE.COM/a", true, false, true},
        {"ftp://host/f", true, false, true},
        {"file:///nonexistent/x", false, true, false},
        {"file://" + tree.Path("here.wav"), false, true, true},
        {"smb://server/share/a.wav", false, false, false},
        {"mailto:someone@example.com", false, true, false}, // colon text is HFS path text
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        const SFileSpec spec(U8(c.text));
        ASSERT_TRUE(spec.IsValid());
        EXPECT_EQ(c.remote, spec.IsRemote());
        EXPECT_EQ(c.local, spec.IsLocal());
        EXPECT_EQ(c.exists, spec.Exists());
    }
}

TEST(SFileSpec, FileOrFolderComesFromTheObjectOrElseTheFlag)
{
    TempTree tree;
    tree.Folder("dir");
    tree.Write("file.txt");
    // Nothing exists at this path, so the flag decides. In the next pair the object on disk
    // overrules a flag that says the opposite.
    EXPECT_TRUE(SFileSpec(U8(tree.Path("missing")), true).IsFolder());
    EXPECT_TRUE(SFileSpec(U8(tree.Path("missing")), false).IsFile());
    EXPECT_TRUE(SFileSpec(U8(tree.Path("dir")), false).IsFolder());
    EXPECT_TRUE(SFileSpec(U8(tree.Path("file.txt")), true).IsFile());
    // An invalid spec is neither file nor folder, so !IsFile() does not imply a folder.
    EXPECT_FALSE(SFileSpec().IsFile());
    EXPECT_FALSE(SFileSpec().IsFolder());

    EXPECT_EQ(0, SFileSpec(U8(tree.Path("dir")), true).Size());
    EXPECT_EQ(4, SFileSpec(U8(tree.Path("file.txt"))).Size());
    // Size gives 0 for a missing file as well as for a folder, so it cannot serve as a test of
    // existence.
    EXPECT_EQ(0, SFileSpec(U8(tree.Path("missing"))).Size());
}

TEST(SFileSpec, SetFileNameAndExtension)
{
    struct Case
    {
        const char* file;
        const char* ext;
        int result;
        const char* name;
    };
    // What gets replaced depends on the new extension too. "wav" is added after "mix.backup",
    // because "backup" does not count as a short extension, while the long "backup2" replaces it
    // and gives mix.backup2. Empty text and text with a slash are refused, and the name stays as
    // it was.
    const Case cases[] = {
        {"/a/take.aiff", "wav", 0, "take.wav"},
        {"/a/mix.backup", "wav", 0, "mix.backup.wav"},
        {"/a/mix.backup", "backup2", 0, "mix.backup2"},
        {"/a/README", "txt", 0, "README.txt"},
        {"/a/take.aiff", "", -37, "take.aiff"},
        {"/a/take.aiff", "x/y", -37, "take.aiff"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.file) + " + " + c.ext);
        SFileSpec spec(U8(c.file));
        EXPECT_EQ(c.result, spec.SetFileNameExtension(U8(c.ext)));
        EXPECT_EQ(c.name, Str(spec.GetFileName()));
    }
    SFileSpec folder(U8("/a/dir"), true);
    EXPECT_EQ(-37, folder.SetFileNameExtension(U8("wav")));

    SFileSpec file(U8("/a/old.wav"));
    EXPECT_EQ(0, file.SetFileName(U8("new name.aif")));
    EXPECT_EQ("/a/new name.aif", Str(file.GetPath()));
    // On a file spec SetFileName replaces the last component; on a folder spec it adds one, so
    // /a/dir becomes /a/dir/inside.wav.
    EXPECT_EQ(0, folder.SetFileName(U8("inside.wav")));
    EXPECT_EQ("/a/dir/inside.wav", Str(folder.GetPath()));
    for (const char* bad : {"", ".", "..", "a/b"})
        EXPECT_EQ(-37, file.SetFileName(U8(bad))) << bad;
    // Checked once after all four bad names, so none of them may have changed the path.
    EXPECT_EQ("/a/new name.aif", Str(file.GetPath()));
    SFileSpec invalid;
    EXPECT_EQ(-37, invalid.SetFileName(U8("x")));
}

TEST(SFileSpec, AppendToPathAndSetPathAndFileName)
{
    SFileSpec folder(U8("/a"), true);
    // The true flag keeps the spec a folder, so another component can follow. The next call leaves
    // it out, which makes the spec a file and closes the path.
    EXPECT_EQ(0, folder.AppendToPath(U8("sub"), true));
    EXPECT_EQ(0, folder.AppendToPath(U8("f.wav")));
    EXPECT_EQ("/a/sub/f.wav", Str(folder.GetPath()));
    EXPECT_EQ(-50, folder.AppendToPath(U8("more"))) << "a file takes no components";
    EXPECT_EQ("/a/sub/f.wav", Str(folder.GetPath()));
    SFileSpec empty(U8("/a"), true);
    EXPECT_EQ(-37, empty.AppendToPath(SString()));
    EXPECT_EQ(-37, empty.AppendToPath(U8("..")));
    SFileSpec invalid;
    EXPECT_EQ(-37, invalid.AppendToPath(U8("x")));

    SFileSpec spec;
    EXPECT_EQ(0, spec.SetPathAndFileName(U8("/lib"), U8("cue.wav")));
    EXPECT_EQ("/lib/cue.wav", Str(spec.GetPath()));
    // The path is set before the name is checked, so a caller that gets -37 here no longer has the
    // old path, unlike after a failed SetPath.
    EXPECT_EQ(-37, spec.SetPathAndFileName(U8("/other"), SString()));
    EXPECT_EQ("/other", Str(spec.GetPath())) << "the new folder stays when the name fails";
}

TEST(SFileSpec, Equality)
{
    EXPECT_TRUE(SFileSpec() == SFileSpec());
    // Case is ignored, so two specs can be equal although a case-sensitive file system holds two
    // different files under these paths.
    EXPECT_TRUE(SFileSpec(U8("/A/b.WAV")) == SFileSpec(U8("/a/B.wav")));
    EXPECT_FALSE(SFileSpec(U8("/a/dir"), true) == SFileSpec(U8("/a/dir"), false));
    EXPECT_FALSE(SFileSpec(U8("/a")) == SFileSpec());
    // The comparison is made on the decoded path, so it does not matter which kind of text a spec
    // was made from.
    EXPECT_TRUE(SFileSpec(U8("/a/x y")) == SFileSpec(U8("file:///a/x%20y")));
}

TEST(SFileSpec, ValidFileNamesAndFolderMembership)
{
    // Each separator of the three path styles becomes one hyphen, so the length of the name stays
    // the same.
    EXPECT_EQ("a-b-c-d", Str(SFileSpecBase::String2ValidFileName(U8("a/b:c\\d"))));

    TempTree tree;
    tree.Folder("Lib");
    // "Library" begins with "Lib", so comparing the paths as plain text without the separator
    // would wrongly accept it.
    tree.Folder("Library");
    const SFileSpec lib(U8(tree.Path("Lib")), true);
    EXPECT_TRUE(SFileSpec(U8(tree.Path("Lib/x.wav"))).IsInFolder(lib));
    EXPECT_FALSE(SFileSpec(U8(tree.Path("Library/x.wav"))).IsInFolder(lib)) << "a name that only starts alike";
    // The argument has to be a folder: a file does not contain itself.
    EXPECT_FALSE(SFileSpec(U8(tree.Path("Lib/x.wav"))).IsInFolder(SFileSpec(U8(tree.Path("Lib/x.wav")))));
}

TEST(SFileSpec, MakeUniqueCountsFromTwo)
{
    TempTree tree;
    tree.Write("Take (3).wav");
    SFileSpec spec(U8(tree.Path("Take (3).wav")));
    spec.MakeUnique();
    // The old number and the space before it are dropped, leaving "Take", and counting starts
    // again at 2 rather than going on from 3.
    EXPECT_EQ("Take(2).wav", Str(spec.GetFileName()));

    tree.Write("Take(2).wav");
    SFileSpec again(U8(tree.Path("Take (3).wav")));
    again.MakeUnique();
    // "Take(3).wav" and the existing "Take (3).wav" differ by a space, so the number 3 is still
    // free.
    EXPECT_EQ("Take(3).wav", Str(again.GetFileName()));

    tree.Write("README");
    SFileSpec bare(U8(tree.Path("README")));
    bare.MakeUnique();
    EXPECT_EQ("README(2)", Str(bare.GetFileName()));

    SFileSpec missing(U8(tree.Path("Missing (4).wav")));
    // Nothing exists under this name, so it is unique already and is kept whole, with its number.
    missing.MakeUnique();
    EXPECT_EQ("Missing (4).wav", Str(missing.GetFileName()));
}

TEST(SFileSpec, MakeUniqueKeepsTheDotsOfAName)
{
    TempTree tree;
    struct Case
    {
        const char* name;
        int taken;          ///< how many numbered names exist already, from (2)
        const char* unique; ///< the name MakeUnique gives
    };
    // The number goes before the last dot, so "Take 1.2" stays together. With eight names taken,
    // (2) to (9) exist and the next one is (10), which also covers the step to two digits.
    const Case cases[] = {
        {"Take 1.2.wav", 0, "Take 1.2(2).wav"},
        {"Take 1.2.wav", 8, "Take 1.2(10).wav"},
        {"Mix v1.0 final.aiff", 0, "Mix v1.0 final(2).aiff"},
        {"Cue.Two.sds", 1, "Cue.Two(3).sds"},
    };
    for (const Case& c : cases)
    {
        // Every case gets a folder of its own, because the first two use the same file name and
        // would see each other's numbered files.
        const std::string folder = std::string("case ") + c.unique;
        tree.Write(folder + "/" + c.name);
        const std::string name = c.name;
        const std::string stem = name.substr(0, name.rfind('.'));
        const std::string ext = name.substr(name.rfind('.'));
        for (int n = 2; n < 2 + c.taken; ++n)
            tree.Write(folder + "/" + stem + "(" + std::to_string(n) + ")" + ext);
        SFileSpec spec(U8(tree.Path(folder + "/" + c.name)));
        spec.MakeUnique();
        EXPECT_EQ(c.unique, Str(spec.GetFileName())) << c.name;
        // MakeUnique only chooses a name. It creates no file, so the name is not reserved for the
        // caller.
        EXPECT_FALSE(spec.Exists()) << c.name;
    }
}

TEST(SFileSpec, ExclusiveUseIsHeldForTheReferencesLife)
{
    TempTree tree;
    const std::string path = tree.Write("project.twp");
    SFileSpec holder(U8(path));
    SFileSpec other(U8(path));
    EXPECT_FALSE(other.IsExclusiveUse());

    ASSERT_TRUE(holder.SetExclusiveUse());
    EXPECT_TRUE(holder.SetExclusiveUse()) << "a second call keeps the one lock";
    EXPECT_TRUE(holder.IsExclusiveUse());
    // IsExclusiveUse tells whether the file is held by some spec, not whether this spec is the
    // holder. Only the result of SetExclusiveUse tells that.
    EXPECT_TRUE(other.IsExclusiveUse()) << "a lock held elsewhere is seen";
    EXPECT_FALSE(other.SetExclusiveUse());

    {
        SFileSpec copy(holder);
        // The copy holds no lock, so releasing it must leave the lock of the original in place.
        copy.ReleaseExclusiveUse();
        EXPECT_FALSE(other.SetExclusiveUse()) << "a copy never takes the lock";
    }
    SFileSpec moved(std::move(holder));
    EXPECT_FALSE(other.SetExclusiveUse()) << "a move keeps it";

    // Assigning to the holder gives up its lock at once, before it goes out of scope, so a spec
    // that guards a file must not be reused for another path.
    moved = SFileSpec(U8(tree.Path("elsewhere")));
    EXPECT_TRUE(other.SetExclusiveUse()) << "re-pointing releases it";
    other.ReleaseExclusiveUse();

    // A missing file cannot be locked, and the attempt must not be seen as a lock afterwards.
    SFileSpec missing(U8(tree.Path("missing.twp")));
    EXPECT_FALSE(missing.SetExclusiveUse());
    EXPECT_FALSE(missing.IsExclusiveUse());
    EXPECT_FALSE(SFileSpec(U8("https://example.com/x")).SetExclusiveUse());
}

TEST(SFileSpec, RenameInPlace)
{
    TempTree tree;
    tree.Write("old.wav", "old");
    tree.Write("taken.wav", "taken");
    SFileSpec spec(U8(tree.Path("old.wav")));

    EXPECT_EQ(-43, SFileSpec(U8(tree.Path("missing.wav"))).Rename(U8("x.wav")));
    EXPECT_EQ(-48, spec.Rename(U8("taken.wav")));
    EXPECT_EQ("taken", TempTree::Read(tree.Path("taken.wav"))) << "an existing object is never replaced";
    EXPECT_EQ(-37, spec.Rename(U8("a/b.wav")));
    // File names on the usual Linux file systems hold at most 255 bytes, so 256 is the first
    // length that must be refused.
    EXPECT_EQ(-37, spec.Rename(U8(std::string(256, 'n'))));

    EXPECT_EQ(0, spec.Rename(U8("n\xC3\xA9w name.wav")));
    // Rename changes the spec together with the disk, so the same spec can be used further without
    // setting its path again.
    EXPECT_EQ(tree.Path("n\xC3\xA9w name.wav"), Str(spec.GetPath()));
    EXPECT_EQ("old", TempTree::Read(tree.Path("n\xC3\xA9w name.wav")));
    EXPECT_FALSE(TempTree::Exists(tree.Path("old.wav")));
}

TEST(SFileSpec, WritableAndLocked)
{
    TempTree tree;
    const std::string file = tree.Write("f.txt");
    const std::string semi = tree.Folder("semi;colon");
    EXPECT_FALSE(SFileSpec(U8(tree.Path("missing"))).IsWritable());
    EXPECT_TRUE(SFileSpec(U8(file)).IsWritable());
    EXPECT_TRUE(SFileSpec(U8(tree.Path()), true).IsWritable());
    // For folders, writability is found by really creating a file, and the next line checks that
    // none of it stays behind.
    EXPECT_TRUE(SFileSpec(U8(semi), true).IsWritable()) << "decided by the probe file";
    EXPECT_TRUE(std::filesystem::is_empty(semi)) << "the probe file is removed again";

    EXPECT_FALSE(SFileSpec(U8(file)).IsLocked());
    // Some file systems and users cannot make a file immutable. The checks above need no such
    // support, so the skip comes only here.
    ImmutableGuard locked(file);
    if (!locked.set)
        GTEST_SKIP() << "immutable files are not available here";
    EXPECT_TRUE(SFileSpec(U8(file)).IsLocked());
    EXPECT_FALSE(SFileSpec(U8(file)).IsWritable());
}

TEST(SFileSpec, TemporaryFilesLieInAPrivateFolder)
{
    TempTree tree;
    ScopedEnvironment environment;
    // Has to be set before SetToTempFile is called; otherwise the test would work in the real
    // temporary folder of the user.
    environment.Set("TMPDIR", tree.Path());

    SFileSpec spec;
    EXPECT_EQ(0, spec.SetToTempFile(U8("render.wav")));
    // The user's number is part of the folder name, so users who share one temporary folder do not
    // meet in the same place.
    const std::string folder = tree.Path("tunewright-" + std::to_string(getuid()));
    EXPECT_EQ(folder + "/render.wav", Str(spec.GetPath()));
    struct stat st {};
    ASSERT_EQ(0, stat(folder.c_str(), &st));
    // Only the owner may enter the folder, so others can neither read nor replace the temporary
    // files.
    EXPECT_EQ(0700u, st.st_mode & 0777);
    EXPECT_EQ(-37, spec.SetToTempFile(SString()));

    // A folder of that name that others may write to is not used.
    chmod(folder.c_str(), 0777);
    // A new spec, since the earlier one holds a valid path that would hide whether the refused
    // call had set one.
    SFileSpec refused;
    EXPECT_NE(0, refused.SetToTempFile(U8("x.wav")));
    EXPECT_FALSE(refused.IsValid());
}

TEST(SFileSpec, TimeStampIsTheCreationTime)
{
    TempTree tree;
    // Taken before the file is written, so the two times differ only by the short time of writing
    // and by rounding, for which 5.0 is allowed.
    const SDateTime before = [] { SDateTime now; now.SetCurrentDateTime(); return now; }();
    tree.Write("new.wav");
    const SDateTime stamp = SFileSpec(U8(tree.Path("new.wav"))).GetTimeStamp();
    // Not every file system records when a file was created. An invalid stamp is the answer then,
    // and not some other time of the file.
    if (!stamp.IsValid())
        GTEST_SKIP() << "the file system keeps no creation times";
    EXPECT_NEAR(before.GetDateTimeNative(), stamp.GetDateTimeNative(), 5.0);
    EXPECT_FALSE(SFileSpec(U8(tree.Path("missing.wav"))).GetTimeStamp().IsValid());
}

TEST(SFileSpec, BridgesToToolkitFiles)
{
    TempTree tree;
    tree.Folder("d");
    SFileSpec spec;
    // No folder flag is passed here, so the kind has to come from the object on disk.
    EXPECT_EQ(0, spec.SetJuceFile(juce::File(juce::String::fromUTF8(tree.Path("d").c_str()))));
    EXPECT_TRUE(spec.IsFolder());
    EXPECT_EQ(tree.Path("d"), spec.GetJuceFile().getFullPathName().toStdString());
    // A remote address has no local file, and the result is an empty juce::File rather than a path
    // made from the URL.
    EXPECT_EQ(juce::File(), SFileSpec(U8("https://example.com/x")).GetJuceFile());
}

TEST(SFileSpec, ShowLocationHandsTheDesktopTheFolderAsAFileAddress)
{
    TempTree tree;
    const std::string file = tree.Write("with space/take #1.wav", "RIFF");
    const std::string folder = tree.Path("with space");
    auto installed = std::make_unique<platform::MemoryUrlOpener>();
    // The reference is taken before ownership moves to the platform. It is valid only until the
    // opener is replaced, so SetUrlOpener(nullptr) has to stay the last step.
    platform::MemoryUrlOpener& opener = *installed;
    platform::SetUrlOpener(std::move(installed));
    const struct
    {
        SFileSpec spec;
        bool shown;
        std::string folder; // the folder the address must name
    } cases[] = {{SFileSpec::FromNativePath(file), true, folder},
                 {SFileSpec::FromNativePath(folder, true), true, folder},
                 {SFileSpec::FromNativePath(tree.Path("with space/gone.wav")), false, ""}};
    for (const auto& c : cases)
    {
        // One opener serves all cases, so addresses from the case before would spoil the count.
        opener.opened.clear();
        EXPECT_EQ(c.spec.ShowLocation(), c.shown) << Str(c.spec.GetPath());
        if (!c.shown)
        {
            EXPECT_TRUE(opener.opened.empty()) << "nothing to show for a missing file";
            continue;
        }
        ASSERT_EQ(opener.opened.size(), 1u);
        const std::string& address = opener.opened[0];
        EXPECT_EQ(address.rfind("file:///", 0), 0u) << address;
        EXPECT_EQ(address.find(' '), std::string::npos) << "the address is escaped: " << address;
        // Turning the address back into a path checks the escaping as a whole: "with%20space" has
        // to lead to the folder "with space" again. For a file spec the address names the folder
        // around it, not the file.
        EXPECT_EQ(juce::URL(juce::String(address)).getLocalFile().getFullPathName().toStdString(), c.folder)
            << address;
    }
    opener.accept = false;
    // The file exists, so only the opener's answer can make this false.
    EXPECT_FALSE(SFileSpec::FromNativePath(file).ShowLocation()) << "the desktop's refusal is told";
    platform::SetUrlOpener(nullptr);
}
