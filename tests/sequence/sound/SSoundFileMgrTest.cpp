// The registry's user files: opening and sharing, refused and unreadable files and their
// conversion, rotation numbers and hit files, the usage bits and the close family with its
// messages, the Curator's single source, and the import into the bin.
#include "sequence/sound/RegistryFixture.h"

#include <algorithm>

#include "foundation/files/SFileSpec.h"
#include "library/manager/SStoreServices.h"
#include "sequence/sound/SBinFiles.h"
#include "sequence/sound/SWaveLoadingThrd.h"
#include "ui/dialogs/SFileChooser.h"

// This file's tests and helpers, in a namespace of their own: the test program compiles
// its files together in batches, and what this file uses stays out of the others.
namespace sound_file_mgr_test
{
using namespace registry;

namespace
{
// Looks at messages still waiting in the queue, whereas the listener sees them once they are
// delivered. It counts by kind alone, whichever source a message is about.
long Queued(eBroadcastMessage msg)
{
    const std::vector<SBroadcastMessage> queue = SBroadcast::Get()->GetQueuedMessages();
    return std::count_if(queue.begin(), queue.end(), [msg](const SBroadcastMessage& m) { return m.m_Message == msg; });
}

// The registry keeps one source for each file. A later opening returns that source and adds the
// new user's bit to its flags, and the bin hears of the file just once.
TEST_F(RegistryTest, OpeningAUserFileTwiceGivesOneSourceAndOneBinMessage)
{
    const SFileSpec file = Wav("a.wav", 2.0);
    short result = -1;
    SSoundFile* first = Open(file, SSoundFileFlags::eProjectFile, &result);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(result, 0);
    SSoundFile* second = Open(file, SSoundFileFlags::eProjectFile, &result);
    EXPECT_EQ(second, first);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(Registry().GetOpenFiles().size(), 1u);
    EXPECT_EQ(Registry().GetSoundFile(file), first);
    EXPECT_EQ(Registry().GetSPtrSoundFile(file).get(), first);
    // An empty path must match nothing, even while a source is open.
    EXPECT_EQ(Registry().GetSoundFile(SFileSpec()), nullptr);

    EXPECT_TRUE(first->IsOpened());
    EXPECT_NEAR(first->GetFileLength().GetSeconds(), 2.0, 1e-9);
    EXPECT_EQ(first->GetUsageFlags(), SSoundFileFlags::eProjectFile);
    EXPECT_EQ(first->GetDisplayName(), SString(u"a.wav"));
    EXPECT_TRUE(first->IsOverviewRequested());
    EXPECT_EQ(first->GetCueID(), 0) << "no catalogue cue has that name";
    // Delivers what is queued. Two openings have happened by now, yet the listener must have
    // exactly one message, and it names the shared source.
    Flush();
    EXPECT_EQ(m_Listener->Of(kMsgFileImported), std::vector<void*>{first});

    // Another user's bit is added to the same source.
    EXPECT_EQ(Open(file, SSoundFileFlags::eTemporaryProject), first);
    EXPECT_EQ(first->GetUsageFlags(), SSoundFileFlags::eProjectFile | SSoundFileFlags::eTemporaryProject);
    Flush();
    // The listener keeps its history, so 1 here is still the first message and the opening for
    // eTemporaryProject added none.
    EXPECT_EQ(m_Listener->Count(kMsgFileImported), 1u);

    const std::vector<SSoundFile*> bin = SBinFiles::Files(Registry());
    EXPECT_EQ(bin, std::vector<SSoundFile*>{first});
}

// The rows stop at different points: protected names are refused outright, a missing file gives 2,
// and a file that no reader opens goes on to the converter, whose answer becomes the result.
TEST_F(RegistryTest, RefusedMissingAndUnreadableFilesOpenNoSource)
{
    const fs::path junk = Root() / "junk.wav";
    // The stream is a temporary, so the file is written and closed at the end of this statement,
    // before anything opens it.
    std::ofstream(junk) << "no audio in here";
    const struct
    {
        // The two protected files are made by the same helper as playable ones, so it is the
        // extension that refuses them, in capitals or not.
        SFileSpec file;
        short result;
    } cases[] = {
        {Wav("song.M4P"), SSoundFileMgr::kProtectedFile},
        {Wav("book.m4b"), SSoundFileMgr::kProtectedFile},
        {SFileSpec::FromNativePath((Root() / "absent.wav").string()), 2},
        // No reader opens it, and there is no converter: nothing could be opened.
        {SFileSpec::FromNativePath(junk.string()), SSoundFileServices::kNoConverter},
    };
    for (const auto& c : cases)
    {
        short result = 0;
        EXPECT_EQ(Open(c.file, SSoundFileFlags::eProjectFile, &result), nullptr) << c.file.GetNativePath();
        EXPECT_EQ(result, c.result) << c.file.GetNativePath();
    }
    EXPECT_TRUE(Registry().GetOpenFiles().empty());
    // Checked after the whole loop: refused and missing files must not have reached the converter,
    // so the junk file is its single entry.
    EXPECT_EQ(m_Services->m_Converted, std::vector<std::string>{junk.string()}) << "only the unreadable file is converted";

    // Outside application mode 1 nothing is converted: the probe's answer stands.
    SSoundFileMgr::Destroy();
    // Follows the Destroy above, so the new mode meets a new registry. The result is then 1
    // instead of kNoConverter, and the conversion list keeps its one entry from before.
    SAppInfo::Get()->SetAppMode(0);
    short result = 0;
    EXPECT_EQ(Open(SFileSpec::FromNativePath(junk.string()), SSoundFileFlags::eProjectFile, &result), nullptr);
    EXPECT_EQ(result, 1);
    EXPECT_EQ(m_Services->m_Converted.size(), 1u);
}

// A converted source is registered under the path of its conversion, not of the file asked for.
// Sharing therefore works only if the same file leads to the same destination each time, and two
// files of one name must lead to different ones.
TEST_F(RegistryTest, AFileNoReaderOpensPlaysFromItsConversion)
{
    // Makes a file that exists but holds plain text, so the missing-file check passes and no
    // reader can open it.
    const auto pretend = [this](const std::string& relative) {
        const fs::path path = Root() / relative;
        fs::create_directories(path.parent_path());
        std::ofstream(path) << "pretend mp3";
        return SFileSpec::FromNativePath(path.string());
    };
    const SFileSpec source = pretend("music/tune.mp3");
    // The converter writes a WAV file where it is told to.
    m_Services->m_Convert = [](const SFileSpec&, SFileSpec& destination) {
        // Three seconds in two channels at 48000 Hz. The source's sample rate is compared with
        // this below, which ties it to the converted audio.
        const bool written = WriteAudioFile(destination.GetNativePath(), AudioFileKind::Wav, 48000, 2, 48000 * 3,
                                            SineSignal(48000, 440.0));
        return short(written ? 0 : -1);
    };

    short result = -1;
    SSoundFile* file = Open(source, SSoundFileFlags::eProjectFile, &result);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(result, 0);
    EXPECT_TRUE(file->IsOpened());
    EXPECT_EQ(file->GetSampleRate(), 48000);
    ASSERT_EQ(m_Services->m_DestinationsIn.size(), 1u);
    const fs::path destination = m_Services->m_DestinationsIn[0];
    EXPECT_EQ(file->GetFile().GetNativePath(), destination.string());
    EXPECT_EQ(destination.parent_path(), Common() / "Sound Files Converted") << "the program's own folder, never the source's";
    // Searching backwards from position 0 can match only at the start, so this asks whether the
    // name begins with "tune-".
    EXPECT_EQ(destination.filename().string().rfind("tune-", 0), 0u) << destination;
    EXPECT_EQ(destination.extension(), ".wav");
    EXPECT_EQ(TempTree::Read(source.GetNativePath()), "pretend mp3") << "the source is left as it was";

    // The same source opened again converts to the same file: the same source is shared.
    EXPECT_EQ(Open(source, SSoundFileFlags::eTemporaryProject), file);
    EXPECT_EQ(Registry().GetOpenFiles().size(), 1u);
    EXPECT_TRUE(file->HasUsageFlag(SSoundFileFlags::eTemporaryProject));
    // The converter was asked a second time and given the same destination. The source is shared
    // because of that equal path, not because the conversion was skipped.
    EXPECT_EQ(m_Services->m_DestinationsIn[1], destination.string());

    // Another source of the same name gets a copy of its own.
    SSoundFile* namesake = Open(pretend("other/tune.mp3"), SSoundFileFlags::eProjectFile);
    ASSERT_NE(namesake, nullptr);
    ASSERT_EQ(m_Services->m_DestinationsIn.size(), 3u);
    // Both files are called tune.mp3, so the destination must depend on more than the name, or one
    // conversion would overwrite the other.
    EXPECT_NE(m_Services->m_DestinationsIn[2], destination.string());
    EXPECT_EQ(fs::path(m_Services->m_DestinationsIn[2]).parent_path(), destination.parent_path());
    EXPECT_NE(namesake, file);

    // A conversion that names the source itself converted nothing; one that reports success and
    // wrote nothing leaves a missing file; a failed one gives its code.
    const SFileSpec other = pretend("music/tune2.mp3");
    const struct
    {
        const char* why;
        std::function<short(const SFileSpec&, SFileSpec&)> convert;
        short result;
    } failures[] = {
        {"the source named", [](const SFileSpec& from, SFileSpec& to) { to = from; return short(0); }, 1},
        {"nothing written", [](const SFileSpec&, SFileSpec&) { return short(0); }, 2},
        {"cancelled", [](const SFileSpec&, SFileSpec&) { return short(-128); }, -128},
    };
    // None of the rows writes a file, so each one starts without a conversion on disk. The
    // converter's own code is passed on when it is not 0, as with -128; after a 0 the registry
    // finds out for itself, giving 1 or 2.
    for (const auto& f : failures)
    {
        m_Services->m_Convert = f.convert;
        EXPECT_EQ(Open(other, SSoundFileFlags::eProjectFile, &result), nullptr) << f.why;
        EXPECT_EQ(result, f.result) << f.why;
    }
    // The two conversions that worked are still open, and the failures added nothing.
    EXPECT_EQ(Registry().GetOpenFiles().size(), 2u);
}

TEST_F(RegistryTest, RotationNumbersCountOneToTenAndHitFilesTakeEleven)
{
    // Eleven files are needed to see the count start again: index 9 gets number 10, and index 10
    // gets 10 % 10 + 1 = 1.
    std::vector<SSoundFile*> files;
    for (int i = 0; i < 11; ++i)
        files.push_back(Open(Wav("f" + std::to_string(i) + ".wav", 0.2), SSoundFileFlags::eProjectFile));
    for (int i = 0; i < 11; ++i)
    {
        ASSERT_NE(files[static_cast<size_t>(i)], nullptr);
        EXPECT_EQ(files[static_cast<size_t>(i)]->GetRotationNumber(), i % 10 + 1) << i;
    }
    short result = 0;
    const SFileSpec absent = SFileSpec::FromNativePath((Root() / "gone.wav").string());
    EXPECT_EQ(Open(absent, SSoundFileFlags::eProjectFile, &result), nullptr);

    // A file in the hit-files folder is a hit file: named without its hit, never in the bin.
    SSoundFile* hit = Open(Wav("common/Sound Files Hits/Booms/Boom [250].wav", 0.5), SSoundFileFlags::eCountedUse);
    ASSERT_NE(hit, nullptr);
    EXPECT_EQ(hit->GetRotationNumber(), 11);
    // The caller asked for eCountedUse alone; the registry adds eHitFile because of the folder the
    // file lies in.
    EXPECT_EQ(hit->GetUsageFlags(), SSoundFileFlags::eCountedUse | SSoundFileFlags::eHitFile);
    EXPECT_EQ(hit->GetDisplayName(), SString(u"Boom"));
    // Even with the project's bit added the hit file stays out of the bin, which still holds the
    // eleven ordinary files.
    EXPECT_EQ(Open(hit->GetFile(), SSoundFileFlags::eProjectFile), hit);
    const std::vector<SSoundFile*> bin = SBinFiles::Files(Registry());
    EXPECT_EQ(bin.size(), 11u);
    EXPECT_EQ(std::count(bin.begin(), bin.end(), hit), 0);
}

// A source lives as long as a bit that keeps it is left. The first part removes two bits one after
// the other and watches the messages; the second closes sources with different flags and counts
// the messages about the undo histories.
TEST_F(RegistryTest, ASourceClosesWhenItsLastKeepingBitGoesWithMessages9And32)
{
    SSoundFile* file = Open(Wav("a.wav"), SSoundFileFlags::eProjectFile | SSoundFileFlags::eTemporaryProject);
    ASSERT_NE(file, nullptr);
    // Not flushed on purpose: the message has to be still waiting when the source closes, so that
    // its removal can be seen below.
    EXPECT_EQ(Queued(kMsgFileImported), 1);

    // Removing one user's bit keeps the source; only the project's and the hit-file bit ask.
    EXPECT_TRUE(Registry().CloseSoundFile(SSoundFileFlags(SSoundFileFlags::eTemporaryProject), file, true, false));
    EXPECT_EQ(Registry().GetOpenFiles().size(), 1u);
    EXPECT_EQ(m_Listener->Count(kMsgIsSoundFileUsed), 0u);
    EXPECT_EQ(m_Listener->Count(kMsgFileClosed), 0u);

    EXPECT_TRUE(Registry().CloseSoundFile(SSoundFileFlags(SSoundFileFlags::eProjectFile), file, true, false));
    EXPECT_TRUE(Registry().GetOpenFiles().empty());
    // From here on the pointer serves as an address to compare, since the source it points at has
    // been closed.
    EXPECT_EQ(m_Listener->Of(kMsgIsSoundFileUsed), std::vector<void*>{file});
    EXPECT_EQ(m_Listener->Of(kMsgFileClosed), std::vector<void*>{file});
    EXPECT_EQ(m_Listener->Count(kMsgClearDocumentUndos), 1u);
    // A message left in the queue would carry the pointer of a closed source to the listeners.
    EXPECT_EQ(Queued(kMsgFileImported), 0) << "the source's queued bin message goes with it";
    Flush();
    EXPECT_EQ(m_Listener->Count(kMsgFileImported), 0u);
    EXPECT_FALSE(Registry().CloseSoundFile(SSoundFileFlags(SSoundFileFlags::eProjectFile), file, true, false))
        << "no longer registered";

    // The undo histories are dropped only for an ordinary project's source that is neither
    // counted nor a hit file.
    const struct
    {
        std::uint32_t flags;
        size_t undoMessages;
    } cases[] = {{SSoundFileFlags::eProjectFile | SSoundFileFlags::eCountedUse, 0},
                 {SSoundFileFlags::eTemporaryProject, 0},
                 {SSoundFileFlags::eProjectFile, 1}};
    // Each row opens the same path afresh, which works because the row before has closed it.
    for (const auto& c : cases)
    {
        // The listener keeps its history, so it is cleared to count this row's messages alone.
        m_Listener->m_Seen.clear();
        SSoundFile* source = Open(Wav("b.wav"), c.flags);
        ASSERT_NE(source, nullptr);
        Registry().CloseAllSoundFiles(SSoundFileFlags(SSoundFileMgr::kAllUsers), false, false);
        EXPECT_TRUE(Registry().GetOpenFiles().empty()) << std::hex << c.flags;
        EXPECT_EQ(m_Listener->Count(kMsgClearDocumentUndos), c.undoMessages) << std::hex << c.flags;
    }
}

// Here the question whether a file is in use gets a yes. In CloseSoundFile the third argument
// decides whether a refusal is shown in a message box, and the fourth skips the question
// altogether.
TEST_F(RegistryTest, ABinFileAProjectStillUsesIsKept)
{
    SSoundFile* file = Open(Wav("used.wav"), SSoundFileFlags::eProjectFile);
    ASSERT_NE(file, nullptr);
    // Makes the listener answer for a project that still uses this source.
    m_Listener->m_Used.push_back(file);

    EXPECT_FALSE(Registry().CloseSoundFile(SSoundFileFlags(SSoundFileFlags::eProjectFile), file, true, false));
    EXPECT_EQ(Registry().GetOpenFiles().size(), 1u);
    // A refused closing changes nothing: the bit that was to be removed is still set.
    EXPECT_EQ(file->GetUsageFlags(), SSoundFileFlags::eProjectFile);
    ASSERT_EQ(m_Boxes->Texts().size(), 1u);
    EXPECT_TRUE(Holds(m_Boxes->Texts()[0], "used.wav")) << m_Boxes->Texts()[0];
    EXPECT_TRUE(Holds(m_Boxes->Texts()[0], "cannot be removed")) << m_Boxes->Texts()[0];

    // Without the message nothing is shown; without the check the bit goes.
    m_Boxes->Clear();
    // The third argument is false, so the answer is the same refusal but no box appears.
    EXPECT_FALSE(Registry().CloseSoundFile(SSoundFileFlags(SSoundFileFlags::eProjectFile), file, false, false));
    EXPECT_TRUE(m_Boxes->Texts().empty());
    // The listener still reports the file as used; it closes because the fourth argument is true
    // and the question is not asked.
    EXPECT_TRUE(Registry().CloseSoundFile(SSoundFileFlags(SSoundFileFlags::eProjectFile), file, true, true));
    EXPECT_TRUE(Registry().GetOpenFiles().empty());
}

// Five sources with different flags are open at once, and each closing call must touch just those
// that carry its bit. The list of names left after every call shows which ones went.
TEST_F(RegistryTest, TheCloseFamilyRemovesItsBitsFromTheSourcesThatCarryThem)
{
    SSoundFile* curator = Open(Wav("curator.wav"), SSoundFileFlags::eCuratorFile | SSoundFileFlags::eProjectFile);
    SSoundFile* counted = Open(Wav("counted.wav"), SSoundFileFlags::eCountedUse);
    SSoundFile* inUse = Open(Wav("inuse.wav"), SSoundFileFlags::eCountedUse);
    SSoundFile* temporary = Open(Wav("temp.wav"), SSoundFileFlags::eTemporaryProject);
    // Opened with the counted bit from the hit-files folder, so it also shows that a hit file
    // nobody refers to goes with the other counted sources.
    SSoundFile* hit = Open(Wav("common/Sound Files Hits/Rises/Rise [300.wav"), SSoundFileFlags::eCountedUse);
    ASSERT_TRUE(curator && counted && inUse && temporary && hit);
    // This source and counted.wav have the same flags; the reference taken here is all that keeps
    // it through the first sweep.
    inUse->IncrementRefCount();
    // Lists names in the registry's own order, which is the order of opening, so the comparisons
    // below depend on that order too.
    const auto open = [] {
        std::vector<std::string> names;
        for (const auto& file : Registry().GetOpenFiles())
            names.push_back(Utf8(file->GetFile().GetFileName()));
        return names;
    };

    // Takes counted.wav and the hit file, which have no references. The Curator's and the
    // temporary source lack the counted bit and are passed over.
    Registry().CloseFilesNoLongerReferenced();
    EXPECT_EQ(open(), (std::vector<std::string>{"curator.wav", "inuse.wav", "temp.wav"}));
    Registry().CloseTempProjFiles();
    EXPECT_EQ(open(), (std::vector<std::string>{"curator.wav", "inuse.wav"}));
    Registry().CloseSoundFilesHavingFlag(SSoundFileFlags(SSoundFileFlags::eCuratorFile));
    EXPECT_EQ(open(), (std::vector<std::string>{"curator.wav", "inuse.wav"})) << "the bin still holds it";
    // Closing by flag takes away the bit first; the source itself would go only if no other
    // keeping bit were left.
    EXPECT_EQ(curator->GetUsageFlags(), SSoundFileFlags::eProjectFile);
    // The reference must be given back before the sweep, or the sweep would pass over this source
    // again.
    inUse->DecrementRefCount();
    Registry().CloseFilesNoLongerReferenced();
    EXPECT_EQ(open(), std::vector<std::string>{"curator.wav"});
}

// Opening a file for the Curator takes its bit from the source that had it. Whether that source
// then closes depends on its other bits, so both outcomes are tried.
TEST_F(RegistryTest, TheCuratorHoldsOneSourceAtATime)
{
    SSoundFile* first = Open(Wav("first.wav"), SSoundFileFlags::eCuratorFile);
    ASSERT_NE(first, nullptr);
    SSoundFile* second = Open(Wav("second.wav"), SSoundFileFlags::eCuratorFile);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(Registry().GetOpenFiles().size(), 1u);
    // The first source had no other bit and is closed by now, so its pointer is not used after
    // this point.
    EXPECT_EQ(Registry().GetOpenFiles().front().get(), second);

    // A source another project uses stays, without the Curator's bit.
    Open(second->GetFile(), SSoundFileFlags::eProjectFile);
    SSoundFile* third = Open(Wav("third.wav"), SSoundFileFlags::eCuratorFile);
    ASSERT_EQ(Registry().GetOpenFiles().size(), 2u);
    // The second source keeps its place at the front, and the third is added behind it.
    EXPECT_EQ(Registry().GetOpenFiles()[0].get(), second);
    EXPECT_EQ(second->GetUsageFlags(), SSoundFileFlags::eProjectFile);
    EXPECT_EQ(Registry().GetOpenFiles()[1].get(), third);
}

TEST_F(RegistryTest, ImportingOpensForTheBinAndTellsWhatFailed)
{
    const SFileSpec good = Wav("import/good.wav");
    Registry().ImportSpec(good, false);
    ASSERT_EQ(Registry().GetOpenFiles().size(), 1u);
    EXPECT_EQ(Registry().GetOpenFiles()[0]->GetUsageFlags(), SSoundFileFlags::eProjectFile);
    // Importing a file that is already in the bin shares its source; it counts as no failure, so
    // no message appears.
    Registry().ImportSpec(good, false);
    EXPECT_EQ(Registry().GetOpenFiles().size(), 1u);
    EXPECT_TRUE(m_Boxes->Texts().empty());

    Registry().ImportSpec(SFileSpec::FromNativePath((Root() / "import" / "none.wav").string()), false);
    ASSERT_EQ(m_Boxes->Texts().size(), 1u);
    EXPECT_TRUE(Holds(m_Boxes->Texts()[0], "Impt")) << m_Boxes->Texts()[0];

    // The import panel: packages go to the installer, sound files to the bin.
    class Installer : public SStoreServices
    {
    public:
        // Notes the name and reports success, which lets the test see what was handed over without
        // installing anything.
        bool InstallFile(const SFileSpec& package, int, juce::Component*) override
        {
            m_Installed.push_back(Utf8(package.GetFileName()));
            return true;
        }
        std::vector<std::string> m_Installed;
    };
    const auto installer = std::make_shared<Installer>();
    SetStoreServices(installer);
    const SFileSpec pack = SFileSpec::FromNativePath((Root() / "import" / "update.TWUP").string());
    // The folder exists because the helper that wrote import/good.wav made it; an output stream
    // does not create folders.
    std::ofstream(pack.GetNativePath()) << "package";
    const SFileSpec other = Wav("import/other.wav");
    // Chooses a package and a sound file together, so that one import has to send each to its own
    // place.
    SFileChooser::SetAnswerer([&](const SFilePanelRequest&) {
        return juce::Array<juce::File>{pack.GetJuceFile(), other.GetJuceFile()};
    });
    EXPECT_TRUE(Registry().ImportWithDialog(nullptr));
    EXPECT_EQ(m_Services->m_Stops, 1);
    EXPECT_EQ(installer->m_Installed, std::vector<std::string>{"update.TWUP"});
    // good.wav from the beginning and other.wav from the panel; the package opened no source.
    EXPECT_EQ(Registry().GetOpenFiles().size(), 2u);

    SFileChooser::SetAnswerer([&](const SFilePanelRequest&) { return juce::Array<juce::File>{pack.GetJuceFile()}; });
    // The return value tells whether a sound file was imported, so it is false although the panel
    // did give a file.
    EXPECT_FALSE(Registry().ImportWithDialog(nullptr)) << "only a package was chosen";
    // An empty choice, as when the panel is cancelled.
    SFileChooser::SetAnswerer([](const SFilePanelRequest&) { return juce::Array<juce::File>{}; });
    EXPECT_FALSE(Registry().ImportWithDialog(nullptr));
    // The answerer and the store services are set for the whole program, and earlier answerers
    // refer to local variables of this test, so both are taken back before it ends.
    SFileChooser::SetAnswerer(nullptr);
    SetStoreServices(nullptr);
}
} // namespace

} // namespace sound_file_mgr_test
