#include <gtest/gtest.h>

#include <set>

#include "JuceHeader.h"
#include "library/records/SCueIcon.h"
#include "library/records/SUICueLibrary.h"

namespace {

/** Adds a row from the texts of one cue-list row, in the statement's order. */
void Add(SUICueLibrary& list, const char* id, const char* tempo, const char* tempo2, const char* isMLM = "0",
         const char* isOnline = "0", const char* isOwned = "0")
{
    list.AddOrUpdateCue(id, "Name", "500", "3", "Library", tempo, tempo2, isMLM, isOnline, isOwned, "0");
}

} // namespace

TEST(SUICueLibrary, RowsAreUpdatedInPlace)
{
    SUICueLibrary list;
    EXPECT_EQ(1, list.GetLibraryType());
    list.AddOrUpdateCue("5", "Caf\xc3\xa9", nullptr, "3", nullptr, "120", "", "1", nullptr, "0", "1");
    const SUICueInfoPtr row = list.GetCue(5);
    ASSERT_TRUE(row);
    EXPECT_EQ("Caf\xc3\xa9", Utf8(row->GetName()));
    EXPECT_EQ(0, row->GetIntensity());
    EXPECT_EQ("", Utf8(row->GetIntensityText()));
    EXPECT_EQ("3", Utf8(row->GetLibraryID()));
    EXPECT_EQ("", Utf8(row->GetLibraryName()));
    EXPECT_EQ("120", Utf8(row->GetTempoText())) << "an empty second tempo keeps the single-tempo text";
    EXPECT_TRUE(row->IsMultiLayer());
    EXPECT_FALSE(row->IsOnline());
    EXPECT_TRUE(row->IsFavorite());
    EXPECT_EQ(7, row->GetIcon());

    list.AddOrUpdateCue("5", "New", "700", "4", "Other", "90", "96", "0", "1", "1", "0");
    EXPECT_EQ(1, list.GetNumberCues());
    EXPECT_EQ(row, list.GetCue(5));
    EXPECT_EQ("New", Utf8(row->GetName()));
    EXPECT_EQ("++++", Utf8(row->GetIntensityText()));
    EXPECT_EQ("90 - 96", Utf8(row->GetTempoText()));
    EXPECT_EQ(4, row->GetIcon()) << "the icon is computed again";

    // A second tempo of 120 replaced by an empty one shows the text for (tempo, 0).
    Add(list, "6", "120", "120.6");
    EXPECT_EQ("120", Utf8(list.GetCue(6)->GetTempoText()));
    list.GetCue(6)->SetTempo2("");
    EXPECT_EQ("n/a", Utf8(list.GetCue(6)->GetTempoText()));
    EXPECT_EQ(-1, SUICueInfo(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                             nullptr, nullptr)
                      .GetCueID());
}

TEST(SUICueLibrary, RowsByIdsAndTheCart)
{
    SUICueLibrary list;
    std::vector<SUICueInfoPtr> rows;
    EXPECT_FALSE(list.GetCuesFromIds({5}, rows)) << "an empty list";
    Add(list, "5", "100", "100", "1", "1", "1"); // multi-layer, online, owned
    Add(list, "7", "100", "100");
    EXPECT_FALSE(list.GetCuesFromIds({}, rows));
    EXPECT_TRUE(rows.empty());
    ASSERT_TRUE(list.GetCuesFromIds({5, 99}, rows));
    ASSERT_EQ(2u, rows.size());
    EXPECT_EQ(list.GetCue(5), rows[0]);
    EXPECT_FALSE(rows[1]);

    EXPECT_EQ(3, list.GetCue(5)->GetIcon());
    list.SetCuesInCart({5, 7, 42});
    EXPECT_EQ(1, list.GetCue(5)->GetIcon()) << "in the cart even when online and owned";
    EXPECT_EQ(2, list.GetCue(7)->GetIcon());
    list.SetCuesInCart({7});
    EXPECT_EQ(3, list.GetCue(5)->GetIcon()) << "out of the cart: its state icon again";
    list.SetCueCartStatus(5, {1, 2});
    EXPECT_EQ(3, list.GetCue(5)->GetIcon());
    list.SetCueCartStatus(5, {5});
    EXPECT_EQ(1, list.GetCue(5)->GetIcon());
    list.SetCueCartStatus(42, {42});
    EXPECT_FALSE(list.GetCue(42));
}

TEST(SCueIcon, OnePicturePerIconType)
{
    SCueIcon* icons = SCueIcon::Get();
    std::set<juce::Drawable*> pictures;
    for (int type = 1; type <= 8; ++type)
    {
        ASSERT_NE(nullptr, icons->GetIcon(type)) << type;
        pictures.insert(icons->GetIcon(type));
    }
    EXPECT_EQ(8u, pictures.size());
    EXPECT_EQ(icons->GetIcon(8), icons->GetIcon(0));
    EXPECT_EQ(icons->GetIcon(8), icons->GetIcon(9));
    SCueIcon::Destroy();
}
