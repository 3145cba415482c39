// The cue-list records as the views bind to them: the values a row's setters announce (only
// real changes), its tempo texts and its picture; the cue record's favourite flag and notes,
// written only for a cue; the library record's state.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "JuceHeader.h"
#include "library/SyntheticCatalogue.h"
#include "library/manager/SLibraryMgr.h"
#include "library/records/MCueInfo.h"
#include "library/records/MLibraryInfo.h"
#include "library/records/MUICueInfo.h"
#include "library/records/SCueIcon.h"

namespace cue_list_wrappers_test
{
using namespace fixture;

namespace
{
/** Writes down what a record announces: "will key" and "did key", in order. */
struct Announced final : MKeyValueSubject::Listener
{
    // Registers for as long as it lives, so it has to be declared after its subject: locals are
    // destroyed in reverse order, and the destructor still calls the subject.
    explicit Announced(MKeyValueSubject& subject) : m_Subject(subject) { m_Subject.AddListener(this); }
    ~Announced() override { m_Subject.RemoveListener(this); }
    // A copy would never have been registered, yet its destructor would take a listener off the
    // subject.
    Announced(const Announced&) = delete;
    Announced& operator=(const Announced&) = delete;

    void ValueWillChange(MKeyValueSubject&, const char* key) override { calls.push_back(std::string("will ") + key); }
    void ValueDidChange(MKeyValueSubject&, const char* key) override { calls.push_back(std::string("did ") + key); }

    /** The keys that changed since the last call. */
    std::vector<std::string> Changed()
    {
        // Keeps the "did" calls and cuts off their first four characters, so "did tempo" gives
        // "tempo". rfind with position 0 matches only at the start of the text. The keys come in
        // the order of the did-changes, which for keys that change together is the reverse of
        // their will-changes. Clearing the calls gives the next check an empty start.
        std::vector<std::string> keys;
        for (const std::string& call : calls)
            if (call.rfind("did ", 0) == 0)
                keys.push_back(call.substr(4));
        calls.clear();
        return keys;
    }

    MKeyValueSubject& m_Subject;
    std::vector<std::string> calls;
};

std::string TempoText(float tempo, float second)
{
    // Expected texts come from the manager's own formatter, so the tests check which tempos a row
    // passes on and not the wording. A second tempo of 0 stands for none.
    return Utf8(SLibraryMgr::TempoDisplayString(tempo, second, false));
}
} // namespace

TEST(MUICueInfo, ItsSettersAnnounceOnlyRealChangesAndItsTextsFollowTheTempos)
{
    // Every value arrives as text, numbers and flags included; the empty text is the second tempo
    // and means there is none.
    MUICueInfo row("102", "Night Drive", "3", "7", "Roads", "120", "", "1", "1", "1", "0");
    EXPECT_EQ(row.GetCueId(), 102);
    EXPECT_EQ(row.GetLibraryId(), 7);
    EXPECT_EQ(Utf8(row.GetName()), "Night Drive");
    EXPECT_EQ(Utf8(row.GetIntensity()), Utf8(SLibraryMgr::IntensityToString(3)));
    EXPECT_EQ(Utf8(row.GetTempo()), TempoText(120.0f, 0.0f)) << "one tempo: the single-tempo text";
    EXPECT_EQ(Utf8(row.IsOnlineString()), "Yes");
    EXPECT_EQ(row.GetIcon(), SCueInfo::CalcIconType(true, true, true, false));

    // Attached after the row is built and checked, so the first step sees only its own
    // announcements.
    Announced announced(row);
    // The intensity text is announced only when it differs, not whenever the number does. Whether
    // 3 and 5 have different texts is asked here instead of assumed.
    const bool intensityTextChanges = SLibraryMgr::IntensityToString(3).Compare(SLibraryMgr::IntensityToString(5)) != 0;
    struct Step
    {
        const char* what;
        std::function<void()> set;
        std::vector<std::string> changed;
    };
    // The steps share one row and depend on their order, each starting from the state the one
    // before left. Taking the second tempo away is a change only because 130 was set just before,
    // and 0.05 is then no change because it counts as none, which the row already has.
    const Step steps[] = {
        {"the same name", [&] { row.SetNameWithCString("Night Drive"); }, {}},
        {"another name", [&] { row.SetNameWithCString("Day Drive"); }, {"name"}},
        {"the same id is announced all the same", [&] { row.SetCueIdWithCString("102"); }, {"cueId"}},
        {"the same library", [&] { row.SetLibraryIdWithCString("7"); }, {}},
        {"no library id", [&] { row.SetLibraryIdWithCString(nullptr); }, {"libraryId"}},
        {"online again", [&] { row.SetOnlineWithCString("1"); }, {}},
        {"offline", [&] { row.SetOnlineWithCString("0"); }, {"online"}},
        {"the same intensity", [&] { row.SetIntensityWithCString("3"); }, {}},
        {"another intensity",
         [&] { row.SetIntensityWithCString("5"); },
         intensityTextChanges ? std::vector<std::string>{"intensityValue", "intensity"}
                              : std::vector<std::string>{"intensityValue"}},
        {"still no second tempo", [&] { row.SetTempo2WithCString(""); }, {}},
        {"a second tempo", [&] { row.SetTempo2WithCString("130"); }, {"tempo2Value", "tempo"}},
        {"the second tempo taken away", [&] { row.SetTempo2WithCString(nullptr); }, {"tempo2Value", "tempo"}},
        {"a tempo below 0.1 is none", [&] { row.SetTempo2WithCString("0.05"); }, {}},
        {"in the cart", [&] { row.UpdateIconByCartStatus(true); }, {"image", "icon"}},
        {"in the cart again", [&] { row.UpdateIconByCartStatus(true); }, {}},
    };
    for (const Step& step : steps)
    {
        SCOPED_TRACE(step.what);
        step.set();
        // An exact comparison: a missing key, an extra one or a different order fails the step.
        EXPECT_EQ(announced.Changed(), step.changed);
    }
    EXPECT_EQ(Utf8(row.GetTempo()), TempoText(120.0f, 0.0f));
    EXPECT_EQ(row.GetLibraryId(), -1);
    // Compared with the icon at the start, the second and fourth arguments have flipped: the row
    // went offline and is in the cart. Going offline announced no icon; the new state reached the
    // icon when the cart status was updated.
    EXPECT_EQ(row.GetIcon(), SCueInfo::CalcIconType(true, false, true, true));

    // Keys that change together: each will-change before the change, the did-changes in reverse.
    row.SetIcon(0);
    EXPECT_EQ(announced.calls, (std::vector<std::string>{"will icon", "will image", "did image", "did icon"}));
    announced.calls.clear();

    // An update of the row: the texts it gives, then the icon of its state.
    row.UpdateCue("Night Drive", "3", "7", "Roads", "120", "128", "0", "1", "0", "1");
    EXPECT_EQ(Utf8(row.GetTempo()), TempoText(120.0f, 128.0f));
    EXPECT_TRUE(row.IsFavorite());
    // The last argument is false although the row was put in the cart above: an update works out
    // the icon without the cart.
    EXPECT_EQ(row.GetIcon(), SCueInfo::CalcIconType(false, true, false, false));
}

TEST(MUICueInfo, ARowShowsThePictureOfItsStateAndNoneForAnIconTypeOfNoState)
{
    MUICueInfo row("5", "Cue", "0", "1", "Library", "90", "", "0", "0", "0", "0");
    // The icon types with a picture run from 1 to 8, so 0 and 9 try the value just outside each
    // end.
    for (int type = 0; type <= 9; ++type)
    {
        SCOPED_TRACE(type);
        row.SetIcon(type);
        const bool state = type >= 1 && type <= 8;
        // Compares pointers: the row hands out the very picture that the shared SCueIcon holds for
        // the type.
        EXPECT_EQ(row.GetImage(), state ? SCueIcon::Get()->GetIcon(type) : nullptr);
        if (state)
        {
            // Without this check, a picture missing on both sides would pass the comparison above
            // as null equals null.
            EXPECT_NE(row.GetImage(), nullptr);
        }
    }
    SCueIcon::Destroy();
}

class CueRecordWrapperTest : public CatalogueTest
{
protected:
    // The number of user rows, as text. A setter that wrote a row for a record without a cue would
    // raise it.
    static SString UserRows()
    {
        SString count;
        SLibraryMgr::Get()->GetDatabase().Execute("SELECT COUNT(*) FROM UserCueInfo", count, 0);
        return count;
    }
};

TEST_F(CueRecordWrapperTest, AnEmptyRecordShowsNoFavouriteNoNotesAndWritesNothing)
{
    MCueInfo record;
    Announced announced(record);
    EXPECT_FALSE(record.IsValid());
    EXPECT_FALSE(record.IsFavorite());
    EXPECT_TRUE(record.GetUserNotes().IsEmpty());
    // Counted before the setters run, so the comparison after them covers both.
    const SString before = UserRows();
    record.SetFavorite(true);
    record.SetUserNotes(SString(u"a note"));
    EXPECT_EQ(Utf8(UserRows()), Utf8(before)) << "nothing written";
    EXPECT_FALSE(record.IsFavorite());
    EXPECT_TRUE(record.GetUserNotes().IsEmpty());
    EXPECT_TRUE(announced.calls.empty());

    // A cue: its record comes with all four keys announced, and the flag and notes are written.
    const SCueInfo cue = Cue(102);
    ASSERT_EQ(cue.GetCueID(), 102);
    record.SetCueInfo(&cue);
    // The four announcements are nested: "valid" opens first and closes last, so a listener has
    // been warned of every key before any did-change arrives.
    EXPECT_EQ(announced.calls,
              (std::vector<std::string>{"will valid", "will cueInfo", "will favorite", "will userNotes", "did userNotes",
                                        "did favorite", "did cueInfo", "did valid"}));
    announced.calls.clear();
    EXPECT_TRUE(record.IsValid());
    // Setting the opposite of the stored flag makes this a real change whichever value the
    // catalogue holds.
    record.SetFavorite(!cue.IsFavorite());
    record.SetUserNotes(SString(u"Under the titles"));
    EXPECT_EQ(announced.Changed(), (std::vector<std::string>{"favorite", "userNotes"}));
    // Cue(102) fetches a new record, while the local one still has the flag from before the write;
    // hence the negation.
    EXPECT_EQ(Cue(102).IsFavorite(), !cue.IsFavorite()) << "read back from the database";
    EXPECT_EQ(Utf8(Cue(102).GetUserNotes()), "Under the titles");

    // Passing null takes the record back to its empty state.
    record.SetCueInfo(nullptr);
    EXPECT_FALSE(record.IsValid());
    EXPECT_TRUE(record.GetUserNotes().IsEmpty());
}

TEST(MLibraryInfo, ALibraryIsValidWithAnIdAndRemovableWithAPositiveOne)
{
    // Zero is no id at all, so neither answer holds. A negative id makes a library valid but not
    // removable: -1 gives true and false, 12 gives true for both.
    struct Case
    {
        long id;
        bool valid;
        bool removable;
    };
    for (const Case& c : {Case{12, true, true}, Case{0, false, false}, Case{-1, true, false}})
    {
        SCOPED_TRACE(c.id);
        SLibraryInfo library;
        library.SetLibraryID(c.id);
        library.SetLibraryName(SString(u"Roads"));
        library.SetDescription(SString(u"Driving music"));
        MLibraryInfo record;
        Announced announced(record);
        record.SetLibraryInfo(&library);
        // The keys are listed innermost first, so "valid" comes last. All four are announced for
        // id 0 as well: the announcement does not depend on whether the library turns out valid.
        EXPECT_EQ(announced.Changed(), (std::vector<std::string>{"status", "name", "libraryInfo", "valid"}));
        EXPECT_EQ(record.IsValid(), c.valid);
        EXPECT_EQ(record.IsRemovable(), c.removable);
        EXPECT_EQ(Utf8(record.GetName()), "Roads");
        EXPECT_EQ(Utf8(record.GetDescriptionText()), "Driving music");
        EXPECT_EQ(Utf8(record.GetOnlineStatus()), Utf8(library.IsOnlineString()));
    }
}

} // namespace cue_list_wrappers_test
