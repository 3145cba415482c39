// Libraries detected on mounted volumes and in enabler files, and added with the user's agreement.
#include <gtest/gtest.h>

#include <thread>

#include "library/DiscFixture.h"
#include "foundation/volumes/MVolumeAutoDetector.h"
#include "foundation/system/SAppInfo.h"
#include "foundation/sql/SDatabaseLock.h"
#include "foundation/volumes/SVolume.h"
#include "library/manager/SLibraryMgr.h"
#include "library/manager/SLibraryMountListener.h"
#include "ui/dialogs/SCrossPlatformDlg.h"
#include "ui/dialogs/SFileChooser.h"

// This file's tests and helpers, in a namespace of their own: the test program compiles
// its files together in batches, and what this file uses stays out of the others.
namespace library_detection_test
{
using namespace fixture;

namespace {

// Adds path helpers to the disc fixture. The tests drive the real library manager through it and
// rely on inherited state: m_Answers scripts the reply to each kind of dialog, m_Dialogs lists the
// dialogs in the order shown, and m_Mounted counts the libraries announced.
class DetectionTest : public DiscTest
{
protected:
    static SLibraryMgr& Manager() { return *SLibraryMgr::Get(); }
    static SFileSpec File(const fs::path& path) { return SFileSpec::FromNativePath(path.string()); }
    static SFileSpec Folder(const fs::path& path) { return SFileSpec::FromNativePath(path.string(), true); }
    /** The id of the library an enabler file names (0 for none). */
    static long LibraryOf(const fs::path& enabler)
    {
        // The call's result is not looked at. A file that names no library has to leave the id of
        // this fresh record at 0, which is what the callers compare with.
        SLibraryInfo library;
        Manager().GetLibraryFromEnablerFile(File(enabler), library);
        return library.GetLibraryID();
    }
};

} // namespace

// Follows the whole path of a new disc: announcement, licence, ownership, the library's own files,
// then the cues. The order in m_Dialogs matters, because the offer to copy may come only after the
// licence was accepted.
TEST_F(DetectionTest, AMountedDiscIsDetectedItsLibraryAddedAndItsCuesCopied)
{
    const fs::path disc = MakeDeltaDisc();
    Mount(disc);
    ASSERT_TRUE(Manager().DetectNewLibraries(false, nullptr));

    EXPECT_EQ((std::vector<std::string>{"licence", "copy"}), m_Dialogs);
    EXPECT_NE(std::string::npos, m_LicenceHeader.find("Delta Disc")) << m_LicenceHeader;
    EXPECT_EQ("Delta terms of use.", m_LicenceText);
    EXPECT_EQ(1, m_Mounted.m_nMounted) << "the disc's library is announced";
    EXPECT_TRUE(Owned(4));
    EXPECT_TRUE(fs::exists(m_Environment->Libraries() / "delta.twdb")) << "the library database is kept";
    EXPECT_TRUE(fs::exists(m_Environment->Common() / "Encoding" / "delta.BLX")) << "and its blocking file";

    // The suffix tells the source files apart: the content ending in "48" can only come from the
    // disc's 48 kHz version of the cue, so comparing contents proves more than checking that the
    // file exists.
    EXPECT_EQ(LibrarySoundContent() + "48", Content(SoundFiles() / "Delta One.sds")) << "the 48 kHz copy is taken";
    EXPECT_EQ(LibrarySoundContent() + "two", Content(SoundFiles() / "Delta Two.sds")) << "a name gets its extension";
    EXPECT_FALSE(fs::exists(SoundFiles() / "Delta Two"));
    for (const char* name : {"Delta Three.sds", "Delta Three Keys.sds", "Delta Three Pads.sds"})
        EXPECT_TRUE(fs::exists(SoundFiles() / name)) << name << ": a multi-layer cue comes with its layers";
    // Where gives location id, ownership and path, separated by bars. "1|1|Delta One.sds" is thus
    // a cue in the built-in location 1, owned, with a path relative to the sound folder.
    EXPECT_EQ("1|1|Delta One.sds", Where(401));
    EXPECT_EQ("1|1|Delta Two.sds", Where(402));
    EXPECT_EQ("1|1|Delta Three.sds", Where(403));

    // Mounted again, the owned library is announced and left alone.
    m_Dialogs.clear();
    // False means that nothing was added, not that nothing was found: the mount counter still
    // rises from 1 to 2.
    EXPECT_FALSE(Manager().DetectNewLibraries(false, nullptr));
    EXPECT_TRUE(m_Dialogs.empty());
    EXPECT_EQ(2, m_Mounted.m_nMounted);
}

// Runs detection the way the program does, from the volume watcher through the mount listener to
// the library manager, instead of calling the manager directly. What counts is who holds the
// database lock while the user is being asked.
TEST_F(DetectionTest, TheVolumeWatcherHandsAMountToTheLibraryUnderTheLock)
{
    const fs::path disc = MakeDeltaDisc();
    // The listener has to be in place and detection started before the disc is mounted, so that
    // the CheckNow below finds a new volume and has someone to hand it to.
    MVolumeAutoDetector::SetMountListener(std::make_shared<SLibraryMountListener>());
    MVolumeAutoDetector::StartDetecting();
    // Starts as "none", so the comparison with the library owner fails if no dialog ever comes up.
    SDatabaseLock::ELockOwner ownerDuringLicence = SDatabaseLock::eLockOwnerNone;
    m_Answers["copy"] = 0;
    SCrossPlatformDlg::SetAnswerer([&](juce::Component&) {
        // Written at each dialog, so the value compared below is the one from the last dialog, the
        // copy question. The lock must therefore still be held at that point.
        ownerDuringLicence = SDatabaseLock::Get().GetOwner();
        m_Dialogs.push_back("dialog");
        // The entry is pushed first, so the size is 1 during the first dialog, which returns 1,
        // and 2 during the second, which returns 0.
        return m_Dialogs.size() == 1 ? 1 : 0; // accepts the licence, copies nothing
    });

    Mount(disc);
    MVolumeAutoDetector::CheckNow();
    // Watcher and listener are static state. They are taken down before the checks, so that a
    // failed check cannot leave them running into the next test.
    MVolumeAutoDetector::StopDetecting();
    MVolumeAutoDetector::SetMountListener(nullptr);

    EXPECT_EQ(2u, m_Dialogs.size());
    EXPECT_EQ(SDatabaseLock::eLockOwnerLibrary, ownerDuringLicence);
    EXPECT_EQ(SDatabaseLock::eLockOwnerNone, SDatabaseLock::Get().GetOwner()) << "released afterwards";
    EXPECT_TRUE(Owned(4));
    EXPECT_EQ("0|1|", Where(401)) << "owned, and nothing was copied";
}

// Shows how a library is recognised from an enabler file, and which kind wins when a folder holds
// several: TWDB, then SDX, then SDI.
TEST_F(DetectionTest, EnablersIdentifyTheirLibrary)
{
    const fs::path disc = MakeDeltaDisc();
    const fs::path enablers = disc / "Library Enablers";
    // These files are empty, so only their names can identify a library. The upper-case extension
    // and the subfolder also show that the search ignores case and goes down into folders.
    m_Environment->Write(enablers / "More" / "alpha 44K.SDI", "");
    m_Environment->Write(enablers / "beta 22k.sdx", "");
    m_Environment->Write(enablers / "gamma.txt", "");

    SLibraryInfo library;
    EXPECT_TRUE(Manager().GetLibraryFromEnablerFolder(Folder(enablers), library));
    EXPECT_EQ(4, library.GetLibraryID()) << "a TWDB enabler goes before an SDI one";
    EXPECT_EQ(1, LibraryOf(enablers / "More" / "alpha 44K.SDI")) << "the format is cut from the name";
    EXPECT_EQ(2, LibraryOf(enablers / "beta 22k.sdx"));
    EXPECT_EQ(0, LibraryOf(enablers / "gamma.txt"));

    std::vector<SFileSpec> files;
    // The three are delta.twdb, the SDI file in the subfolder and the SDX file; the .txt file does
    // not count. The vector is passed again on the next line and gives 1, so the counts do not add
    // up across calls.
    EXPECT_EQ(3, Manager().GetEnablerFiles(Folder(enablers), files, SLibraryMgr::eEnablerAll));
    EXPECT_EQ(1, Manager().GetEnablerFiles(Folder(enablers), files, SLibraryMgr::eEnablerSDI));

    // Without the TWDB file, beta (library 2) is chosen over alpha (library 1), so the kind of
    // file decides and not the lower id.
    fs::remove(enablers / "delta.twdb");
    EXPECT_TRUE(Manager().GetLibraryFromEnablerFolder(Folder(enablers), library));
    EXPECT_EQ(2, library.GetLibraryID()) << "then an SDX one";
}

// Asking an enabler for its library has a side effect: a TWDB file is a database, and its rows are
// merged into the catalogue. That is why cue 402 can be read afterwards although nothing was
// mounted or added.
TEST_F(DetectionTest, ATWDBEnablerTheCatalogueLacksIsMergedIntoIt)
{
    const fs::path disc = MakeDeltaDisc();
    EXPECT_EQ(4, LibraryOf(disc / "Library Enablers" / "delta.twdb"));
    SCueInfo cue;
    EXPECT_TRUE(Manager().GetCueFromID(402, cue));
    EXPECT_EQ(Text("Delta Two"), cue.GetCueName());

    // One that does not name its library is still merged, and still names nothing.
    MakeLibrary(disc / "other.twdb", "OTH", "2022-04-01", CueRows(501, 5, "Other Cue"));
    // An id of 0 does not mean that the catalogue was left alone: cue 501 is there after this
    // call.
    EXPECT_EQ(0, LibraryOf(disc / "other.twdb"));
    EXPECT_TRUE(Manager().GetCueFromID(501, cue));
}

// The stages build on each other. Library 4 stays unowned throughout and its disc, once mounted,
// stays mounted, so each later stage has something it could add and must refuse for its own
// reason.
TEST_F(DetectionTest, VolumesThatAddNothing)
{
    // A disc known by its volume name alone, of a library already owned.
    const fs::path gamma = VolumeBase() / "GAMMA_DISC";
    fs::create_directories(gamma);
    Mount(gamma);
    ASSERT_TRUE(Manager().SetLibOwned(3, true));
    EXPECT_FALSE(Manager().DetectNewLibraries(false, nullptr));
    EXPECT_EQ(1, m_Mounted.m_nMounted) << "an owned library's disc is still announced";

    // The automounter's network folder is never examined.
    const fs::path net = MakeDeltaDisc("net-share");
    Mount(net, "nfs", "/net");
    EXPECT_FALSE(Manager().DetectNewLibraries(false, nullptr));
    EXPECT_TRUE(m_Dialogs.empty());
    Unmount(net);

    // A declined licence adds nothing.
    const fs::path disc = MakeDeltaDisc();
    Mount(disc);
    m_Answers["licence"] = 0;
    EXPECT_FALSE(Manager().DetectNewLibraries(false, nullptr));
    EXPECT_EQ((std::vector<std::string>{"licence"}), m_Dialogs);
    EXPECT_FALSE(Owned(4));
    EXPECT_FALSE(fs::exists(m_Environment->Libraries() / "delta.twdb"));

    // A run that may show no boxes asks nothing and adds nothing.
    m_Dialogs.clear();
    // The silent mode is set for the whole application here, and the call passes no run mode of
    // its own, so detection has to fall back on the application's.
    SRunModeInfo silent;
    silent.m_bSilent = true;
    SAppInfo::Get()->SetRunModeInfo(silent);
    EXPECT_FALSE(Manager().DetectNewLibraries(false, nullptr));
    EXPECT_TRUE(m_Dialogs.empty());

    // Nor does detection on a thread without access to the library database.
    SAppInfo::Get()->SetRunModeInfo(SRunModeInfo());
    // The licence would be accepted now, so a refusal cannot be the reason why nothing is added.
    m_Answers["licence"] = 1;
    SDatabaseLock::Get().AcquireLock(SDatabaseLock::eLockOwnerUpdater, false);
    // Starts as true, so that the false checked below must come from the call. The thread is
    // joined before the lock is released, which keeps the whole detection inside the time the
    // updater holds it.
    bool added = true;
    std::thread([&] { added = Manager().DetectNewLibraries(false, nullptr); }).join();
    SDatabaseLock::Get().ReleaseLock(SDatabaseLock::eLockOwnerUpdater);
    EXPECT_FALSE(added);
    EXPECT_TRUE(m_Dialogs.empty());
}

TEST_F(DetectionTest, AChosenEnablerFileAddsItsLibrary)
{
    // The disc is made but not mounted, which leaves the file chooser as the only way to the
    // library.
    const fs::path disc = MakeDeltaDisc();
    m_Answers["copy"] = 0;
    SFileChooser::SetAnswerer([&](const SFilePanelRequest&) {
        return juce::Array<juce::File>{juce::File((disc / "Library Enablers" / "delta.twdb").string())};
    });
    const bool added = Manager().DetectNewLibraries(true, nullptr);
    // The answerer refers to the local disc path, so it must be gone before this test returns.
    SFileChooser::SetAnswerer(nullptr);
    EXPECT_TRUE(added) << "nothing mounted, so the user is asked for a file";
    EXPECT_TRUE(Owned(4));
    EXPECT_EQ((std::vector<std::string>{"licence", "copy"}), m_Dialogs);
}

// TransferEnablerFiles works both ways: true copies the library's files from the folder to the
// default location, false removes them again and needs no folder.
TEST_F(DetectionTest, EnablerFilesGoToTheDefaultLocationAndComeBackOut)
{
    const fs::path disc = MakeDeltaDisc();
    const fs::path enablers = disc / "Library Enablers";
    SLibraryInfo library;
    ASSERT_TRUE(Manager().GetLibraryFromEnablerFile(File(enablers / "delta.twdb"), library));

    // An older blocking file does not replace a newer one.
    m_Environment->Write(m_Environment->Common() / "Encoding" / "delta.BLX", "<Libraries><Version>5</Version></Libraries>");
    const SFileSpec folder = Folder(enablers);
    ASSERT_TRUE(Manager().TransferEnablerFiles(library, true, &folder, nullptr));
    EXPECT_TRUE(fs::exists(m_Environment->Libraries() / "delta.twdb"));
    EXPECT_NE(std::string::npos, Content(m_Environment->Common() / "Encoding" / "delta.BLX").find("5"));

    ASSERT_TRUE(Manager().TransferEnablerFiles(library, false, nullptr, nullptr));
    EXPECT_FALSE(fs::exists(m_Environment->Libraries() / "delta.twdb"));
    EXPECT_TRUE(fs::exists(m_Environment->Common() / "Encoding" / "delta.BLX")) << "blocking files stay";

    // A library whose blocking-file name is the working database's never touches that file.
    SLibraryInfo named;
    named.SetLibraryID(9);
    named.SetBlockingFileName(Text("Local"));
    // Taken before both transfers and compared after them, so damage from either direction shows.
    const std::string working = Content(m_Environment->Libraries() / "Local.twdb");
    m_Environment->Write(enablers / "Local.twdb", "not a database");
    EXPECT_TRUE(Manager().TransferEnablerFiles(named, true, &folder, nullptr));
    EXPECT_TRUE(Manager().TransferEnablerFiles(named, false, nullptr, nullptr));
    EXPECT_EQ(working, Content(m_Environment->Libraries() / "Local.twdb"));
}

TEST_F(DetectionTest, TheHardDriveProductIsInstalledFromItsVolume)
{
    const fs::path volume = VolumeBase() / "Tunewright HD";
    const fs::path install = volume / "Tunewright Files";
    fs::create_directories(install / "Libraries");
    MakeLibrary(install / "Libraries" / "epsilon.twdb", "EPS", "2022-05-01", CueRows(601, 6, "Eps One"));
    m_Environment->Write(install / "Encoding" / "epsilon.BLX", "<Libraries><Version>2</Version></Libraries>");
    m_Environment->Write(install / "Sound Files" / "Part 1" / "Eps One.sds", LibrarySoundContent());
    Mount(volume, "ext4", "/dev/sdb1");

    // The volume is looked up by name, which has to match the folder name made under the volume
    // base above.
    SVolume mounted(Text("Tunewright HD"));
    ASSERT_TRUE(mounted.IsValid());
    EXPECT_FALSE(Manager().DetectAndAddLibrary(mounted, nullptr)) << "only in application modes 1 and 2";
    EXPECT_TRUE(m_Dialogs.empty());

    SAppInfo::Get()->SetAppMode(1);
    m_Answers["format"] = 0;
    EXPECT_FALSE(Manager().DetectAndAddLibrary(mounted, nullptr)) << "cancelled";
    EXPECT_FALSE(fs::exists(m_Environment->Libraries() / "epsilon.twdb"));

    m_Answers["format"] = 1;
    EXPECT_TRUE(Manager().DetectAndAddLibrary(mounted, nullptr));
    // The list was not cleared after the cancelled attempt, so it holds one entry from each of the
    // two attempts. No licence or copy question is asked on this path.
    EXPECT_EQ((std::vector<std::string>{"format", "format"}), m_Dialogs);
    EXPECT_TRUE(fs::exists(m_Environment->Libraries() / "epsilon.twdb"));
    EXPECT_TRUE(fs::exists(m_Environment->Common() / "Encoding" / "epsilon.BLX"));
    // The source lies in "Part 1", but the installed file lies directly in the sound folder.
    EXPECT_TRUE(fs::exists(SoundFiles() / "Eps One.sds"));
    EXPECT_FALSE(Manager().IsInstalling());

    // The installation has just put version 2 in place and the source is version 2 as well, so the
    // number of files copied must be 0.
    std::vector<SFileSpec> again{File(install / "Encoding" / "epsilon.BLX")};
    EXPECT_EQ(0, Manager().CopyFilesWithVersionChecking(again, Folder(m_Environment->Common() / "Encoding")))
        << "an equal version is not copied again";
}

} // namespace library_detection_test
