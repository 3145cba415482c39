// Library cues in the registry: a cue with its layers and verified blocking, a library file
// recognised as its cue, the cues that give -43, and the preview fallback with its failures and
// the safe name and address of the download.
#include "sequence/sound/RegistryFixture.h"

#include "assembly/blocking/SCueBlockingInfo.h"
#include "foundation/prefs/SUserPrefs.h"
#include "foundation/system/SLocation.h"
#include "library/blocking/SBlockingMgr.h"
#include "library/manager/SLibraryMgr.h"
#include "library/records/SCueInfo.h"
#include "support/LoopbackServer.h"

// This file's tests and helpers, in a namespace of their own: the test program compiles
// its files together in batches, and what this file uses stays out of the others.
namespace sound_file_mgr_cue_test
{
using namespace registry;

namespace
{
// The cue's id, its file's path and its record must all lead to one source object, so the main
// checks compare pointers rather than contents. The blocking and the source point at each other,
// and the last step shows that closing the source clears the link on the blocking's side, since
// the blocking outlives it.
TEST_F(CueRegistryTest, ACueOpensWithItsLayersAndItsVerifiedBlocking)
{
    // Starts at -1, so the 0 expected below proves that the opening wrote it.
    short result = -1;
    SSoundFile* file = OpenCueById(101, SSoundFileFlags::eProjectFile, &result);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(file->GetCueID(), 101);
    EXPECT_TRUE(file->IsOpened());
    EXPECT_EQ(file->GetFile().GetNativePath(), (Sounds() / "Morning Light.sds").string());
    ASSERT_TRUE(file->HasBlocking());
    EXPECT_EQ(file->GetDisplayName(), SString(u"Morning Light"));
    EXPECT_EQ(file->GetBlocking(), SBlockingMgr::Get()->LoadBlockingFile(Cue(101))) << "the prepared blocking itself";
    EXPECT_EQ(file->GetBlocking()->GetSoundFile(), file);

    ASSERT_EQ(file->NumberOfChildLayers(), 2u);
    const char16_t* names[] = {u"Drums", u"Bass"};
    // Layers are numbered from one while the vector is indexed from zero: k = 1 reads element 0
    // and expects "Drums", k = 2 reads element 1 and expects "Bass".
    for (unsigned long k = 1; k <= 2; ++k)
    {
        const SSoundFile& layer = *file->GetCreateFileVector()[k - 1];
        EXPECT_EQ(file->GetLayerName(k), SString(names[k - 1]));
        EXPECT_EQ(layer.GetLayerNumber(), static_cast<long>(k));
        EXPECT_TRUE(layer.IsOpened());
        // The layers carry the rotation number of the cue they belong to, not numbers of their
        // own.
        EXPECT_EQ(layer.GetRotationNumber(), file->GetRotationNumber());
        EXPECT_FALSE(layer.IsOverviewRequested());
    }
    EXPECT_EQ(Registry().GetOpenFiles().size(), 1u) << "layers are not registered themselves";

    // The cue's file opened by its path is the same source; so is the cue opened again.
    EXPECT_EQ(Open(file->GetFile(), SSoundFileFlags::eTemporaryProject), file);
    // These two requests name the cue, one opening it and one looking it up; neither may make a
    // second source beside the one already open.
    EXPECT_EQ(OpenCueById(101, SSoundFileFlags::eProjectFile, &result), file);
    EXPECT_EQ(Registry().GetSoundFile(Cue(101), SSoundFileFlags(SSoundFileFlags::eProjectFile), SStretchSettings()),
              file);

    // A cached blocking no longer points at a source that closed.
    SCueBlockingInfo* blocking = file->GetBlocking();
    // The blocking's pointer has to be taken before this call: once the bits of kAllUsers are gone
    // the source closes, and nothing may be read through its pointer any more.
    Registry().CloseAllSoundFiles(SSoundFileFlags(SSoundFileMgr::kAllUsers), false, true);
    EXPECT_EQ(blocking->GetSoundFile(), nullptr);
}

// Each pass first wipes the cue's recorded place, then reads the record, so the record is out of
// date in the pass where a scan follows and still accurate in the other. Opening with that record
// must find the file in both.
TEST_F(CueRegistryTest, ARecordReadBeforeTheScanRecordedTheCuesFileOpensTheCue)
{
    // A message carries the cue's record as the catalogue gave it when the message was made:
    // before the library's scan had recorded where the file lies, neither owned nor there.
    for (const bool scannedSince : {true, false})
    {
        SCOPED_TRACE(scannedSince ? "the scan recorded the file after the record was read" : "no scan since");
        // An empty path puts the cue back to neither owned nor online. The second pass depends on
        // this, because the opening in the first pass records the file in the catalogue again.
        ASSERT_TRUE(SLibraryMgr::Get()->UpdateUserInfoForLocationIdAndPath(101, 0, SFileSpec(), true));
        // Has to be read before the scan below; a record read afterwards would already know the
        // file, and the case would not be tested.
        SCueInfo early = Cue(101);
        ASSERT_FALSE(early.IsOwned());
        ASSERT_FALSE(early.IsOnline());
        if (scannedSince)
        {
            const std::atomic<bool> run{true};
            ASSERT_TRUE(SLibraryMgr::Get()->UpdatePathsForAllCues(run));
        }
        SSoundFile* file = nullptr;
        // The early record itself is handed over. Opening by the id would allow the cue to be read
        // anew and could hide the stale state.
        EXPECT_EQ(Registry().OpenCue(early, &file, SSoundFileMgr::eLayerModeAll,
                                     SSoundFileFlags(SSoundFileFlags::eProjectFile), SStretchSettings(), nullptr, nullptr),
                  0);
        ASSERT_NE(file, nullptr);
        EXPECT_EQ(file->GetFile().GetNativePath(), (Sounds() / "Morning Light.sds").string());
        EXPECT_TRUE(file->HasBlocking());
        EXPECT_EQ(file->NumberOfChildLayers(), 2u);
        // Reads the cue again from the catalogue, because the record in hand was made before the
        // file was recorded.
        EXPECT_TRUE(Cue(101).IsOwned()) << "the catalogue records the file and the ownership";
        // Without this the source would still be open in the second pass, and that opening could
        // be answered by sharing it instead of finding the file.
        Registry().CloseAllSoundFiles(SSoundFileFlags(SSoundFileMgr::kAllUsers), false, true);
    }
}

// No cue id is given here: the registry has to work it out from the path alone, and then adds the
// blocking and the layers just as it does for a cue opened by its id.
TEST_F(CueRegistryTest, ALibraryFileOpenedByItsPathIsRecognisedAsItsCue)
{
    SSoundFile* file = Open(SFileSpec::FromNativePath((Sounds() / "Morning Light.sds").string()),
                            SSoundFileFlags::eProjectFile);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->GetCueID(), 101);
    EXPECT_TRUE(file->HasBlocking());
    EXPECT_EQ(file->NumberOfChildLayers(), 2u);

    // A cue bought singly carries a name tag that the catalogue's name lacks.
    const fs::path tagged = Sounds() / Utf8(SCueInfo::EncryptFileName(SString(u"Night Drive.sds"), false));
    // The original stays beside the copy, so the cue's file is present under both names, but only
    // the tagged path is opened below.
    fs::copy_file(Sounds() / "Night Drive.sds", tagged);
    SSoundFile* single = Open(SFileSpec::FromNativePath(tagged.string()), SSoundFileFlags::eProjectFile);
    // Cue 102 opens by its path although the next test shows that asking for it as a cue gives
    // kNotAvailable. That is why neither blocking nor layers are expected here.
    ASSERT_NE(single, nullptr);
    EXPECT_EQ(single->GetCueID(), 102);
}

// The three cues fail at different points: 103 has no file, 102 has a file but no entry in the
// blocking, and 999 has no record. The caller sees the same code and a null source for each.
TEST_F(CueRegistryTest, CuesThatCannotBePlayedGiveMinus43AndNoSource)
{
    const struct
    {
        long cueId;
        const char* why;
    } cases[] = {{103, "not owned: its file is nowhere"},
                 {102, "its file opens but its library's blocking has no such cue"},
                 {999, "not in the catalogue"}};
    for (const auto& c : cases)
    {
        // Starts at 0, the value of success, so a failure that left the result unwritten would be
        // noticed.
        short result = 0;
        EXPECT_EQ(OpenCueById(c.cueId, SSoundFileFlags::eProjectFile, &result), nullptr) << c.why;
        EXPECT_EQ(result, SSoundFileMgr::kNotAvailable) << c.why;
        // Matters most for cue 102: its file does open, so a source given up halfway must not stay
        // registered.
        EXPECT_TRUE(Registry().GetOpenFiles().empty()) << c.why;
    }
    // The requests carry eProjectFile without eAcceptPreview, and so cue 103 must fail here
    // although a preview for it can be fetched, as a later test shows.
    EXPECT_EQ(m_Services->m_Downloads.size(), 0u) << "no request took a preview";
}

/** A web host the availability check reaches: a loopback server, or a port that refuses. */
void SetWebHost(const std::string& hostAndPort)
{
    SWebHosts hosts;
    // Just the shipping host is filled in; the other fields of the structure keep their default
    // values.
    hosts.shipping = FromUtf8(hostAndPort);
    SLocation::Get()->SetWebHosts(hosts);
}

std::string LoopbackHost(const LoopbackServer& server)
{
    // SetWebHost wants host and port alone, so the seven characters of the scheme are cut off.
    // This relies on the server's address starting with exactly that scheme.
    return server.URL("").substr(std::string("http://").size());
}

// Gives the download service real audio to deliver: 22050 frames at 22050 Hz in two channels,
// which is one second. The scratch file stays on disk, so callers put it in Root() and not in
// Previews(), which one test expects to be empty.
std::string WavBytes(const fs::path& scratch)
{
    // A fatal assertion returns without a value and cannot be used in a function that returns a
    // string, so this check lets the function go on.
    EXPECT_TRUE(WriteAudioFile(scratch.string(), AudioFileKind::Wav, 22050, 2, 22050, SineSignal(22050, 220.0)));
    return TempTree::Read(scratch.string());
}

TEST_F(CueRegistryTest, ACueThatIsNotHereFallsBackToItsDownloadedPreview)
{
    LoopbackServer server;
    SetWebHost(LoopbackHost(server));
    m_Services->m_DownloadContent = WavBytes(Root() / "preview.wav");
    // eAcceptPreview describes the request and not the source: the opened preview carries
    // eProjectFile and eCuePreview, without this bit.
    const std::uint32_t request = SSoundFileFlags::eProjectFile | SSoundFileFlags::eAcceptPreview;

    SCueInfo cue = Cue(103);
    SSoundFile* preview = nullptr;
    SResult status;
    EXPECT_EQ(Registry().OpenCue(cue, &preview, SSoundFileMgr::eLayerModeAll, SSoundFileFlags(request),
                                 SStretchSettings(), nullptr, &status),
              0);
    ASSERT_NE(preview, nullptr);
    EXPECT_EQ(status.m_lErrorCode, 0);
    EXPECT_EQ(preview->GetUsageFlags(), SSoundFileFlags::eProjectFile | SSoundFileFlags::eCuePreview);
    EXPECT_EQ(preview->GetCueID(), 103);
    // The bytes delivered are WAV audio under an .mp3 name, so the preview opens by its content
    // and not by its extension.
    EXPECT_EQ(preview->GetFile().GetNativePath(), (Previews() / "103.mp3").string());
    // Fetched over https under a temporary name, renamed once its audio opened.
    EXPECT_EQ(m_Services->m_Downloads, std::vector<std::string>{"https://p/103.mp3"});
    EXPECT_EQ(m_Services->m_DownloadedInto, std::vector<std::string>{(Previews() / "103.mp3.part").string()});
    EXPECT_FALSE(fs::exists(Previews() / "103.mp3.part"));
    EXPECT_TRUE(m_Boxes->Texts().empty());

    // Looking up an open cue: a request that takes a preview finds it; one for the cue's own
    // audio does not.
    EXPECT_EQ(Registry().GetSoundFile(cue, SSoundFileFlags(request), SStretchSettings()), preview);
    EXPECT_EQ(Registry().GetSoundFile(cue, SSoundFileFlags(SSoundFileFlags::eProjectFile), SStretchSettings()),
              nullptr);
    EXPECT_EQ(Registry().GetSoundFile(cue, SSoundFileFlags(SSoundFileFlags::eCuePreview), SStretchSettings()),
              preview);

    // A preview already in the Previews folder is not fetched again.
    SSoundFileMgr::Destroy();
    // Destroying the registry closed the preview but left its file on disk, so this opening goes
    // through a new registry that reads the folder. The download count below stays at the 1 of the
    // first fetch.
    EXPECT_NE(OpenCueById(103, request), nullptr);
    EXPECT_EQ(m_Services->m_Downloads.size(), 1u);
    SSoundFileMgr::Destroy();
    short result = 0;
    // The registry was destroyed once more beforehand, so no open preview can answer. The
    // preview's file is still in the folder, yet a request without eAcceptPreview must not be
    // given it.
    EXPECT_EQ(OpenCueById(103, SSoundFileFlags::eProjectFile, &result), nullptr) << "the request takes no preview";
    EXPECT_EQ(result, SSoundFileMgr::kNotAvailable);
}

// Each row breaks one step on the way to a preview and expects that step's code, a single message
// and no leftovers. The fetch count tells how far the attempt came: 0 when it stopped before the
// download service, 1 when the service was asked.
TEST_F(CueRegistryTest, EachWayAPreviewFailsHasItsCodeAndItsMessage)
{
    LoopbackServer server;
    const std::string audio = WavBytes(Root() / "preview.wav");
    const struct
    {
        const char* why;
        const char* url;
        bool internetAllowed;
        bool reachable;
        bool downloads;
        std::string content;
        long code;
        const char* shown;
        // The file address shows why this is checked apart from the code: it gives 21 like a
        // failed download, but with 0 fetches, so it was turned down before the service saw it.
        size_t fetches;
    } cases[] = {
        {"no preview", "", true, true, true, audio, 14, "There is no preview", 0},
        {"the catalogue's address of no preview", ".mp3", true, true, true, audio, 14, "There is no preview", 0},
        {"the internet may not be used", "http://p/103.mp3", false, true, true, audio, 19, "may not use the internet", 0},
        {"the host cannot be reached", "http://p/103.mp3", true, false, true, audio, 20, "Connect to the internet", 0},
        {"the download fails", "http://p/103.mp3", true, true, false, audio, 21, "could not be downloaded", 1},
        {"not an address to fetch", "file:///etc/passwd.mp3", true, true, true, audio, 21, "could not be downloaded", 0},
        {"what arrives is no audio", "http://p/103.mp3", true, true, true, "<html>not found</html>", 22,
         "could not be downloaded or opened", 1},
    };
    for (const auto& c : cases)
    {
        // Every switch is set anew in each row, because the services, the preferences and the
        // message boxes are shared by the whole loop.
        SUserPrefs::Get()->SetOKToUseInternet(c.internetAllowed);
        SetWebHost(c.reachable ? LoopbackHost(server) : "127.0.0.1:1");
        m_Services->m_bDownloadWorks = c.downloads;
        m_Services->m_DownloadContent = c.content;
        m_Services->m_Downloads.clear();
        m_Boxes->Clear();

        SCueInfo cue = Cue(103);
        cue.SetPreviewURL(FromUtf8(c.url));
        if (std::string(c.url).empty())
        {
            // An empty address reads back as the bare extension, so a test for an empty string
            // would not notice that there is no preview.
            EXPECT_EQ(Utf8(cue.GetPreviewURL()), ".mp3") << "the catalogue's record adds the extension";
        }
        SResult status;
        EXPECT_EQ(Registry().OpenCuePreview(cue, SSoundFileFlags(SSoundFileFlags::eProjectFile), nullptr, &status),
                  nullptr)
            << c.why;
        EXPECT_EQ(status.m_lErrorCode, c.code) << c.why;
        EXPECT_EQ(m_Services->m_Downloads.size(), c.fetches) << c.why;
        // Fatal on a mismatch, because the next line reads element 0.
        ASSERT_EQ(m_Boxes->Texts().size(), 1u) << c.why;
        EXPECT_TRUE(Holds(m_Boxes->Texts()[0], c.shown)) << c.why << ": " << m_Boxes->Texts()[0];
        EXPECT_TRUE(Registry().GetOpenFiles().empty()) << c.why;
        // The folder may not exist when nothing was fetched, and is_empty throws on a missing
        // path, so existence is tested first.
        EXPECT_TRUE(!fs::exists(Previews()) || fs::is_empty(Previews())) << c.why << ": nothing is left behind";

        // Without message boxes the codes are the same and nothing is shown.
        m_Boxes->Clear();
        // The same request is repeated with a run mode in place of the null above. The download
        // list is not cleared in between, which is why the fetch count is checked before this
        // point.
        const SRunModeInfo silent{false, true};
        SResult quiet;
        EXPECT_EQ(Registry().OpenCuePreview(cue, SSoundFileFlags(SSoundFileFlags::eProjectFile), &silent, &quiet),
                  nullptr);
        EXPECT_EQ(quiet.m_lErrorCode, c.code) << c.why;
        EXPECT_TRUE(m_Boxes->Texts().empty()) << c.why;
    }
}

// The name on disk comes from the last part of the address, without query and fragment, while the
// address fetched keeps both and changes just an http scheme to https. In the second row each
// backslash becomes a hyphen, so the dots between them cannot act as a folder step.
TEST_F(CueRegistryTest, APreviewsFileNameIsOneBoundedNameInThePreviewsFolder)
{
    LoopbackServer server;
    SetWebHost(LoopbackHost(server));
    m_Services->m_DownloadContent = WavBytes(Root() / "preview.wav");
    // With its extension this name has 304 characters; the expected one keeps 116 letters and the
    // 4 of ".mp3", which makes 120.
    const std::string longName(300, 'a');
    const struct
    {
        std::string url;
        std::string fetched;
        std::string name;
    } cases[] = {
        {"http://h/dir/Song.mp3?session=abc#top", "https://h/dir/Song.mp3?session=abc#top", "Song.mp3"},
        {"HTTPS://h/a\\..\\b.mp3", "HTTPS://h/a\\..\\b.mp3", "a-..-b.mp3"},
        {"https://h/x/..mp3", "https://h/x/..mp3", "..mp3"},
        {"https://h/" + longName + ".mp3", "https://h/" + longName + ".mp3", std::string(116, 'a') + ".mp3"},
    };
    // The four names differ on purpose: a preview already in the folder is not fetched again, so a
    // row that repeated a name would find its download list empty.
    for (const auto& c : cases)
    {
        m_Services->m_Downloads.clear();
        m_Services->m_DownloadedInto.clear();
        SCueInfo cue = Cue(103);
        cue.SetPreviewURL(FromUtf8(c.url));
        SResult status;
        SSoundFile* preview = Registry().OpenCuePreview(cue, SSoundFileFlags(SSoundFileFlags::eProjectFile), nullptr,
                                                        &status);
        ASSERT_NE(preview, nullptr) << c.url << ": " << status.m_lErrorCode;
        EXPECT_EQ(m_Services->m_Downloads, std::vector<std::string>{c.fetched});
        EXPECT_EQ(preview->GetFile().GetNativePath(), (Previews() / c.name).string()) << c.url;
        // Does not depend on the table: an expected name that itself contained a separator would
        // pass the check above but fail here.
        EXPECT_EQ(fs::path(preview->GetFile().GetNativePath()).parent_path(), Previews()) << c.url;
    }

    // A name made only of points names nothing.
    SCueInfo cue = Cue(103);
    // The question mark starts the query, so the ".mp3" behind it is no part of the name and three
    // points are left. The row with "..mp3" is accepted because letters follow its points.
    cue.SetPreviewURL(FromUtf8("https://h/a/...?.mp3"));
    SResult status;
    EXPECT_EQ(Registry().OpenCuePreview(cue, SSoundFileFlags(SSoundFileFlags::eProjectFile), nullptr, &status), nullptr);
    EXPECT_EQ(status.m_lErrorCode, SSoundFileMgr::kPreviewNotAvailable);
}
} // namespace

} // namespace sound_file_mgr_cue_test
