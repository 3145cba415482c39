/*
 * Checks the list of cue rows shown in the interface and the pictures for their icon numbers. Rows
 * are built from the text columns of a database statement, are found by cue id and are handed out
 * as shared pointers. Adding an id that is already present rewrites the existing row, so a pointer
 * taken earlier shows the new values. Cart changes go through the list, which works out the icon
 * of the rows concerned.
 */
#include <gtest/gtest.h>

#include <list>
#include <set>
#include <string>
#include <vector>

#include "JuceHeader.h"
#include "library/records/SCueIcon.h"
#include "library/records/SUICueLibrary.h"

namespace {

/** Adds a row from the texts of one cue-list row, in the statement's order. */
void Add(SUICueLibrary& list, const char* id, const char* tempo, const char* tempo2, const char* isMLM = "0",
         const char* isOnline = "0", const char* isOwned = "0")
{
    // The fixed texts are name, intensity, library id and library name; the last "0" is the
    // favourite flag.
    list.AddOrUpdateCue(id, "Name", "500", "3", "Library", tempo, tempo2, isMLM, isOnline, isOwned, "0");
}

} // namespace

TEST(SUICueLibrary, RowsAreUpdatedInPlace)
{
    SUICueLibrary list;
    EXPECT_EQ(1, list.GetLibraryType());
    // Null columns are allowed: a missing number reads as 0, a missing text as empty and a missing
    // flag as false.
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
    // Comparing the pointers proves that the row was changed in place; code that holds a row from
    // before the update would otherwise go on showing old texts.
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
    // With no id text at all the row gets -1 as its id.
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
    // The result lines up with the ids asked for: 99 has no row and leaves a null pointer in its
    // place, so callers must test each entry before use.
    ASSERT_TRUE(list.GetCuesFromIds({5, 99}, rows));
    ASSERT_EQ(2u, rows.size());
    EXPECT_EQ(list.GetCue(5), rows[0]);
    EXPECT_FALSE(rows[1]);

    EXPECT_EQ(3, list.GetCue(5)->GetIcon());
    // The argument is the whole cart, not an addition to it, which is why the later call with {7}
    // takes cue 5 out. Id 42 has no row and is passed over. The cart comes first here, while
    // CalcIconType in the record puts online and owned before it.
    list.SetCuesInCart({5, 7, 42});
    EXPECT_EQ(1, list.GetCue(5)->GetIcon()) << "in the cart even when online and owned";
    EXPECT_EQ(2, list.GetCue(7)->GetIcon());
    list.SetCuesInCart({7});
    EXPECT_EQ(3, list.GetCue(5)->GetIcon()) << "out of the cart: its state icon again";
    // The second argument is the cart's content, and the row counts as inside only if its own id
    // is listed: {1, 2} leaves cue 5 at icon 3, {5} turns it to 1.
    list.SetCueCartStatus(5, {1, 2});
    EXPECT_EQ(3, list.GetCue(5)->GetIcon());
    list.SetCueCartStatus(5, {5});
    EXPECT_EQ(1, list.GetCue(5)->GetIcon());
    // A cart change for an unknown id must not create a row.
    list.SetCueCartStatus(42, {42});
    EXPECT_FALSE(list.GetCue(42));
}

TEST(SUICueLibrary, RowsAddedInAnyOrderAreFoundByIdAndKeepTheirOwnTexts)
{
    // The catalogue lists its cues by id, but a single cue is loaded again on its own: ids
    // arrive in order, repeated, below the first, between others and above the last.
    struct SCase
    {
        const char* what;
        std::vector<long> added;
        std::vector<long> present;
        std::vector<long> absent;
    };
    // Each case gives the ids in the order they are added, then the distinct ids in ascending
    // order, then ids that must not be found. In the first one, five additions with 2 repeated
    // leave four rows. The absent ids lie in gaps or just outside the range, where a lookup by
    // position would most easily hit a neighbour.
    const std::vector<SCase> cases = {
        {"in order, a cue repeated", {1, 2, 2, 3, 10}, {1, 2, 3, 10}, {0, 4, 9, 11}},
        {"below the first and between", {50, 60, 10, 55, 55, 70, 1}, {1, 10, 50, 55, 60, 70}, {2, 54, 56, 71}},
        {"descending", {9, 7, 5, 3}, {3, 5, 7, 9}, {4, 6, 8, 10}},
        {"without a gap", {3, 4, 5, 6, 4}, {3, 4, 5, 6}, {2, 7, -3}},
        {"the gap filled later", {1, 3, 4, 2}, {1, 2, 3, 4}, {0, 5}},
        {"one cue", {8}, {8}, {7, 9}},
        {"large and negative ids", {-4, 2000000000, 12, -4}, {-4, 12, 2000000000}, {-3, 13}},
    };
    for (const SCase& c : cases)
    {
        SUICueLibrary list;
        for (const long id : c.added)
        {
            const std::string text = std::to_string(id);
            // The name passed here is a temporary that ends with the statement, so the row needs a
            // copy of its own for the name check below to hold.
            list.AddOrUpdateCue(text.c_str(), ("Cue " + text).c_str(), "500", "3", "Library", "90", "", "0", "0",
                                "0", "0");
        }
        EXPECT_EQ(static_cast<long>(c.present.size()), list.GetNumberCues()) << c.what;
        for (const long id : c.present)
        {
            const SUICueInfoPtr row = list.GetCue(id);
            ASSERT_TRUE(row) << c.what << ": " << id;
            EXPECT_EQ(id, row->GetCueID()) << c.what;
            EXPECT_EQ("Cue " + std::to_string(id), Utf8(row->GetName())) << c.what;
        }
        for (const long id : c.absent)
            EXPECT_FALSE(list.GetCue(id)) << c.what << ": " << id;
        std::vector<SUICueInfoPtr> rows;
        // Asks in descending order with a missing id at the end. For the first case that is 10, 3,
        // 2, 1, 0, so the first result must be cue 10 and the last a null pointer; a result sorted
        // by id would fail.
        std::list<long> asked(c.present.rbegin(), c.present.rend());
        asked.push_back(c.absent.front());
        ASSERT_TRUE(list.GetCuesFromIds(asked, rows)) << c.what;
        ASSERT_EQ(asked.size(), rows.size()) << c.what;
        EXPECT_EQ(c.present.back(), rows.front()->GetCueID()) << c.what << ": in the order asked";
        EXPECT_FALSE(rows.back()) << c.what;
    }

    // Rows that show the same library and tempo keep them apart: a change to one shows in no other.
    SUICueLibrary list;
    list.AddOrUpdateCue("1", "One", "500", "3", "Library", "90", "", "0", "0", "0", "0");
    list.AddOrUpdateCue("2", "Two", "500", "3", "Library", "90", "", "0", "0", "0", "0");
    // Gives row 2 another library and tempo after it had the same texts as row 1, which must keep
    // its 90.
    list.AddOrUpdateCue("2", "Two", "500", "4", "Other", "120", "", "0", "0", "0", "0");
    list.GetCue(1)->SetLibraryName("Renamed");
    // Added after row 1 was renamed, with the library text row 1 used to have: row 3 must show
    // "Library", not "Renamed".
    list.AddOrUpdateCue("3", "Three", "500", "3", "Library", "90", "", "0", "0", "0", "0");
    EXPECT_EQ("Renamed", Utf8(list.GetCue(1)->GetLibraryName()));
    EXPECT_EQ("90", Utf8(list.GetCue(1)->GetTempoText()));
    EXPECT_EQ("Other", Utf8(list.GetCue(2)->GetLibraryName()));
    EXPECT_EQ("4", Utf8(list.GetCue(2)->GetLibraryID()));
    EXPECT_EQ("120", Utf8(list.GetCue(2)->GetTempoText()));
    EXPECT_EQ("Library", Utf8(list.GetCue(3)->GetLibraryName()));
    EXPECT_EQ("3", Utf8(list.GetCue(3)->GetLibraryID()));
}

// Types 1 to 8 each need a picture of their own, which the set proves by counting distinct
// pointers. Numbers just outside that range, 0 and 9, fall back to the picture of type 8 instead
// of giving null.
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
    // Comes after the last use of the pictures; the set holds bare pointers and does not keep them
    // alive.
    SCueIcon::Destroy();
}
