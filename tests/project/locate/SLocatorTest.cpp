// The locator of files named by alias records: the stored path, then by name beside the
// reference file and in the folder chosen last, then by asking; never by anything else.
#include "project/locate/SLocator.h"

#include "foundation/types/SDataBlock.h"
#include "media/LegacyMovieFixture.h"
#include "project/document/ProjectDocumentFixture.h"

namespace projectdoc
{
namespace
{
SDataBlock AliasBlock(const std::string& name, const std::string& path)
{
    legacymovie::Alias alias;
    alias.targetName = name;
    alias.posixPath = path;
    const legacymovie::Bytes bytes = legacymovie::AliasRecord(alias);
    return SDataBlock(bytes.data(), static_cast<unsigned long>(bytes.size()));
}
} // namespace

using SLocatorTest = ProjectDocumentTest;

TEST_F(SLocatorTest, FindsTheStoredPathThenByNameBesideTheReferenceAndInTheFolderChosenLast)
{
    const SFileSpec stored = Write("stored/take.wav", "a");
    const SFileSpec project = Write("moved/project.mov", "movie");
    const SFileSpec beside = Write("moved/beside.wav", "b");
    Write("chosen/late.wav", "c");
    SLocatorBase::s_UserSpec = Write("chosen/other.wav", "d");
    const std::string gone = "/Volumes/Gone Drive/Audio/";

    const struct
    {
        std::string name;
        std::string path;
        std::string found;
    } cases[] = {
        {"take.wav", stored.GetNativePath(), stored.GetNativePath()},
        {"beside.wav", gone + "beside.wav", beside.GetNativePath()},
        {"late.wav", gone + "late.wav", (Root() / "chosen/late.wav").string()},
    };
    for (const auto& c : cases)
    {
        const SDataBlock alias = AliasBlock(c.name, c.path);
        SFileSpec found;
        bool changed = true;
        SLocator locator;
        EXPECT_EQ(locator.ResolveAndLocateSoundFile(&alias, false, &changed, found, project), 0) << c.name;
        EXPECT_EQ(found.GetNativePath(), c.found) << c.name;
        EXPECT_FALSE(changed) << "the record is never rewritten";
    }
    EXPECT_TRUE(m_Panels.empty());
}

TEST_F(SLocatorTest, AFileFoundNowhereIsAskedForUnlessBoxesAreForbidden)
{
    const SDataBlock alias = AliasBlock("lost.wav", "/Volumes/Gone Drive/lost.wav");
    const SFileSpec chosen = Write("picked/replacement.wav", "r");

    // Silent: never asked, the reason recorded.
    SRunModeInfo silent;
    silent.m_bSilent = true;
    SResult result;
    SFileSpec found;
    SLocator locator;
    EXPECT_EQ(locator.ResolveAndLocateSoundFile(&alias, false, nullptr, found, SFileSpec(), &silent, &result), -43);
    EXPECT_EQ(result.m_lErrorCode, 13);
    EXPECT_TRUE(m_Panels.empty());

    // Asked, naming the file; a cancel leaves it missing, a chosen file is the answer.
    EXPECT_EQ(locator.ResolveAndLocateSoundFile(&alias, false, nullptr, found), -43);
    ASSERT_EQ(m_Panels.size(), 1u);
    EXPECT_NE(m_Panels.front().find("lost.wav"), std::string::npos) << m_Panels.front();
    m_Choose = chosen.GetNativePath();
    ASSERT_EQ(locator.ResolveAndLocateSoundFile(&alias, false, nullptr, found), 0);
    EXPECT_EQ(found.GetNativePath(), chosen.GetNativePath());

    // No record, or bytes that are none: -50, nothing asked.
    m_Panels.clear();
    const SDataBlock garbage("not an alias record", 19);
    EXPECT_EQ(locator.ResolveAndLocateSoundFile(nullptr, false, nullptr, found), -50);
    EXPECT_EQ(locator.ResolveAndLocateSoundFile(&garbage, false, nullptr, found), -50);
    EXPECT_TRUE(m_Panels.empty());
}
} // namespace projectdoc
