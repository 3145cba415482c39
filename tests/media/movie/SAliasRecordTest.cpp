/*
 * Checks how alias records, the Mac OS way of storing a file's name and place, are parsed and
 * turned back into a file. The tests build record bytes with the legacymovie helpers, parse them
 * and compare the name, the path or the file that was located. Files to be found are really
 * written under m_Tree, so writing another one between two calls can change the answer of Locate.
 * The test of other volumes also swaps the platform's mount table through a scope object, which
 * has to live as long as the lookups do. SQuickTime::SetAlias is tested as a second way in, taking
 * the same bytes as a data block.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "foundation/types/SDataBlock.h"
#include "media/LegacyMovieFixture.h"
#include "media/movie/SAliasRecord.h"
#include "media/movie/SQuickTime.h"
#include "platform/files/MountTable.h"
#include "support/TempTree.h"

using legacymovie::Alias;
using legacymovie::Bytes;

namespace
{
SAliasRecord Parsed(const Bytes& bytes)
{
    SAliasRecord alias;
    // An ASSERT cannot be used in a function that returns a value, so after a failed parse the
    // test goes on with whatever the alias then holds.
    EXPECT_EQ(0, SAliasRecord::Parse(bytes.data(), bytes.size(), alias));
    return alias;
}

/** Installs a mount table of the test's own for the test's length. */
class ScopedMountTable
{
public:
    explicit ScopedMountTable(std::vector<platform::MountPoint> mounts)
    {
        // The second argument is an empty list, so the table knows just the mounts given by the
        // test.
        platform::SetMountTable(std::make_shared<platform::MemoryMountTable>(std::move(mounts), std::vector<std::string>{}));
    }
    // Null takes the test's table away again, so that later tests do not see its mounts.
    ~ScopedMountTable() { platform::SetMountTable(nullptr); }
};

// GoogleTest builds a new fixture object for each test, so files written by one test are no
// candidates in the next.
class SAliasRecordTest : public testing::Test
{
protected:
    /** A record of the file "Drums.wav" whose stored path is where it once was. */
    Bytes DrumsAlias(int version = 2) const
    {
        return legacymovie::AliasRecord({"Drums.wav", "/Users/ann/Music/Old Project/Drums.wav", version});
    }

    TempTree m_Tree;
};
} // namespace

TEST_F(SAliasRecordTest, ReadsTheTargetNameAndPathOfBothVersions)
{
    for (int version : {2, 3})
    {
        // The same file is spelled in two ways: a "/" in the Mac name is a ":" in the POSIX path.
        // The name and the path must each come back in their own spelling.
        const SAliasRecord alias = Parsed(legacymovie::AliasRecord({"Tëst/Mix.aif", "/Volumes/Audio/Tëst:Mix.aif", version}));
        EXPECT_EQ(version, alias.GetVersion());
        EXPECT_FALSE(alias.IsFolder());
        EXPECT_EQ("Tëst/Mix.aif", Str(alias.GetTargetName())) << version;
        EXPECT_EQ("/Volumes/Audio/Tëst:Mix.aif", alias.GetPOSIXPath()) << version;
    }
    // Without the UTF-16 name, version 2 keeps the Pascal name in Mac Roman.
    Alias pascal{"Café.wav", "", 2};
    pascal.unicodeName = false;
    // The flag is set here because the loop above checks only that plain files are not taken for
    // folders.
    pascal.folder = true;
    const SAliasRecord alias = Parsed(legacymovie::AliasRecord(pascal));
    EXPECT_EQ("Café.wav", Str(alias.GetTargetName()));
    EXPECT_EQ("", alias.GetPOSIXPath());
    EXPECT_TRUE(alias.IsFolder());
}

TEST_F(SAliasRecordTest, DamagedRecordsAreRefused)
{
    const Bytes good = DrumsAlias();
    SAliasRecord alias;
    // A prefix that reaches past the size field still states the length of the whole record, so it
    // claims more bytes than it is given. The loop ends one byte short of the complete record.
    for (std::size_t size = 0; size < good.size(); ++size)
        EXPECT_EQ(SAliasRecord::kParamErr, SAliasRecord::Parse(good.data(), size, alias)) << "cut to " << size;
    // The length of 10 shows that a null pointer is refused even when bytes are announced.
    EXPECT_EQ(SAliasRecord::kParamErr, SAliasRecord::Parse(nullptr, 10, alias));
    EXPECT_EQ(SAliasRecord::kParamErr, SAliasRecord::Parse(static_cast<const SDataBlock*>(nullptr), alias));

    struct Damage
    {
        const char* what;
        std::size_t at;
        unsigned char value;
    };
    // Version 2: the record size at 4, the version at 6, the volume name's length at 10, the
    // target name's length at 50; the first tagged value (the UTF-16 name) at 150.
    const Damage damages[] = {
        {"record size beyond the bytes", 4, 0x7F},
        {"record size below the fixed part", 5, 0x20},
        {"unknown version", 7, 4},
        {"volume name longer than its room", 10, 28},
        {"target name longer than its room", 50, 64},
        {"tag length beyond the record", 152, 0x7F},
        {"UTF-16 count beyond its value", 154, 0x7F},
    };
    // Each case damages a fresh copy, so a refusal comes from that one change and not from an
    // earlier one.
    for (const Damage& damage : damages)
    {
        Bytes bytes = good;
        // The size is a big-endian 16-bit field at 4 and 5. With its high byte cleared, 0x20 in
        // the low byte makes it 32, well below the 150 bytes that precede the first tagged value.
        // Without this the old high byte would still count.
        if (damage.at == 5)
            bytes[4] = 0;
        bytes[damage.at] = damage.value;
        EXPECT_EQ(SAliasRecord::kParamErr, SAliasRecord::Parse(bytes.data(), bytes.size(), alias)) << damage.what;
    }
    EXPECT_TRUE(alias.GetTargetName().IsEmpty()) << "a failed parse leaves an empty record";
}

TEST_F(SAliasRecordTest, LocatesTheFileInTheCandidatePlacesInOrder)
{
    // The stored path of this record must not exist on the machine running the test, or it would
    // win over the places tried below.
    const SAliasRecord alias = Parsed(DrumsAlias());
    const SFileSpec project = SFileSpec::FromNativePath(m_Tree.Write("Moved/Project.mov"));
    const SFileSpec chosen = SFileSpec::FromNativePath(m_Tree.Write("Chosen/Other.wav"));
    const std::string library = m_Tree.Write("Library/Sound Files/Drums.wav");
    SString askedFor;
    // The first two places are files, and the search looks in the folders that hold them:
    // "Chosen/Other.wav" leads to "Chosen/Drums.wav". The library callback finds its file on each
    // call, so a later result from another place shows that this place outranks the library.
    SAliasSearchPlaces places{project, chosen, [&](const SString& name, SFileSpec& found) {
                                  askedFor = name;
                                  found = SFileSpec::FromNativePath(library);
                                  return true;
                              }};
    SFileSpec found;
    SAliasRecord::ePlace where = SAliasRecord::ePlace::none;

    // The places are filled from the last to the first. So far only the library has a Drums.wav,
    // and each file written below must take over from the one before.
    ASSERT_EQ(0, alias.Locate(places, found, &where));
    EXPECT_EQ(SAliasRecord::ePlace::library, where);
    EXPECT_EQ(library, found.GetNativePath());
    EXPECT_EQ("Drums.wav", Str(askedFor)) << "the library is asked by name";

    const std::string chosenCopy = m_Tree.Write("Chosen/Drums.wav");
    ASSERT_EQ(0, alias.Locate(places, found, &where));
    EXPECT_EQ(SAliasRecord::ePlace::lastChosenFolder, where);
    EXPECT_EQ(chosenCopy, found.GetNativePath());

    const std::string beside = m_Tree.Write("Moved/Drums.wav");
    ASSERT_EQ(0, alias.Locate(places, found, &where));
    EXPECT_EQ(SAliasRecord::ePlace::besideReference, where);
    EXPECT_EQ(beside, found.GetNativePath());

    // The stored path comes first when it leads to a file.
    const std::string storedPath = m_Tree.Write("Users/ann/Drums.wav");
    // The copies in the other three places still exist, so this result proves that the stored path
    // outranks them.
    const SAliasRecord stored = Parsed(legacymovie::AliasRecord({"Drums.wav", storedPath}));
    ASSERT_EQ(0, stored.Locate(places, found, &where));
    EXPECT_EQ(SAliasRecord::ePlace::storedPath, where);
    EXPECT_EQ(storedPath, found.GetNativePath());

    // Nowhere: not found, and a library that answers with a missing file does not count.
    SAliasSearchPlaces nowhere{SFileSpec(), SFileSpec(), [&](const SString&, SFileSpec& missing) {
                                   missing = m_Tree.Spec("Library/Gone.wav");
                                   return true;
                               }};
    // The callback returns true, but its file does not exist, so the answer is dropped. The place
    // must also be set back to none, as it still holds storedPath from the call before.
    EXPECT_EQ(SAliasRecord::kFileNotFound, alias.Locate(nowhere, found, &where));
    EXPECT_EQ(SAliasRecord::ePlace::none, where);
    EXPECT_EQ(SAliasRecord::kFileNotFound, alias.Locate(SAliasSearchPlaces{}, found));
}

TEST_F(SAliasRecordTest, ATargetNameThatIsNoFileNameIsLookedUpNowhere)
{
    m_Tree.Write("Moved/Project.mov");
    m_Tree.Write("Moved/a:b.wav");
    const SFileSpec project = m_Tree.Spec("Moved/Project.mov");
    for (const char* name : {"..", ".", ""})
    {
        bool asked = false;
        // The assignment is also the return value, so a library that was asked would claim a find
        // as well as set the flag.
        SAliasSearchPlaces places{project, project, [&](const SString&, SFileSpec&) { return asked = true; }};
        SFileSpec found;
        EXPECT_EQ(SAliasRecord::kFileNotFound, Parsed(legacymovie::AliasRecord({name, ""})).Locate(places, found)) << name;
        EXPECT_FALSE(asked) << name;
    }
    // A "/" inside a name is ":" on this file system, never a folder separator.
    SFileSpec found;
    // Only the reference folder is given. The name "a/b.wav" must become "a:b.wav" there, and must
    // not be read as b.wav in a folder a.
    ASSERT_EQ(0, Parsed(legacymovie::AliasRecord({"a/b.wav", ""})).Locate({project, {}, {}}, found));
    EXPECT_EQ(m_Tree.Path("Moved/a:b.wav"), found.GetNativePath());
}

TEST_F(SAliasRecordTest, StoredPathsOnOtherVolumesAreUsedOnlyWhenTheyAreMountedAlready)
{
    const std::string disk = m_Tree.Folder("media/ann/Audio Disk");
    const std::string file = m_Tree.Write("media/ann/Audio Disk/Cues/Drums.wav");
    const std::string automounted = m_Tree.Write("net/server/share/Drums.wav");
    // The object needs a name: an unnamed temporary would end with its statement and take the
    // table away before the lookups.
    const ScopedMountTable mounts({{"/", "ext4", "/dev/sda1", false, "/"},
                                   {disk, "ext4", "/dev/sdb1", false, "/"},
                                   {m_Tree.Path("net"), "autofs", "systemd-1", false, "/"}});

    // The volume name is matched with the last part of a mount point, so "/Volumes/Audio Disk"
    // becomes the folder in disk, and the rest of the path is kept.
    const SAliasRecord onDisk = Parsed(legacymovie::AliasRecord({"Drums.wav", "/Volumes/Audio Disk/Cues/Drums.wav"}));
    EXPECT_EQ(file, onDisk.GetStoredLocation().GetNativePath());
    const Bytes bytes = legacymovie::AliasRecord({"Drums.wav", "/Volumes/Audio Disk/Cues/Drums.wav"});
    const SDataBlock block(bytes.data(), static_cast<unsigned long>(bytes.size()));
    SFileSpec spec;
    ASSERT_EQ(0, SQuickTime::SetAlias(spec, &block));
    EXPECT_EQ(file, spec.GetNativePath());

    // No mount point in the table ends in "Other Disk", so there is no location at all, not even
    // an unchecked path.
    const SAliasRecord unmounted = Parsed(legacymovie::AliasRecord({"Drums.wav", "/Volumes/Other Disk/Drums.wav"}));
    EXPECT_FALSE(unmounted.GetStoredLocation().IsValid());
    // The file does exist, yet its path lies below the autofs mount. Touching such a path can make
    // the system mount a volume, so it gives no location.
    const SAliasRecord underAutomounter = Parsed(legacymovie::AliasRecord({"Drums.wav", automounted}));
    EXPECT_FALSE(underAutomounter.GetStoredLocation().IsValid());
    SFileSpec found;
    EXPECT_EQ(SAliasRecord::kFileNotFound, underAutomounter.Locate({}, found));
}

TEST_F(SAliasRecordTest, SetAliasTakesTheStoredPathWhetherOrNotTheFileIsThere)
{
    // Callers pass temporary bytes that are gone after the statement, so the tests rely on the
    // block holding its own copy.
    const auto block = [](const Bytes& bytes) { return SDataBlock(bytes.data(), static_cast<unsigned long>(bytes.size())); };
    SFileSpec file;
    EXPECT_EQ(-50, SQuickTime::SetAlias(file, nullptr));
    // Read as a record, these bytes state a size of 0xABAB, or 43947, far more than the 200
    // present.
    const SDataBlock garbage = block(Bytes(200, 0xAB));
    EXPECT_EQ(-50, SQuickTime::SetAlias(file, &garbage));
    EXPECT_FALSE(file.IsValid());

    const std::string existing = m_Tree.Write("Video/Reference.mov");
    const SDataBlock there = block(legacymovie::AliasRecord({"Reference.mov", existing}));
    ASSERT_EQ(0, SQuickTime::SetAlias(file, &there));
    EXPECT_EQ(existing, file.GetNativePath());

    // Unlike Locate, which reports a missing file as not found, SetAlias succeeds here and
    // replaces the earlier spec with the stored path.
    const SDataBlock gone = block(legacymovie::AliasRecord({"Reference.mov", "/Users/ann/Movies/Reference.mov"}));
    ASSERT_EQ(0, SQuickTime::SetAlias(file, &gone));
    EXPECT_EQ("/Users/ann/Movies/Reference.mov", file.GetNativePath());
    EXPECT_FALSE(file.Exists());

    // The record is well formed but has no path to take, so the error differs from the -50 for
    // unreadable input.
    const SDataBlock pathless = block(legacymovie::AliasRecord({"Reference.mov", ""}));
    EXPECT_EQ(-43, SQuickTime::SetAlias(file, &pathless));
}
