// The blocking manager over the synthetic catalogue: prepared blockings served from their
// library's blocking file, scaled copies for stretched sounds, and missing blocking files
// fetched from a loopback server.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "library/SyntheticCatalogue.h"
#include "assembly/blocking/SBlockInfo.h"
#include "assembly/blocking/SCueBlockingInfo.h"
#include "assembly/sound/SStretchSettings.h"
#include "foundation/system/SLocation.h"
#include "library/blocking/SBlockingMgr.h"
#include "library/manager/SLibraryMgr.h"
#include "support/BlxFixture.h"
#include "support/LoopbackServer.h"
#include "support/TempTree.h"
#include "support/ZipFixture.h"
#include "ui/dialogs/SMessageDialog.h"

// This file's tests and helpers, in a namespace of their own: the test program compiles
// its files together in batches, and what this file uses stays out of the others.
namespace blocking_mgr_test
{
using namespace fixture;

namespace {

/** Four blocks of 16 beats, 8 s each at 120 BPM: intro, two bodies, ending. */
BlxCue FourBlocks(long id, const std::string& name)
{
    BlxCue cue(id, name);
    cue.Tempo(100, 4, 16)
        .Block("Intro A", 8.0, "B", {2})
        .Block("Body A", 8.0, "", {3})
        .Block("Body B", 8.0, "", {4})
        .Block("End", 8.0, "E", {});
    return cue;
}

/** A record of a cue of one of the synthetic libraries, as the catalogue would give it. */
SCueInfo Record(long cueId, long libId, float tempo, float tempo2)
{
    static const char* const names[] = {"", "Alpha Strings", "Beta Vault", "Gamma Effects"};
    SCueInfo cue;
    cue.SetCueID(cueId);
    cue.SetLibraryID(libId);
    cue.SetLibraryName(Text(libId >= 0 && libId <= 3 ? names[libId] : "Unknown"));
    cue.SetTempo(tempo);
    cue.SetTempo2(tempo2);
    return cue;
}

SStretchSettings Stretch(float ratio, long pitch = 0)
{
    SStretchSettings settings;
    settings.SetTempoRatio(ratio);
    settings.SetPitchShift(pitch);
    return settings;
}

class BlockingMgrTest : public CatalogueTest
{
protected:
    void SetUp() override
    {
        CatalogueTest::SetUp();
        BlxCue empty(300, "No Blocks");
        empty.Tempo(90);
        ASSERT_TRUE(WriteBlx(Encoding("alpha.BLX"),
                             {FourBlocks(101, "Morning Light"), FourBlocks(104, "Take Two"), empty}));
    }

    std::string Encoding(const std::string& name = "") const
    {
        return (m_Environment->Common() / "Encoding" / name).string();
    }

    std::vector<std::string> EncodingFiles() const
    {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(Encoding()))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    SBlockingMgr& Manager() { return *SBlockingMgr::Get(); }
};

TEST_F(BlockingMgrTest, ServesEachCuesPreparedBlockingFromItsLibraryFile)
{
    const SCueInfo cue = Record(101, 1, 120, 120);
    SCueBlockingInfo* blocking = Manager().LoadBlockingFile(cue);
    ASSERT_NE(blocking, nullptr);
    EXPECT_EQ(blocking, Manager().LoadBlockingFile(cue)) << "the same object on every call";
    EXPECT_DOUBLE_EQ(blocking->GetBPM(), 120.0) << "the catalogue's second tempo replaces the file's";
    EXPECT_EQ(blocking->GetBlockCount(), 4);
    EXPECT_EQ(blocking->GetSectionHeads().size(), 3u);
    ASSERT_TRUE(blocking->HasBeatData());

    // Another cue of the library comes from the open file, even once it is gone from disk.
    fs::remove(Encoding("alpha.BLX"));
    SCueBlockingInfo* other = Manager().LoadBlockingFile(Record(104, 1, 100, 100.05f));
    ASSERT_NE(other, nullptr);

    // Equal tempos give a bar every four beats; differing ones a bar only on each block's first beat.
    const auto bars = [](const SCueBlockingInfo& b) {
        std::vector<long> at;
        const SBlockInfo::BeatData& beats = b.Get(2)->GetBeatData();
        for (size_t k = 0; k < beats.size(); ++k)
            if (beats[k].second == kBeatDataBar)
                at.push_back(static_cast<long>(k));
        return std::make_pair(beats.size(), at);
    };
    EXPECT_EQ(bars(*blocking), std::make_pair(size_t{16}, std::vector<long>{0, 4, 8, 12}));
    EXPECT_EQ(bars(*other), std::make_pair(size_t{16}, std::vector<long>{0}));
    EXPECT_DOUBLE_EQ(blocking->Get(2)->GetBeatData()[1].first.GetSeconds(), 8.5);
}

TEST_F(BlockingMgrTest, CuesWithoutABlockingGiveNull)
{
    struct Case
    {
        const char* what;
        SCueInfo cue;
    };
    SCueInfo noName = Record(101, 1, 120, 120);
    noName.SetLibraryName(SString());
    const std::vector<Case> cases = {
        {"no library id", Record(101, 0, 120, 120)},
        {"no library name", noName},
        {"a library the catalogue lacks", Record(101, 9, 120, 120)},
        {"a cue the file lacks", Record(999, 1, 120, 120)},
        {"a cue without blocks", Record(300, 1, 90, 90)},
        {"a library without file or address", Record(103, 2, 60, 60)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Manager().LoadBlockingFile(c.cue), nullptr) << c.what;
    EXPECT_EQ(EncodingFiles(), std::vector<std::string>{"alpha.BLX"}) << "nothing was fetched";

    // A file that does not parse opens nothing.
    m_Environment->Write(Encoding("gamma.BLX"), "<Libraries><Library>");
    EXPECT_EQ(Manager().LoadBlockingFile(Record(201, 3, 0, 0)), nullptr);
}

TEST_F(BlockingMgrTest, StretchedSoundsGetAScaledCopyThatMustMatchTheirLength)
{
    const SCueInfo cue = Record(101, 1, 120, 120);
    SCueBlockingInfo* original = Manager().LoadBlockingFile(cue);
    ASSERT_NE(original, nullptr);

    // Unstretched, the prepared blocking itself, within 0.2 s of the sound.
    EXPECT_EQ(Manager().LoadVerifyBlockingFile(cue, STime(32.19), Stretch(1.0f)).get(), original);
    EXPECT_EQ(Manager().LoadVerifyBlockingFile(cue, STime(31.81), Stretch(1.0f, -2)).get(), original)
        << "a pitch shift alone does not scale";
    EXPECT_EQ(Manager().LoadVerifyBlockingFile(cue, STime(32.2), Stretch(1.0f)), nullptr);

    const double trim = 1176.0 / 44100.0;
    const double scaledLength = 32.0 / 1.1 - trim;
    std::shared_ptr<SCueBlockingInfo> scaled =
        Manager().LoadVerifyBlockingFile(cue, STime(scaledLength + 0.19), Stretch(1.1f));
    ASSERT_NE(scaled, nullptr);
    ASSERT_NE(scaled.get(), original);
    EXPECT_EQ(Manager().LoadVerifyBlockingFile(cue, STime(scaledLength + 0.25), Stretch(1.1f)), nullptr);
    EXPECT_EQ(Manager().LoadVerifyBlockingFile(cue, STime(32.0), Stretch(1.1f)), nullptr);

    EXPECT_NEAR(scaled->GetBPM(), 132.0, 1e-4);
    EXPECT_EQ(scaled->GetBeatsPerBar(), 4);
    EXPECT_EQ(scaled->GetSectionHeads().size(), 3u);
    EXPECT_FALSE(scaled->HasBeatData());
    EXPECT_DOUBLE_EQ(scaled->Get(1)->GetStart().GetSeconds(), 0.0) << "never below 0";
    for (unsigned long n = 2; n <= 4; ++n)
        EXPECT_NEAR(scaled->Get(n)->GetStart().GetSeconds(), 8.0 * static_cast<double>(n - 1) / 1.1 - trim, 1e-6)
            << "block " << n;
    EXPECT_NEAR(scaled->GetLength().GetSeconds(), scaledLength, 1e-5);

    // The cached blocking is untouched, and both outlive the manager.
    EXPECT_DOUBLE_EQ(original->GetBPM(), 120.0);
    EXPECT_DOUBLE_EQ(original->Get(2)->GetStart().GetSeconds(), 8.0);
    std::shared_ptr<SCueBlockingInfo> plain = Manager().LoadVerifyBlockingFile(cue, STime(32.0), Stretch(1.0f));
    SBlockingMgr::Destroy();
    EXPECT_NEAR(scaled->GetBPM(), 132.0, 1e-4);
    EXPECT_NEAR(scaled->GetLength().GetSeconds(), scaledLength, 1e-5);
    EXPECT_DOUBLE_EQ(plain->GetBPM(), 120.0);
    EXPECT_EQ(plain->GetBlockCount(), 4);
}

TEST_F(BlockingMgrTest, ALongCueIsScaledByTheRatioItsCopyIsRenderedAt)
{
    // 320 s at ratio 1.1009: the copy is rendered at 1.100 (the ratio cut to three decimals),
    // which makes it 0.24 s longer than the full ratio would.
    BlxCue road(107, "Long Road");
    road.Tempo(100, 4, 16)
        .Block("Intro A", 80.0, "B", {2})
        .Block("Body A", 80.0, "", {3})
        .Block("Body B", 80.0, "", {4})
        .Block("End", 80.0, "E", {});
    ASSERT_TRUE(WriteBlx(Encoding("alpha.BLX"), {FourBlocks(101, "Morning Light"), road}));
    const SCueInfo cue = Record(107, 1, 100, 100);
    const double trim = 1176.0 / 44100.0;
    const double rendered = 320.0 / 1.1 - trim;
    std::shared_ptr<SCueBlockingInfo> scaled = Manager().LoadVerifyBlockingFile(cue, STime(rendered), Stretch(1.1009f));
    ASSERT_NE(scaled, nullptr) << "the blocking of the rendered copy matches its length";
    EXPECT_NEAR(scaled->GetLength().GetSeconds(), rendered, 1e-4);
    EXPECT_NEAR(scaled->GetBPM(), 110.0, 1e-3) << "the tempo of the copy as rendered";
    EXPECT_NEAR(scaled->Get(2)->GetStart().GetSeconds(), 80.0 / 1.1 - trim, 1e-4);
}

TEST_F(BlockingMgrTest, FetchesAMissingBlockingFileAndLeavesNothingWhenThatFails)
{
    LoopbackServer server;
    const std::string zipPath = (m_Environment->Root() / "gamma.zip").string();
    BlxCue slam(201, "Door Slam");
    slam.Tempo(60).Block("Hit", 2.0, "BE", {});
    WriteZip(zipPath, {{"gamma.BLX", BlxText({slam})}});
    const std::string archive = TempTree::Read(zipPath);
    WriteZip((m_Environment->Root() / "wrong.zip").string(), {{"other.BLX", BlxText({slam})}});
    server.Add("/blx/gamma.zip", {200, archive, true, {999, 4096}});
    server.Add("/blx/cut.zip", {200, archive.substr(0, archive.size() / 2)});
    server.Add("/blx/junk.zip", {200, std::string(5000, 'j')});
    server.Add("/blx/wrong.zip", {200, TempTree::Read((m_Environment->Root() / "wrong.zip").string())});

    SWebHosts hosts;
    hosts.shipping = Text("127.0.0.1:" + server.URL("").substr(std::string("http://127.0.0.1:").size()));
    SLocation::Get()->SetWebHosts(hosts);
    std::vector<std::string> shown;
    SMessageDialog::SetAnswerer([&shown](SMessageDialog& box) {
        shown.push_back(box.GetMessageText().toStdString());
        return 1;
    });

    SLibraryInfo gamma;
    ASSERT_TRUE(SLibraryMgr::Get()->GetLibraryFromID(3, gamma));
    // Not found, not a whole archive, no archive at all, an archive without the library's file:
    // the user is told and no archive is left (an entry unpacked whole stays).
    for (const char* path : {"/blx/absent.zip", "/blx/cut.zip", "/blx/junk.zip", "/blx/wrong.zip"})
    {
        shown.clear();
        gamma.SetBlockingURL(Text(server.URL(path)));
        EXPECT_FALSE(Manager().DownloadBlockingFile(gamma)) << path;
        EXPECT_EQ(shown.size(), 1u) << path;
        for (const std::string& name : EncodingFiles())
            EXPECT_TRUE(name == "alpha.BLX" || name == "other.BLX") << path << " left " << name;
    }
    ASSERT_FALSE(shown.empty());
    EXPECT_NE(shown.back().find("could not be downloaded"), std::string::npos) << shown.back();

    // No address, an address that cannot be requested, or no network: false, and nothing shown.
    shown.clear();
    for (const char* url : {"", "ftp://127.0.0.1/gamma.zip"})
    {
        gamma.SetBlockingURL(Text(url));
        EXPECT_FALSE(Manager().DownloadBlockingFile(gamma)) << url;
    }
    gamma.SetBlockingURL(Text(server.URL("/blx/gamma.zip")));
    SLocation::Get()->SetWebHosts(SWebHosts());
    EXPECT_FALSE(Manager().DownloadBlockingFile(gamma));
    EXPECT_TRUE(shown.empty());
    SLocation::Get()->SetWebHosts(hosts);

    // The cue's first use fetches the file, unpacks it and drops the archive.
    ASSERT_EQ(SLibraryMgr::Get()->GetDatabase().ExecuteCallback("UPDATE Libs SET BlockingURL = ? WHERE LibID = 3",
                                                                {Text(server.URL("/blx/gamma.zip"))}),
              0);
    SCueBlockingInfo* blocking = Manager().LoadBlockingFile(Record(201, 3, 0, 0));
    SMessageDialog::SetAnswerer(nullptr);
    ASSERT_NE(blocking, nullptr);
    EXPECT_EQ(blocking->GetBlockCount(), 1);
    EXPECT_TRUE(shown.empty());
    EXPECT_EQ(EncodingFiles(), (std::vector<std::string>{"alpha.BLX", "gamma.BLX", "other.BLX"}));
    // Once there, the file is not fetched again.
    gamma.SetBlockingURL(Text(server.URL("/blx/absent.zip")));
    EXPECT_TRUE(Manager().DownloadBlockingFile(gamma));
}

TEST_F(BlockingMgrTest, AFailedDownloadIsToldOnceAndNotTriedAgainInTheSession)
{
    LoopbackServer server;
    BlxCue slam(201, "Door Slam");
    slam.Tempo(60).Block("Hit", 2.0, "BE", {});
    const std::string zipPath = (m_Environment->Root() / "gamma.zip").string();
    WriteZip(zipPath, {{"gamma.BLX", BlxText({slam})}});
    server.Add("/blx/gamma.zip", {200, TempTree::Read(zipPath)});
    SWebHosts hosts;
    hosts.shipping = Text("127.0.0.1:" + server.URL("").substr(std::string("http://127.0.0.1:").size()));
    SLocation::Get()->SetWebHosts(hosts);
    std::vector<std::string> shown;
    SMessageDialog::SetAnswerer([&shown](SMessageDialog& box) {
        shown.push_back(box.GetMessageText().toStdString());
        return 1;
    });

    // The library's blocking file is not on the server: every cue of it asked for after the
    // first failure gives null at once, without a second message.
    const auto setURL = [&](const std::string& path) {
        ASSERT_EQ(SLibraryMgr::Get()->GetDatabase().ExecuteCallback(
                      "UPDATE Libs SET BlockingURL = ? WHERE LibID = 3", {Text(server.URL(path))}),
                  0);
    };
    setURL("/blx/absent.zip");
    for (const long cueId : {201L, 202L, 201L, 203L})
        EXPECT_EQ(Manager().LoadBlockingFile(Record(cueId, 3, 0, 0)), nullptr) << cueId;
    EXPECT_EQ(shown.size(), 1u) << "the failure is told once";

    // Even once the file could be had, this session does not try again; the next one does.
    setURL("/blx/gamma.zip");
    EXPECT_EQ(Manager().LoadBlockingFile(Record(201, 3, 0, 0)), nullptr);
    SBlockingMgr::Destroy();
    SCueBlockingInfo* blocking = Manager().LoadBlockingFile(Record(201, 3, 0, 0));
    SMessageDialog::SetAnswerer(nullptr);
    ASSERT_NE(blocking, nullptr);
    EXPECT_EQ(blocking->GetBlockCount(), 1);
    EXPECT_EQ(shown.size(), 1u);
}

} // namespace

} // namespace blocking_mgr_test
