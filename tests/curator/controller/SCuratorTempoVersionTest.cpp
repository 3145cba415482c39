// The tempo versions of the previewed cue: the Tempo submenu's items as the cue's versions on
// disk and the one in use change, a new version made through the dialog, switching between
// versions, the three deletions, a version that cannot be made, and a cue that is offline.
#include "curator/CuratorFixture.h"

#include <filesystem>
#include <fstream>

#include "curator/controller/SCuratorController.h"
#include "curator/dialogs/SSoundStretchDlgBase.h"
#include "foundation/system/SLocation.h"
#include "sequence/sound/SSoundFile.h"

namespace
{
using curator::CuratorTest;

/** The dialog as a user who saves a ratio (or cancels) answers it. */
class AnsweredStretchDialog : public SSoundStretchDlgBase
{
public:
    AnsweredStretchDialog(float ratio, bool save, std::vector<std::string>& seen)
        : SSoundStretchDlgBase(nullptr), m_fRatio(ratio), m_bSave(save), m_Seen(seen)
    {
    }
    bool Show() override
    {
        m_Seen.push_back(GetTitle().GetJuceString().toStdString() + " " +
                         juce::String(GetTempoOriginal(), 1).toStdString() + " " +
                         juce::String(GetLengthOriginal().GetSeconds(), 0).toStdString());
        SetRatioStretch(m_fRatio);
        return m_bSave;
    }

private:
    float m_fRatio;
    bool m_bSave;
    std::vector<std::string>& m_Seen;
};

/** One menu item as "value:text" with marks: * ticked, - disabled, | separator. */
std::string Item(const SMenuItemInfo& item)
{
    if (item.m_bSeparator)
        return std::to_string(item.m_lValue) + ":|" + (item.m_bEnabled ? "" : "-");
    return std::to_string(item.m_lValue) + ":" + item.m_Text.GetJuceString().toStdString() +
           (item.m_bTicked ? "*" : "") + (item.m_bEnabled ? "" : "-");
}

class CuratorTempoVersionTest : public CuratorTest
{
protected:
    void SetUp() override
    {
        CuratorTest::SetUp();
        ASSERT_TRUE(MakeDemoLibrary());
        m_Cue = Cue(1);
        ASSERT_GT(m_Cue.GetCueID(), 0);
    }

    std::vector<std::string> Menu(SCuratorController& curator)
    {
        std::vector<SMenuItemInfo> items;
        curator.GetStretchMenuItems(items);
        std::vector<std::string> texts;
        for (const SMenuItemInfo& item : items)
            texts.push_back(Item(item));
        return texts;
    }

    float RatioInUse(const SCuratorController& curator) const
    {
        const SSoundFile* file = curator.GetElement() != nullptr ? curator.GetElement()->GetSourceFile() : nullptr;
        return file != nullptr ? file->GetTempoRatio() : -1.0f;
    }

    size_t VersionsOnDisk() const
    {
        std::vector<SStretchSettings> versions;
        m_Cue.GetStretchedSettings(versions);
        return versions.size();
    }

    SCueInfo m_Cue;
    std::vector<std::string> m_Dialogs;
};

TEST_F(CuratorTempoVersionTest, VersionsAreMadeListedSwitchedAndDeleted)
{
    SCuratorController curator;
    curator.SetStretchDialogMaker([this] { return std::make_unique<AnsweredStretchDialog>(0.9f, true, m_Dialogs); });
    ASSERT_TRUE(curator.SetCueInfo(m_Cue, STime(20.0)));
    const std::string original = "10:" + Utf8(SStretchSettings().GetDescriptionGivenTempo(m_Cue.GetTempo2()));
    SStretchSettings slower;
    slower.SetTempoRatio(0.9f);
    const std::string version = "11:" + Utf8(slower.GetDescriptionComputeTempo(m_Cue.GetTempo2()));

    EXPECT_EQ(Menu(curator), (std::vector<std::string>{"1:New Tempo...", "-1:|-", original + "*", "-1:|-",
                                                        "3:Delete This Cue's Tempos", "4:Delete All Tempos"}));

    // A new tempo through the dialog: rendered, and in use.
    ASSERT_TRUE(curator.PerformStretchAction(SCuratorController::kStretchNewTempo, STime(20.0)));
    EXPECT_EQ(m_Dialogs, (std::vector<std::string>{Utf8(m_Cue.GetCueName()) + " " +
                                                   juce::String(m_Cue.GetTempo2(), 1).toStdString() + " 60"}));
    EXPECT_FLOAT_EQ(RatioInUse(curator), 0.9f);
    EXPECT_EQ(VersionsOnDisk(), 1u);
    EXPECT_EQ(Menu(curator), (std::vector<std::string>{"1:New Tempo...", "2:Delete This Tempo", "-1:|-", original,
                                                        version + "*", "-1:|-", "3:Delete This Cue's Tempos",
                                                        "4:Delete All Tempos"}));
    EXPECT_EQ(curator.GetStretchValueInUse(), 11);

    // Switching: the original, then the version again (it is not made again).
    ASSERT_TRUE(curator.PerformStretchAction(SCuratorController::kStretchOriginal, STime(20.0)));
    EXPECT_FLOAT_EQ(RatioInUse(curator), 1.0f);
    EXPECT_EQ(Menu(curator), (std::vector<std::string>{"1:New Tempo...", "-1:|-", original + "*", version, "-1:|-",
                                                        "3:Delete This Cue's Tempos", "4:Delete All Tempos"}));
    ASSERT_TRUE(curator.PerformStretchAction(11, STime(20.0)));
    EXPECT_FLOAT_EQ(RatioInUse(curator), 0.9f);
    EXPECT_FALSE(curator.PerformStretchAction(12, STime(20.0))) << "no such version";
    EXPECT_FALSE(curator.PerformStretchAction(SCuratorController::kStretchSeparator, STime(20.0)));
    EXPECT_FALSE(curator.PerformStretchAction(7, STime(20.0)));

    // Deleting the one in use switches to the original first.
    Menu(curator);
    ASSERT_TRUE(curator.PerformStretchAction(SCuratorController::kStretchDeleteTempo, STime(20.0)));
    EXPECT_FLOAT_EQ(RatioInUse(curator), 1.0f);
    EXPECT_EQ(VersionsOnDisk(), 0u);
    EXPECT_TRUE(curator.IsCreated());
    Menu(curator);
    EXPECT_FALSE(curator.PerformStretchAction(SCuratorController::kStretchDeleteTempo, STime(20.0)))
        << "the original is no version";

    // This cue's versions, then every cue's after the question (No, then Yes).
    ASSERT_TRUE(curator.PerformStretchAction(SCuratorController::kStretchNewTempo, STime(20.0)));
    ASSERT_TRUE(curator.PerformStretchAction(SCuratorController::kStretchDeleteCueTempos, STime(20.0)));
    EXPECT_EQ(VersionsOnDisk(), 0u);
    EXPECT_FLOAT_EQ(RatioInUse(curator), 1.0f);
    ASSERT_TRUE(curator.PerformStretchAction(SCuratorController::kStretchNewTempo, STime(20.0)));
    m_Shown.clear();
    m_iAnswer = 0;
    EXPECT_FALSE(curator.PerformStretchAction(SCuratorController::kStretchDeleteAllTempos, STime(20.0)));
    EXPECT_EQ(VersionsOnDisk(), 1u);
    EXPECT_FLOAT_EQ(RatioInUse(curator), 0.9f) << "a No changes nothing";
    m_iAnswer = 1;
    EXPECT_TRUE(curator.PerformStretchAction(SCuratorController::kStretchDeleteAllTempos, STime(20.0)));
    EXPECT_EQ(VersionsOnDisk(), 0u);
    EXPECT_FLOAT_EQ(RatioInUse(curator), 1.0f);
    ASSERT_EQ(m_Shown.size(), 2u);
    EXPECT_NE(m_Shown[0].find("tempo versions of every cue"), std::string::npos) << m_Shown[0];

    // A cancelled dialog makes nothing.
    curator.SetStretchDialogMaker([this] { return std::make_unique<AnsweredStretchDialog>(1.1f, false, m_Dialogs); });
    EXPECT_FALSE(curator.PerformStretchAction(SCuratorController::kStretchNewTempo, STime(20.0)));
    EXPECT_EQ(VersionsOnDisk(), 0u);
}

TEST_F(CuratorTempoVersionTest, AVersionThatCannotBeMadeLeavesTheOriginalAndNoFile)
{
    SCuratorController curator;
    curator.SetStretchDialogMaker([this] { return std::make_unique<AnsweredStretchDialog>(0.9f, true, m_Dialogs); });
    ASSERT_TRUE(curator.SetCueInfo(m_Cue, STime(20.0)));
    // A file where the cue's version folder would go: no version can be written there.
    const std::filesystem::path modified = SLocation::Get()->GetFolder(eModifiedSoundFilesFolder).GetNativePath();
    std::filesystem::create_directories(modified);
    const std::filesystem::path blocker = modified / Utf8(m_Cue.GetCueName());
    std::ofstream(blocker) << "in the way";

    EXPECT_FALSE(curator.PerformStretchAction(SCuratorController::kStretchNewTempo, STime(20.0)));
    EXPECT_TRUE(curator.IsCreated()) << "the original plays on";
    EXPECT_FLOAT_EQ(RatioInUse(curator), 1.0f);
    size_t files = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(modified))
        files += entry.is_regular_file() && entry.path() != blocker;
    EXPECT_EQ(files, 0u) << "no half-written file stays";
}

TEST_F(CuratorTempoVersionTest, WithoutACueThereOnlyTheDeletionOfAllTemposIsOffered)
{
    SCuratorController none;
    EXPECT_EQ(Menu(none), (std::vector<std::string>{"4:Delete All Tempos"}));
    // A record that says offline while its file lies in the library is brought up to date by the
    // library's check of its files when the controller takes it: the cue is there, and its whole
    // menu is offered.
    SCueInfo stale = m_Cue;
    stale.SetOnline(false);
    SCuratorController other;
    other.SetCueInfo(stale, STime(20.0));
    EXPECT_EQ(Menu(other).size(), 6u);
}
} // namespace
