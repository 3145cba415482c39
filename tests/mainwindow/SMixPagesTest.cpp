// The layer-mix pieces as a user meets them: the mix-element page over a real timeline cue and
// the mix control over the Curator's preview, each in a window of its own on the display,
// their sliders dragged and their lists chosen through the toolkit; the model is read after
// every gesture and the pages are photographed.

#include "mainwindow/MasterWindowFixture.h"
#include "mainwindow/PeerMouse.h"

#include <algorithm>

#include "app/commands/SQVRCommandController.h"
#include "app/controllers/SQVRProjectController.h"
#include "curator/controller/SCuratorController.h"
#include "foundation/time/STimeParser.h"
#include "foundation/types/SVolumeConv.h"
#include "mainwindow/mixes/SLayerMixTable.h"
#include "mainwindow/mixes/SMixControl.h"
#include "mainwindow/inspector/SSelectionInfoSmartBlockDlg.h"
#include "mainwindow/mixes/SSelectionInfoMixElementDlg.h"
#include "sequence/automation/SParamTrackBase.h"
#include "sequence/groups/SElementGroup.h"
#include "sequence/mix/SMixParam.h"
#include "support/TextContrast.h"

namespace
{
/** A component shown on the display as a window of its own for as long as it lives. */
struct MixOnDisplay
{
    MixOnDisplay(juce::Component& c, int width, int height) : component(c)
    {
        c.setSize(width, height);
        c.setTopLeftPosition(60, 60);
        c.addToDesktop(juce::ComponentPeer::windowHasTitleBar);
        c.setVisible(true);
    }
    ~MixOnDisplay() { component.removeFromDesktop(); }
    MixOnDisplay(const MixOnDisplay&) = delete;
    MixOnDisplay& operator=(const MixOnDisplay&) = delete;
    juce::Component& component;
};

std::string MixText(const juce::String& s)
{
    return s.toStdString();
}

/** The gains of layers 1 to 3, as "a b c" with four decimals. */
std::string MixGains(const SLayerMix& mix)
{
    std::string text;
    for (unsigned long layer = 1; layer <= 3; ++layer)
        text += (layer > 1 ? " " : "") + juce::String(mix.GetLayerValue(layer), 4).toStdString();
    return text;
}

class MixPagesTest : public MasterWindowTest
{
protected:
    /** The undo text on top of the document's history. */
    static std::string TopUndo(SQVRProjectController& controller)
    {
        SString text;
        controller.GetUndoController().CanUndo(&text);
        return Utf8(text);
    }
};

TEST_F(MixPagesTest, TheMixPageAppliesMoodsLayerGainsAndTransitionsEachAsOneUndoStep)
{
    SMasterWindow& window = Start();
    SCueInfo cue;
    ASSERT_TRUE(ReadyCue(road::kNightDriveId, cue));
    SJuceTimelineView* view = window.AddDocumentView(nullptr);
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(view->InsertCue(&cue, SRangeTime(0.0, 20.0)));
    Flush();
    SQVRProjectController& controller = *view->GetProjectController();
    SQVRCommandController& command = *view->GetCommandController();

    // The cue's mix track, with a second point at 10 s razored in through the controller.
    SSeqTrack::TrackList groups;
    view->GetDocument().GetTracks(groups, SSeqTrackBase::eUsageGroup, SSeqTrackBase::eTrackSearchAny);
    ASSERT_EQ(groups.size(), 1U);
    auto* group = dynamic_cast<SSeqTrack*>(groups.front().get());
    ASSERT_NE(group, nullptr);
    auto* element = dynamic_cast<SElementGroup*>(group->GetElementAtTime(STime(5.0)).get());
    ASSERT_NE(element, nullptr);
    SParamTrackBase* mixes = element->GetMixTrack();
    ASSERT_NE(mixes, nullptr);
    ASSERT_EQ(mixes->GetNumParams(), 1UL);
    command.SelectTracks({groups.front()}, true, true, true, true);
    command.PlayheadLocateAbsolute(STime(10.0), false, false);
    ASSERT_TRUE(command.RazorMixAtPlayhead());
    Flush();
    ASSERT_EQ(mixes->GetNumParams(), 2UL);
    const std::shared_ptr<const SParamBase> first = mixes->GetParam(0UL);
    const std::shared_ptr<const SParamBase> second = mixes->GetParam(1UL);
    const auto& firstMix = dynamic_cast<const SMixParam&>(*first);
    const auto& secondMix = dynamic_cast<const SMixParam&>(*second);
    long steps = controller.GetUndoController().GetUndoCount();

    SSelectionInfoMixElementDlg page;
    const MixOnDisplay shown(page, 360, 260);
    PeerMouse mouse(page);
    SLayerMixTable& table = page.GetTable();
    juce::ComboBox& moods = page.GetMoodCombo();

    // No point: no moods to choose, no layers, no transition; a choice changes nothing.
    page.Populate(nullptr, &controller);
    EXPECT_EQ(moods.getNumItems(), 0);
    EXPECT_FALSE(moods.isEnabled());
    EXPECT_EQ(table.getNumRows(), 0);
    EXPECT_FALSE(page.GetTransitionSlider().isEnabled());
    page.OnMoodChanged();
    page.OnTransitionTimeChanged();
    EXPECT_EQ(controller.GetUndoController().GetUndoCount(), steps);

    // The first point: the cue's presets, Full chosen, the layers at unity, a transition to give.
    page.Populate(first, &controller);
    EXPECT_TRUE(moods.isEnabled());
    EXPECT_EQ(MixText(page.GetNameLabel().getText()), "Night Drive");
    std::vector<std::string> names;
    for (int i = 0; i < moods.getNumItems(); ++i)
        names.push_back(MixText(moods.getItemText(i)) + "=" + std::to_string(moods.getItemId(i)));
    // The demo's four mixes and the silent one every blocking offers.
    EXPECT_EQ(names, (std::vector<std::string>{"Full=1", "Rhythm Section=2", "No Drums=3", "Pad Only=4", "Silence=5"}));
    EXPECT_EQ(moods.getSelectedId(), 1);
    EXPECT_EQ(page.GetCustomEntryId(), -1) << "no custom entry before a custom mix";
    ASSERT_EQ(table.getNumRows(), 3);
    for (int row = 0; row < 3; ++row)
    {
        EXPECT_EQ(MixText(table.GetCellText(row, SLayerMixTable::kColumnLayer)),
                  std::vector<std::string>({"Drums", "Bass", "Pad"})[static_cast<size_t>(row)]);
        EXPECT_EQ(MixText(table.GetCellText(row, SLayerMixTable::kColumnDB)), "0.0");
        ASSERT_NE(table.GetSlider(row), nullptr);
        EXPECT_DOUBLE_EQ(table.GetSlider(row)->getValue(), 1.0);
    }
    EXPECT_TRUE(page.GetTransitionSlider().isEnabled());
    EXPECT_NEAR(page.GetTransitionSlider().getMaximum(), firstMix.GetLength().GetSeconds(), 1e-6);
    EXPECT_NEAR(page.GetTransitionSlider().getValue(), firstMix.GetTransitionDuration().GetSeconds(), 1e-6);

    // A mood chosen in the list: the preset with its silent drums, one step; the table follows.
    moods.setSelectedId(3, juce::sendNotificationSync);
    EXPECT_EQ(firstMix.GetMixNumber(), 2);
    EXPECT_FALSE(firstMix.IsCustom());
    EXPECT_EQ(MixGains(firstMix.GetMix()), "0.0000 1.0000 1.0000");
    EXPECT_EQ(controller.GetUndoController().GetUndoCount(), ++steps);
    EXPECT_EQ(TopUndo(controller), "Undo Change Mix");
    EXPECT_EQ(MixText(table.GetCellText(0, SLayerMixTable::kColumnDB)), "-\xe2\x88\x9e") << "a silent layer";
    EXPECT_DOUBLE_EQ(table.GetSlider(0)->getValue(), 0.0);

    // The bass slider dragged: while held only the table's copy moves; let go near unity, the
    // point takes exactly unity as a custom mix in one step.
    juce::Slider& bass = *table.GetSlider(1);
    mouse.Down(bass, {juce::roundToInt(bass.getPositionOfValue(1.0)), bass.getHeight() / 2});
    mouse.Drag(bass, {juce::roundToInt(bass.getPositionOfValue(0.5)), bass.getHeight() / 2});
    const float held = table.GetMix().GetLayerValue(2);
    EXPECT_NEAR(held, 0.25, 0.03) << "the square-root scale: half way down is a quarter of the gain";
    EXPECT_FLOAT_EQ(held, static_cast<float>(bass.getValue() * bass.getValue()));
    EXPECT_EQ(MixText(table.GetCellText(1, SLayerMixTable::kColumnDB)),
              MixText(SVolumeConv::GetDBJuceStringFromActualScale(held, false)));
    EXPECT_EQ(firstMix.GetMix().GetLayerValue(2), 1.0f) << "the point waits for the release";
    EXPECT_EQ(controller.GetUndoController().GetUndoCount(), steps);
    mouse.Drag(bass, {juce::roundToInt(bass.getPositionOfValue(0.99)), bass.getHeight() / 2});
    mouse.Up(bass, {juce::roundToInt(bass.getPositionOfValue(0.99)), bass.getHeight() / 2});
    EXPECT_NE(bass.getValue(), 1.0) << "the slider stands near unity, not on it";
    EXPECT_GT(bass.getValue(), 0.98);
    EXPECT_LT(bass.getValue(), 1.02);
    EXPECT_TRUE(firstMix.IsCustom());
    EXPECT_EQ(firstMix.GetMix().GetLayerValue(2), 1.0f) << "snapped to unity exactly";
    EXPECT_EQ(MixGains(firstMix.GetMix()), "0.0000 1.0000 1.0000");
    EXPECT_EQ(MixText(table.GetCellText(1, SLayerMixTable::kColumnDB)), "0.0");
    EXPECT_EQ(controller.GetUndoController().GetUndoCount(), ++steps);

    // The pad pulled to the bottom and let go: silence, and the list gains the custom entry when the
    // host shows the point again.
    mouse.DragSlider(*table.GetSlider(2), -1.0);
    EXPECT_EQ(MixGains(firstMix.GetMix()), "0.0000 1.0000 0.0000");
    EXPECT_EQ(controller.GetUndoController().GetUndoCount(), ++steps);
    page.Populate(first, &controller);
    EXPECT_EQ(page.GetCustomEntryId(), 6);
    EXPECT_EQ(moods.getSelectedId(), 6);
    EXPECT_EQ(MixText(moods.getItemText(5)), MixText(firstMix.GetName().GetJuceString()));
    Save(Snapshot(page), "mix_element_page.png");

    // The last point uses a preset: no transition to give, but the custom entry is offered, and
    // choosing it applies the custom mix made with the sliders.
    page.Populate(second, &controller);
    EXPECT_EQ(moods.getSelectedId(), static_cast<int>(secondMix.GetMixNumber()) + 1);
    EXPECT_EQ(page.GetCustomEntryId(), 6);
    EXPECT_FALSE(page.GetTransitionSlider().isEnabled());
    EXPECT_FALSE(page.GetTransitionTime().isEnabled());
    EXPECT_FALSE(page.GetTransitionCaption().isEnabled());
    EXPECT_EQ(page.GetTransitionSlider().getValue(), 0.0);
    EXPECT_EQ(page.GetTransitionTime().GetTime().GetSeconds(), 0.0);
    moods.setSelectedId(6, juce::sendNotificationSync);
    EXPECT_TRUE(secondMix.IsCustom());
    EXPECT_EQ(MixGains(secondMix.GetMix()), "0.0000 1.0000 0.0000");
    EXPECT_EQ(controller.GetUndoController().GetUndoCount(), ++steps);
    Flush();

    // The transition of the first point: dragged, then typed beyond the time to the next point.
    page.Populate(first, &controller);
    juce::Slider& transition = page.GetTransitionSlider();
    ASSERT_TRUE(transition.isEnabled());
    mouse.DragSlider(transition, 5.0);
    EXPECT_NEAR(transition.getValue(), 5.0, 0.1);
    EXPECT_NEAR(page.GetTransitionTime().GetTime().GetSeconds(), transition.getValue(), 1e-9) << "the time follows";
    EXPECT_NEAR(firstMix.GetTransitionDuration().GetSeconds(), transition.getValue(), 1e-6);
    EXPECT_EQ(controller.GetUndoController().GetUndoCount(), ++steps);
    const double dragged = transition.getValue();
    STimeLabel& time = page.GetTransitionTime();
    mouse.Click(time, {5, time.getHeight() / 2});
    ASSERT_NE(time.getCurrentTextEditor(), nullptr) << "a single click edits";
    time.getCurrentTextEditor()->setText(
        STimeParser::GetString(STime(3.0), eTimeParserConvActualFrameRate, false, false).GetJuceString());
    time.hideEditor(false);
    EXPECT_NEAR(transition.getValue(), 3.0, 1e-6);
    EXPECT_NEAR(firstMix.GetTransitionDuration().GetSeconds(), 3.0, 1e-6);
    EXPECT_EQ(controller.GetUndoController().GetUndoCount(), ++steps);
    EXPECT_EQ(TopUndo(controller), "Undo Change Mix");

    // Undo takes the last step back (the tree then holds copies: the points are looked up afresh).
    ASSERT_TRUE(controller.UndoCommand());
    Flush();
    const auto freshPoint = [view](unsigned long n) -> std::shared_ptr<const SParamBase> {
        SSeqTrack::TrackList again;
        view->GetDocument().GetTracks(again, SSeqTrackBase::eUsageGroup, SSeqTrackBase::eTrackSearchAny);
        auto* track = again.size() == 1 ? dynamic_cast<SSeqTrack*>(again.front().get()) : nullptr;
        auto* owner = track != nullptr ? dynamic_cast<SElementGroup*>(track->GetElementAtTime(STime(5.0)).get()) : nullptr;
        SParamTrackBase* points = owner != nullptr ? owner->GetMixTrack() : nullptr;
        return points != nullptr && points->GetNumParams() > n ? points->GetParam(n) : nullptr;
    };
    const auto* undone = dynamic_cast<const SMixParam*>(freshPoint(0).get());
    ASSERT_NE(undone, nullptr);
    EXPECT_NEAR(undone->GetTransitionDuration().GetSeconds(), dragged, 1e-6) << "the dragged transition again";

    // A reset forgets the custom entry and its name; a custom point brings it back.
    page.ResetData();
    EXPECT_EQ(table.getNumRows(), 0) << "the table lets go of the point with the page";
    EXPECT_EQ(page.GetCustomEntryId(), -1);
    EXPECT_EQ(MixText(page.GetCustomEntryText()), "Custom");
    page.Populate(freshPoint(1), &controller);
    EXPECT_EQ(page.GetCustomEntryId(), 6);
    EXPECT_EQ(moods.getSelectedId(), 6);
    SMessageDialog::SetAnswerer([](SMessageDialog&) { return static_cast<int>(SMessageDialog::kAnswerNo); });
}

TEST_F(MixPagesTest, TheMixControlSetsTheCuratorsMixAtOnceAndNeverSilencesALayer)
{
    SMasterWindow& window = Start();
    SCueInfo cue;
    ASSERT_TRUE(ReadyCue(road::kNightDriveId, cue));
    SCuratorController& curator = window.GetSearchPanel()->GetCurator();

    // Nothing previewed: an empty control that reports no change.
    {
        SMixControl empty(&curator);
        EXPECT_EQ(empty.getWidth(), 0);
        EXPECT_EQ(empty.getHeight(), 0);
        EXPECT_EQ(empty.GetNumLayers(), 0);
        EXPECT_FALSE(empty.IsChanged());
    }

    ASSERT_TRUE(curator.SetCueInfo(cue, STime(20.0)));
    Flush();
    SMixParam* point = curator.GetMixParam();
    ASSERT_NE(point, nullptr);
    SMixControl control(&curator);
    EXPECT_EQ(control.getWidth(), 300);
    EXPECT_EQ(control.getHeight(), 5 * 20 + 20) << "at least five rows high";
    ASSERT_EQ(control.GetNumLayers(), 3);
    const MixOnDisplay shown(control, control.getWidth(), control.getHeight());
    PeerMouse mouse(control);
    std::vector<std::string> labels;
    for (int layer = 1; layer <= 3; ++layer)
    {
        labels.push_back(MixText(control.GetLabel(layer)->getText()));
        EXPECT_DOUBLE_EQ(control.GetSlider(layer)->getValue(), 100.0);
    }
    EXPECT_EQ(labels, (std::vector<std::string>{"Drums", "Bass", "Pad"}));

    // Each slider to its ends: 141 is a gain of 1.9881; 1 is 0.0001 (-80 dB), never silence.
    // The preview takes every change at once.
    struct Case
    {
        int layer;
        double target;
        float gain;
    };
    const Case cases[] = {{1, 1000.0, 1.9881f}, {2, -1000.0, 0.0001f}, {3, -1000.0, 0.0001f}, {3, 1000.0, 1.9881f}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.layer);
        mouse.DragSlider(*control.GetSlider(c.layer), c.target);
        EXPECT_DOUBLE_EQ(control.GetSlider(c.layer)->getValue(), c.target > 0 ? 141.0 : 1.0);
        EXPECT_FLOAT_EQ(control.GetMix().GetLayerValue(static_cast<unsigned long>(c.layer)), c.gain);
        ASSERT_EQ(curator.GetMixParam(), point);
        EXPECT_TRUE(point->IsCustom());
        EXPECT_FLOAT_EQ(point->GetMix().GetLayerValue(static_cast<unsigned long>(c.layer)), c.gain);
        EXPECT_GT(point->GetMix().GetLayerValue(static_cast<unsigned long>(c.layer)), 0.0f);
    }
    EXPECT_TRUE(control.IsChanged());
    EXPECT_EQ(MixGains(point->GetMix()), "1.9881 0.0001 1.9881");
    // Near unity is unity.
    mouse.DragSlider(*control.GetSlider(2), 99.0);
    EXPECT_NE(control.GetSlider(2)->getValue(), 100.0);
    EXPECT_EQ(point->GetMix().GetLayerValue(2), 1.0f);
    Save(Snapshot(control), "mix_control.png");

    // A point without a source file: its layers by their numbers from 0 here, from 1 in the table.
    SMixParam loose;
    SLayerMix three;
    three.SetLayerCount(3);
    three.SetAll(0.5f);
    loose.SetLayerInfo(three, 0, true);
    ASSERT_EQ(loose.GetSourceFile(), nullptr);
    SMixControl generic(nullptr, &loose);
    ASSERT_EQ(generic.GetNumLayers(), 3);
    SLayerMixTable table(nullptr);
    table.Update(&loose);
    ASSERT_EQ(table.getNumRows(), 3);
    for (int i = 1; i <= 3; ++i)
    {
        EXPECT_EQ(MixText(generic.GetLabel(i)->getText()), std::to_string(i - 1));
        EXPECT_EQ(MixText(table.GetCellText(i - 1, SLayerMixTable::kColumnLayer)), "Layer " + std::to_string(i));
        EXPECT_NEAR(generic.GetSlider(i)->getValue(), 100.0 * std::sqrt(0.5), 1e-4);
    }
    table.Update(nullptr);
    EXPECT_EQ(table.getNumRows(), 0) << "no point, no rows";
}
} // namespace

// Both pages that name the selected timeline cue: "Timeline Cue:" and the name read apart, at
// the narrowest and a wide page.
TEST(TimelineCueCaption, TheCaptionAndTheCuesNameAreKeptApartByAtLeastASpace)
{
    SSelectionInfoSmartBlockDlg cuePage;
    SSelectionInfoMixElementDlg mixPage;
    struct Page
    {
        const char* what;
        juce::Component& page;
        juce::Label& caption;
        juce::Label& name;
    } pages[] = {{"the cue page", cuePage, cuePage.GetCaption(), cuePage.GetCueName()},
                 {"the mix page", mixPage, mixPage.GetCaption(), mixPage.GetNameLabel()}};
    for (const Page& p : pages)
        for (const int width : {250, 400})
        {
            SCOPED_TRACE(std::string(p.what) + " " + std::to_string(width));
            p.name.setText("City Lights", juce::dontSendNotification);
            p.page.setSize(width, 260);
            EXPECT_EQ(p.caption.getText(), "Timeline Cue:");
            const juce::Font captionFont = p.caption.getLookAndFeel().getLabelFont(p.caption);
            const float captionEnd = static_cast<float>(p.caption.getX() + p.caption.getBorderSize().getLeft()) +
                                     captionFont.getStringWidthFloat(p.caption.getText());
            EXPECT_LE(captionEnd, static_cast<float>(p.caption.getRight() - p.caption.getBorderSize().getRight()))
                << "the caption fits its label";
            const float nameStart = static_cast<float>(p.name.getX() + p.name.getBorderSize().getLeft());
            EXPECT_GE(nameStart - captionEnd, captionFont.getStringWidthFloat(" "));
            EXPECT_GT(p.name.getWidth(), 100) << "room for the name";
        }
}

TEST_F(MixPagesTest, TheLayerTablesTextStandsOutOfItsRowsAtLeastFourAndAHalfToOne)
{
    SMasterWindow& window = Start();
    SCueInfo cue;
    ASSERT_TRUE(ReadyCue(road::kNightDriveId, cue));
    SJuceTimelineView* view = window.AddDocumentView(nullptr);
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(view->InsertCue(&cue, SRangeTime(0.0, 20.0)));
    Flush();
    SSeqTrack::TrackList groups;
    view->GetDocument().GetTracks(groups, SSeqTrackBase::eUsageGroup, SSeqTrackBase::eTrackSearchAny);
    ASSERT_EQ(groups.size(), 1U);
    auto* group = dynamic_cast<SSeqTrack*>(groups.front().get());
    ASSERT_NE(group, nullptr);
    auto* element = dynamic_cast<SElementGroup*>(group->GetElementAtTime(STime(5.0)).get());
    ASSERT_NE(element, nullptr);
    ASSERT_NE(element->GetMixTrack(), nullptr);
    ASSERT_GE(element->GetMixTrack()->GetNumParams(), 1UL);

    // The mix page as the inspector shows it, over the cue's first mix point, its middle row selected.
    SSelectionInfoMixElementDlg page;
    const MixOnDisplay shown(page, 360, 260);
    page.Populate(element->GetMixTrack()->GetParam(0UL), view->GetProjectController());
    SLayerMixTable& table = page.GetTable();
    ASSERT_EQ(table.getNumRows(), 3);
    table.selectRow(1);
    Flush();
    const juce::Image picture = Snapshot(page);
    Save(picture, "mix_layer_table_contrast.png");

    struct Cell
    {
        int row;
        int column;
        const char* what;
    };
    const Cell cells[] = {{0, SLayerMixTable::kColumnLayer, "a row's layer name"},
                          {0, SLayerMixTable::kColumnDB, "a row's decibels"},
                          {2, SLayerMixTable::kColumnLayer, "another row's layer name"},
                          {1, SLayerMixTable::kColumnLayer, "the selected row's layer name"},
                          {1, SLayerMixTable::kColumnDB, "the selected row's decibels"}};
    for (const Cell& cell : cells)
    {
        const juce::Rectangle<int> area =
            page.getLocalArea(&table, table.getCellPosition(cell.column, cell.row, true)).reduced(1);
        const text_contrast::TextInk ink = text_contrast::ReadTextInk(picture, area);
        EXPECT_GT(ink.pixels, 10) << cell.what << ": text is drawn";
        EXPECT_EQ(ink.background, cell.row == 1 ? kTableSelectedColor : kComboBoxBackground) << cell.what;
        EXPECT_GE(text_contrast::Contrast(ink.text, ink.background), 4.5)
            << cell.what << ": " << ink.text.toDisplayString(false) << " on " << ink.background.toDisplayString(false);
    }
}
