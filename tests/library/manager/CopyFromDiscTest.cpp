// Copying cues from their library discs.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "library/DiscFixture.h"
#include "foundation/prefs/SUserPrefs.h"
#include "library/records/SCueInfo.h"
#include "library/manager/SLibraryMgr.h"
#include "library/dialogs/SRequestMediaDlg.h"
#include "ui/dialogs/SCrossPlatformDlg.h"

// This file's tests and helpers, in a namespace of their own: the test program compiles
// its files together in batches, and what this file uses stays out of the others.
namespace copy_from_disc_test
{
using namespace fixture;

namespace {

class CopyFromDiscTest : public DiscTest
{
protected:
    void SetUp() override
    {
        DiscTest::SetUp();
        m_Disc = MakeDeltaDisc();
        SLibraryInfo library;
        ASSERT_TRUE(Manager().GetLibraryFromEnablerFile(
            SFileSpec::FromNativePath((m_Disc / "Library Enablers" / "delta.twdb").string()), library));
        Mount(m_Disc);
    }
    static SLibraryMgr& Manager() { return *SLibraryMgr::Get(); }
    static SCueInfo Cue(long cueId)
    {
        SCueInfo cue;
        Manager().GetCueFromID(cueId, cue);
        return cue;
    }

    fs::path m_Disc;
};

} // namespace

TEST_F(CopyFromDiscTest, AFailedCopyDeletesOnlyTheFilesItMade)
{
    // The user's own copy of one layer is there already; another layer cannot be read.
    m_Environment->Write(SoundFiles() / "Delta Three Keys.sds", "mine");
    const fs::path pads = m_Disc / "Audio 48k" / "Delta Three Pads.sds";
    fs::remove(pads);
    ASSERT_EQ(0, ::mkfifo(pads.c_str(), 0600));

    std::vector<SCueInfo> cues{Cue(401), Cue(403)};
    const short result = Manager().CopyCues(cues, nullptr, nullptr);
    EXPECT_NE(0, result);
    EXPECT_NE(-128, result);
    EXPECT_FALSE(fs::exists(SoundFiles() / "Delta One.sds")) << "what the copy made goes";
    EXPECT_EQ("mine", Content(SoundFiles() / "Delta Three Keys.sds")) << "what was there stays";
    EXPECT_FALSE(fs::exists(SoundFiles() / "Delta Three Pads.sds"));
    EXPECT_EQ("0|0|", Where(401));
}

TEST_F(CopyFromDiscTest, ADiscThatIsNotMountedIsAskedFor)
{
    Unmount(m_Disc);
    const fs::path away = m_Environment->Root() / "shelf";
    fs::rename(m_Disc, away);
    ASSERT_FALSE(SUserPrefs::Get()->GetLibCopyAtMount());

    // Given up: nothing is copied and the preference is left alone.
    m_Answers["media"] = 0;
    SCueInfo cue = Cue(402);
    EXPECT_EQ(-128, Manager().CopyCue(cue, nullptr, nullptr));
    EXPECT_EQ((std::vector<std::string>{"media"}), m_Dialogs);
    EXPECT_FALSE(SUserPrefs::Get()->GetLibCopyAtMount());

    // The user inserts the disc and goes on: the choice is stored and the cue copied.
    m_Dialogs.clear();
    SCrossPlatformDlg::SetAnswerer([&](juce::Component& content) {
        auto* request = dynamic_cast<SQueryRequestMediaDlg*>(&content);
        EXPECT_NE(nullptr, request);
        m_Dialogs.push_back("media");
        if (request != nullptr)
        {
            EXPECT_NE(std::string::npos, request->GetMainLabel().getText().toStdString().find("Delta Disc"));
            request->GetCheckbox().setToggleState(true, juce::dontSendNotification);
        }
        fs::rename(away, m_Disc);
        Mount(m_Disc);
        return 1;
    });
    EXPECT_EQ(0, Manager().CopyCue(cue, nullptr, nullptr));
    EXPECT_EQ(1u, m_Dialogs.size());
    EXPECT_TRUE(SUserPrefs::Get()->GetLibCopyAtMount());
    EXPECT_TRUE(cue.IsOnline()) << "the record is the one read after the copy";
    EXPECT_EQ("Delta Two.sds", Utf8(cue.GetPath().GetFileName()));

    // A cue that is local already needs nothing, and a silent run copies nothing.
    m_Dialogs.clear();
    EXPECT_EQ(0, Manager().CopyCue(cue, nullptr, nullptr));
    SRunModeInfo silent;
    silent.m_bSilent = true;
    SCueInfo other = Cue(401);
    EXPECT_EQ(-128, Manager().CopyCue(other, nullptr, &silent));
    EXPECT_TRUE(m_Dialogs.empty());
    EXPECT_FALSE(fs::exists(SoundFiles() / "Delta One.sds"));
}

} // namespace copy_from_disc_test
