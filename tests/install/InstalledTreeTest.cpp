// The tests of an installed tree: run only from <prefix>/bin by InstalledTree.cmake, with the
// source-tree fallback turned off, so every resource they open comes from <prefix>/share/tunewright.
#include <gtest/gtest.h>

#include "foundation/files/SFileErrors.h"
#include "foundation/files/SFileSpec.h"
#include "foundation/text/SText.h"
#include "ui/look/SImage.h"

namespace
{
juce::File InstalledResources()
{
    const juce::File bin = juce::File::getSpecialLocation(juce::File::currentExecutableFile).getParentDirectory();
    return bin.getSiblingFile("share").getChildFile("tunewright");
}

TEST(InstalledTree, OpensTheStringDatabaseAndImagesOfItsOwnShareFolder)
{
    ASSERT_TRUE(InstalledResources().isDirectory()) << InstalledResources().getFullPathName();
    SFileSpec resources;
    ASSERT_EQ(resources.SetToResourcesDirectory(), SFileError::kNoErr);
    EXPECT_EQ(resources.GetJuceFile().getFullPathName(), InstalledResources().getFullPathName());

    ASSERT_TRUE(SText::Get()->OpenApplicationStringDatabase(eLanguageEnglish, SString(u"CuesmithPro.sxl")));
    const auto pak = SText::Get()->GetStringPak("InstalledTreeTest.cpp");
    EXPECT_EQ(Utf8(pak->GetString("BUTTON_CANCEL")), "Cancel");

    EXPECT_EQ(SImage::GetImageFolder().getFullPathName(), InstalledResources().getChildFile("images").getFullPathName());
    EXPECT_TRUE(SImage::GetImage(kImageIcon64).isValid());
    EXPECT_NE(SImage::GetDrawable(static_cast<UI_ImageEnum>(22)), nullptr);
}

TEST(InstalledTree, LooksNowhereElse)
{
    // With the share folder moved away nothing is found: no build-tree or source-tree path is
    // searched behind it.
    const juce::File moved = InstalledResources().getSiblingFile("tunewright.moved");
    ASSERT_TRUE(InstalledResources().moveFileTo(moved));
    SFileSpec resources;
    const int err = resources.SetToResourcesDirectory();
    const bool imageFound = SImage::GetImageFile(kImageIcon64, false).existsAsFile();
    const bool textOpened = SText::Get()->OpenApplicationStringDatabase(eLanguageEnglish, SString(u"CuesmithPro.sxl"));
    ASSERT_TRUE(moved.moveFileTo(InstalledResources()));
    EXPECT_EQ(err, SFileError::kBadParam);
    EXPECT_FALSE(imageFound);
    EXPECT_FALSE(textOpened);
}
} // namespace
