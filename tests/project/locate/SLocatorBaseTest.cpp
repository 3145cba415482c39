// The missing-file locator: where it looks, in which order, what it asks and what it remembers.
#include "project/locate/SLocatorBase.h"

#include "project/document/ProjectDocumentFixture.h"

namespace projectdoc
{
using SLocatorBaseTest = ProjectDocumentTest;

// Each row removes one more way of finding the file: the saved path works, then the reference's
// folder, then the remembered folder, the last one also without a reference.
TEST_F(SLocatorBaseTest, FindsTheFileItselfThenBesideTheReferenceThenInTheRememberedFolder)
{
    const SFileSpec here = Write("now/take.wav", "a");
    const SFileSpec project = Write("moved/project.seq", "<Project/>");
    const SFileSpec beside = Write("moved/beside.wav", "b");
    const SFileSpec remembered = Write("chosen/other.wav", "c");
    Write("chosen/late.wav", "d");
    // What is remembered is a file, and its folder is what gets searched: late.wav is found
    // because it lies next to other.wav.
    SLocatorBase::s_UserSpec = remembered;

    const struct
    {
        const char* saved;
        const SFileSpec* reference;
        std::string found;
        bool relocated;
    } cases[] = {
        {"now/take.wav", &project, here.GetNativePath(), false},
        {"gone/beside.wav", &project, beside.GetNativePath(), true},
        {"gone/late.wav", &project, (Root() / "chosen/late.wav").string(), true},
        {"gone/late.wav", nullptr, (Root() / "chosen/late.wav").string(), true},
    };
    for (const auto& c : cases)
    {
        SFileSpec file = SFileSpec::FromNativePath((Root() / c.saved).string());
        // Set to the opposite of the expected value, so the call has to write it in both
        // directions.
        bool relocated = !c.relocated;
        SLocatorBase locator;
        EXPECT_EQ(locator.ResolveAndLocateSpec(file, c.reference != nullptr ? *c.reference : SFileSpec(), &relocated,
                                               nullptr, nullptr),
                  0)
            << c.saved;
        EXPECT_EQ(file.GetNativePath(), c.found) << c.saved;
        EXPECT_EQ(relocated, c.relocated) << c.saved;
    }
    EXPECT_TRUE(m_Panels.empty()) << "nothing asked while a file could be found";
}

TEST_F(SLocatorBaseTest, SilentRunGivesNotFoundWithReasonThirteenAndAsksNothing)
{
    SFileSpec file = SFileSpec::FromNativePath((Root() / "gone/missing.wav").string());
    SRunModeInfo silent;
    silent.m_bSilent = true;
    SResult result;
    // Starts as true to show that a failed lookup clears it.
    bool relocated = true;
    SLocatorBase locator;
    // Nothing is remembered from the project given as reference: its folder is searched, and the
    // missing file is reported without a panel.
    EXPECT_EQ(locator.ResolveAndLocateSpec(file, Write("p/project.seq", "x"), &relocated, &silent, &result), -43);
    EXPECT_EQ(result.m_lErrorCode, 13);
    EXPECT_FALSE(relocated);
    EXPECT_TRUE(m_Panels.empty());
}

TEST_F(SLocatorBaseTest, AskedFileIsTakenAndItsFolderServesTheNextLookup)
{
    const SFileSpec chosen = Write("elsewhere/first.wav", "a");
    const SFileSpec next = Write("elsewhere/second.wav", "b");
    // The fixture answers the panel with this path.
    m_Choose = chosen.GetNativePath();

    SFileSpec first = SFileSpec::FromNativePath((Root() / "gone/first.wav").string());
    bool relocated = false;
    SLocatorBase locator;
    EXPECT_EQ(locator.ResolveAndLocateSpec(first, SFileSpec(), &relocated, nullptr, nullptr), 0);
    EXPECT_EQ(first, chosen);
    EXPECT_TRUE(relocated);
    ASSERT_EQ(m_Panels.size(), 1u);
    // The question has to name the missing file, so the user knows what to look for.
    EXPECT_NE(m_Panels[0].find("first.wav"), std::string::npos) << m_Panels[0];

    // With no path to choose, the fixture cancels the panel, so finding the second file cannot be
    // owed to an answer.
    m_Choose.clear();
    SFileSpec second = SFileSpec::FromNativePath((Root() / "gone/second.wav").string());
    // A new locator finds it, so the chosen folder is kept outside the object that asked.
    EXPECT_EQ(SLocatorBase().ResolveAndLocateSpec(second, SFileSpec(), &relocated, nullptr, nullptr), 0);
    EXPECT_EQ(second, next);
    EXPECT_EQ(m_Panels.size(), 1u) << "found in the remembered folder without a question";

    // This name is not in the remembered folder either, so the user is asked again and cancels.
    SFileSpec third = SFileSpec::FromNativePath((Root() / "gone/third.wav").string());
    EXPECT_EQ(SLocatorBase().ResolveAndLocateSpec(third, SFileSpec(), &relocated, nullptr, nullptr), -43)
        << "a cancelled panel";
    EXPECT_FALSE(relocated);
}
} // namespace projectdoc
