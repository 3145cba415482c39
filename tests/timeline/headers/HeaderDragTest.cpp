// Reordering tracks by dragging their headers: a press, moves and a release over the header
// column. A drag starts 6 px from where it armed, shows the insertion mark at the gaps it may
// use, and the release moves the track through the view controller; the rows of both panes
// follow, a group with its layer rows.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "timeline/headers/HeaderFixture.h"

namespace
{
using headers::HeaderTest;
using headers::Panes;

// One step of a gesture in the column's pixels. Run replays kMove with the left button flag set
// and kRelease with no flag at all.
struct Event
{
    enum Kind
    {
        kPress,
        kMove,
        kRight,
        kRelease
    } kind;
    long x;
    long y;
};

/** The move of a track right before or after another, on a list of names. */
std::vector<std::string> Moved(std::vector<std::string> names, const std::string& track, const std::string& target,
                               bool after)
{
    // The track must be in the list, since erasing at end() is undefined. The target is looked up
    // after the erase, because erasing shifts the later names. Moving A after B in A, B, C first
    // leaves B, C and then gives B, A, C.
    names.erase(std::find(names.begin(), names.end(), track));
    auto at = std::find(names.begin(), names.end(), target);
    names.insert(after ? at + 1 : at, track);
    return names;
}

// Puts a bar between names and none at the ends, which is the form Run splits apart again: A, B, C
// becomes "A|B|C".
std::string Joined(const std::vector<std::string>& names)
{
    std::string text;
    for (const std::string& name : names)
        text += (text.empty() ? "" : "|") + name;
    return text;
}

// A null track means that no move is expected, and then target and after are not read. In rows
// each entry has a kind letter before the name, A for an audio row and G for the group, with a
// dash in front for a layer row.
struct DragCase
{
    const char* gesture;
    const char* selected;         // the track selected before the press, or none
    std::vector<Event> events;
    const char* track;            // the MoveTrack call: the dragged track, its target, after
    const char* target;
    bool after;
    const char* rows;             // the header column afterwards
};

class HeaderDrag : public HeaderTest
{
protected:
    // Rebuilds tracks and panes for each case, so a move made by one case cannot shift the rows
    // that the next one's coordinates rely on. The name "Three Layers" is special: it adds the
    // group with its layer rows shown, while other names give plain named tracks.
    void Run(const std::vector<std::string>& tracks, const std::vector<DragCase>& cases)
    {
        for (const DragCase& c : cases)
        {
            SCOPED_TRACE(c.gesture);
            // The previous case's panes go first, so that none is still showing the tracks cleared
            // on the next line.
            m_Panes.reset();
            m_Document.GetRootTrack()->ClearChildTracks();
            for (const std::string& name : tracks)
            {
                if (name == "Three Layers")
                    static_cast<SViewExtras*>(AddGroup(m_Document)->CreateViewExtras())->SetShowSubItems(true);
                else
                    Named(m_Document, SString(juce::String(name)).GetStringRef().c_str());
            }
            Panes& panes = Open();
            Flush();
            // The selection is made before the undo count is taken, so it cannot be mistaken for a
            // step of the gesture. The name must belong to an existing row, as the found header is
            // used directly.
            if (c.selected != nullptr)
                Commands().SelectTrackExclusive(panes.Find(SString(juce::String(c.selected)).GetStringRef().c_str())->GetTrack());
            const std::string before = Rows(m_Document);
            const long steps = UndoSteps();
            for (const Event& e : c.events)
            {
                const SPoint p(e.x, e.y);
                switch (e.kind)
                {
                case Event::kPress: panes.headers.OnLButtonDown(p, SBitFlags(kMouseFlagLeftButton)); break;
                case Event::kMove: panes.headers.OnMouseMove(p, SBitFlags(kMouseFlagLeftButton)); break;
                case Event::kRight: panes.headers.OnRButtonDown(p, SBitFlags(kMouseFlagRightButton)); break;
                case Event::kRelease: panes.headers.OnLButtonUp(p, SBitFlags()); break;
                }
            }
            // Holds however the gesture ended, by a move, a cancel or a press that armed nothing:
            // no dragged item and no mark may be left behind.
            EXPECT_EQ(panes.headers.GetMoveItem(), nullptr);
            EXPECT_TRUE(MarkOf(panes.headers).IsEmpty());
            EXPECT_EQ(panes.Rows(), c.rows);
            EXPECT_TRUE(panes.Paired());
            // Without a move both the document's order and the undo count must be as before. This
            // catches a track put back in its old place that still cost an undo step.
            if (c.track == nullptr)
            {
                EXPECT_EQ(Rows(m_Document), before);
                EXPECT_EQ(UndoSteps(), steps) << "no move was asked for";
                continue;
            }
            // The expected document order is worked out from the rows read before the gesture,
            // apart from the header text checked above. Column and document are thus compared with
            // separate expectations: "A|B|C" with C moved before A must read "C|A|B".
            std::vector<std::string> names;
            juce::StringArray split = juce::StringArray::fromTokens(juce::String(before), "|", "");
            for (const juce::String& name : split)
                names.push_back(name.toStdString());
            EXPECT_EQ(Rows(m_Document), Joined(Moved(names, c.track, c.target, c.after)));
            EXPECT_EQ(UndoSteps(), steps + 1) << "the move is one undo step";
        }
    }
};

// Three audio rows of 65: A over 0–64, B over 64–128, C over 128–192.
TEST_F(HeaderDrag, AudioRowsReorderAtTheMarkTheReleaseFinds)
{
    using E = Event;
    // The press points lie inside rows: 30 in A, 160 in C. A release at 130 is 2 px past the edge
    // at 128, so the mark falls between B and C; 60 is close to A's bottom at 64, so C lands after
    // A. 96 is the middle of B, too far from either edge for a mark, and the release moves
    // nothing. An x of 400 is 165 px to the right of the 235 px column.
    const std::vector<DragCase> cases = {
        {"5 px is no drag", "C", {{E::kPress, 60, 160}, {E::kMove, 60, 165}, {E::kRelease, 60, 165}}, nullptr, nullptr,
         false, "A A|A B|A C"},
        {"6 px drags; above the first row goes first", "C",
         {{E::kPress, 60, 160}, {E::kMove, 60, 166}, {E::kMove, 60, 2}, {E::kRelease, 60, 2}}, "C", "A", false,
         "A C|A A|A B"},
        {"below the last row goes last", "A",
         {{E::kPress, 60, 30}, {E::kMove, 60, 36}, {E::kMove, 60, 193}, {E::kRelease, 60, 193}}, "A", "C", true,
         "A B|A C|A A"},
        {"the gap between two rows", "A",
         {{E::kPress, 60, 30}, {E::kMove, 60, 36}, {E::kMove, 60, 130}, {E::kRelease, 60, 130}}, "A", "B", true,
         "A B|A A|A C"},
        {"upwards by the bottom edge of a row", "C",
         {{E::kPress, 60, 160}, {E::kMove, 60, 150}, {E::kMove, 60, 60}, {E::kRelease, 60, 60}}, "C", "A", true,
         "A A|A C|A B"},
        {"the middle of a row shows no mark", "A",
         {{E::kPress, 60, 30}, {E::kMove, 60, 36}, {E::kMove, 60, 96}, {E::kRelease, 60, 96}}, nullptr, nullptr, false,
         "A A|A B|A C"},
        {"a right click cancels", "A",
         {{E::kPress, 60, 30}, {E::kMove, 60, 36}, {E::kMove, 60, 130}, {E::kRight, 60, 130}, {E::kRelease, 60, 130}},
         nullptr, nullptr, false, "A A|A B|A C"},
        {"far beside the column the mark goes", "A",
         {{E::kPress, 60, 30}, {E::kMove, 60, 36}, {E::kMove, 60, 130}, {E::kMove, 400, 130}, {E::kRelease, 400, 130}},
         nullptr, nullptr, false, "A A|A B|A C"},
        {"a press on the top edge of an unselected row arms nothing", nullptr,
         {{E::kPress, 60, 130}, {E::kMove, 60, 140}, {E::kMove, 60, 2}, {E::kRelease, 60, 2}}, nullptr, nullptr, false,
         "A A|A B|A C"},
    };
    Run({"A", "B", "C"}, cases);
}

// An expanded group of 87 over 0–86 with Drums 86–130, Bass 130–174 and Keys 174–218 under it,
// then D over 218–282 and E over 282–346.
TEST_F(HeaderDrag, AGroupMovesWithItsLayerRowsAndLayersStayPut)
{
    using E = Event;
    // Expected by the cases that must not move anything: the press on a layer row, and the release
    // inside the dragged group's own rows.
    const char* unchanged = "G Three Layers|-A Drums|-A Bass|-A Keys|A D|A E";
    // A release at 220 is 2 px below the end of Keys at 218, yet the move's target is Three
    // Layers, because a track cannot be put between a group and its layers. 132 lies by the edge
    // of Drums and Bass at 130, inside the group being dragged, so there is no mark. 347 is just
    // past the end of E at 346 and puts the group last.
    const std::vector<DragCase> cases = {
        {"a layer row cannot be dragged", "Drums",
         {{E::kPress, 60, 100}, {E::kMove, 60, 106}, {E::kMove, 60, 2}, {E::kRelease, 60, 2}}, nullptr, nullptr, false,
         unchanged},
        {"a row above the group goes first", "D",
         {{E::kPress, 60, 250}, {E::kMove, 60, 256}, {E::kMove, 60, 2}, {E::kRelease, 60, 2}}, "D", "Three Layers",
         false, "A D|G Three Layers|-A Drums|-A Bass|-A Keys|A E"},
        {"the group below the last row, its layers with it", "Three Layers",
         {{E::kPress, 60, 40}, {E::kMove, 60, 46}, {E::kMove, 60, 347}, {E::kRelease, 60, 347}}, "Three Layers", "E",
         true, "A D|A E|G Three Layers|-A Drums|-A Bass|-A Keys"},
        {"a mark under the layers stands for the group", "E",
         {{E::kPress, 60, 310}, {E::kMove, 60, 316}, {E::kMove, 60, 220}, {E::kRelease, 60, 220}}, "E", "Three Layers",
         true, "G Three Layers|-A Drums|-A Bass|-A Keys|A E|A D"},
        {"no mark inside the dragged group", "Three Layers",
         {{E::kPress, 60, 40}, {E::kMove, 60, 46}, {E::kMove, 60, 132}, {E::kRelease, 60, 132}}, nullptr, nullptr,
         false, unchanged},
    };
    Run({"Three Layers", "D", "E"}, cases);
}
} // namespace
