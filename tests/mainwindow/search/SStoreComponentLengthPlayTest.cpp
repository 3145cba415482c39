// A length typed into the search panel's length field while the preview plays, key by key
// through the main window's peer as a user types it: the field shows the length the Curator
// took (brought into 1 s to 4 hours), and the preview plays again at it as soon as the change
// is made, without waiting for any clock of the panel's. In the Curator's own project and on
// the front document's preview track.

#include "mainwindow/search/SearchPreviewFixture.h"

#include "app/controllers/SQVRProjectController.h"
#include "app/controllers/SSoundController.h"
#include "curator/controller/SQVRCuratorController.h"
#include "foundation/time/STimeParser.h"
#include "media/bridge/SJuceSoundEngine.h"
#include "sequence/tracks/SSeqTrackEdit.h"
#include "timeline/document/SJuceTimelineView.h"

namespace
{
/** The field's text for a length, as the field writes it. */
juce::String LengthPlayFieldText(double seconds)
{
    return STimeParser::GetString(STime(seconds), eTimeParserConvActualFrameRate, true, false).GetJuceString();
}

/** The assembled element of the document's preview track; null without one. */
const SElementBase* LengthPlayPreviewElement(SJuceTimelineView& document)
{
    const SProjectData* data = document.GetProjectController()->GetProjectData();
    const auto* edit = dynamic_cast<const SSeqTrackEdit*>(data->GetPreviewTrack().get());
    if (edit == nullptr || edit->GetElementList().empty())
        return nullptr;
    return edit->GetElementList().front().get();
}

/** What plays the preview: the Curator's own project, or the front document with the preview on its track. */
struct PreviewPlayer
{
    const char* what;
    bool withTimeline;
};
} // namespace

class SearchLengthPlayTest : public SearchPreviewTest, public ::testing::WithParamInterface<PreviewPlayer>
{
protected:
    /**
        Clicks into the length field, selects what it shows and types the text and Return, each
        key through the window's peer; then lets the message loop hand the field's Return to its
        listener and nothing after it.
    */
    void TypeThroughPeer(SStoreComponent& panel, const juce::String& text)
    {
        STimeEdit& field = panel.GetPreview().GetLengthField();
        PeerMouse(*m_pWindow).Click(field, field.getLocalBounds().getCentre());
        ASSERT_TRUE(field.hasKeyboardFocus(true)) << "the click gives the field the keys";
        juce::ComponentPeer& peer = *m_pWindow->getPeer();
        peer.handleKeyPress(juce::KeyPress('a', juce::ModifierKeys::commandModifier, 0));
        for (const juce::juce_wchar c : text)
            peer.handleKeyPress(juce::KeyPress(static_cast<int>(c), juce::ModifierKeys(), c));
        peer.handleKeyPress(juce::KeyPress(juce::KeyPress::returnKey));
        // The field tells of Return by a message of its own; the one posted after it runs when it has.
        Drain();
    }
};

TEST_P(SearchLengthPlayTest, ALengthTypedWhileThePreviewPlaysIsShownAndPlaysAtOnce)
{
    SStoreComponent& panel = StartPreviewing();
    auto& curator = dynamic_cast<SQVRCuratorController&>(panel.GetCurator());
    SJuceTimelineView& document = *m_pWindow->GetDocument(0);
    if (GetParam().withTimeline)
    {
        panel.GetPreview().OnOptionsMenuResult(SCuePreviewControls::kOptionPreviewWithTimeline);
        Flush();
        ASSERT_TRUE(curator.GetPreviewWithTimeline());
        ASSERT_NE(LengthPlayPreviewElement(document), nullptr) << "the cue on the document's preview track";
    }
    SSoundController* transport = GetParam().withTimeline ? document.GetProjectController()->GetSoundController()
                                                          : curator.GetProjectController()->GetSoundController();
    ASSERT_NE(transport, nullptr);
    // The length of what plays: the element the transport plays.
    const auto playingLength = [&] {
        if (!GetParam().withTimeline)
            return Seconds(curator.GetLength());
        const SElementBase* element = LengthPlayPreviewElement(document);
        return element != nullptr ? Seconds(element->GetLength()) : -1.0;
    };
    const auto playedFromElementStart = [&] {
        const SElementBase* element = GetParam().withTimeline ? LengthPlayPreviewElement(document) : nullptr;
        return Seconds(transport->GetTime()) - (element != nullptr ? Seconds(element->GetStart()) : 0.0);
    };

    panel.OnPlayPressed(true);
    ASSERT_TRUE(PumpUntil([&] { return transport->IsPlaying(); })) << "the preview plays";

    const struct
    {
        const char* typed;
        double shown; // what the field and the Curator keep
    } cases[] = {
        {"0:00:45:00", 45.0},
        {"0:00:00:10", 1.0},     // a third of a second: at least 1 s
        {"0:00:38:00", 38.0},
        {"4:00:00:10", 14400.0}, // above the longest element
        {"0:00:52:00", 52.0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.typed);
        ASSERT_TRUE(transport->IsPlaying());
        TypeThroughPeer(panel, c.typed);
        EXPECT_EQ(panel.GetPreview().GetLengthField().getText(), LengthPlayFieldText(c.shown)) << "what the field shows";
        EXPECT_DOUBLE_EQ(Seconds(panel.GetLength()), c.shown);
        // Played again as soon as the change was made, from the start of the element it now is.
        EXPECT_TRUE(transport->IsPlaying()) << "the preview plays again";
        EXPECT_TRUE(curator.IsPlaying());
        EXPECT_LT(playedFromElementStart(), 1.0) << "from the start";
        if (c.shown >= 10.0) // the shortest assembly of the cue is longer than a second
        {
            EXPECT_NEAR(playingLength(), c.shown, 1e-3) << "what plays has the length shown";
        }
        else
        {
            EXPECT_GT(playingLength(), 0.0);
        }
    }
    if (!GetParam().withTimeline)
    {
        SJuceSoundEngine* engine = panel.GetSoundEngine();
        ASSERT_NE(engine, nullptr);
        EXPECT_TRUE(PumpUntil([&] { return std::abs(Seconds(engine->GetLength()) - 52.0) < 1e-3; }))
            << "the engine plays to the end of the last length";
    }
    EXPECT_FALSE(document.IsModified()) << "previewing is no edit of the document";
    panel.StopPlaying(false);
    Flush();
    EXPECT_FALSE(transport->IsPlaying());
}

INSTANTIATE_TEST_SUITE_P(Players, SearchLengthPlayTest,
                         ::testing::Values(PreviewPlayer{"TheCuratorsProject", false},
                                           PreviewPlayer{"TheFrontDocument", true}),
                         [](const ::testing::TestParamInfo<PreviewPlayer>& info) { return std::string(info.param.what); });
