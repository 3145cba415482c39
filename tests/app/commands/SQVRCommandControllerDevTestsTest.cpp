// The developer tests of a timeline document's command set: test 1 logs the layer volume mix
// at the playhead of the selected element's track; the other numbers do nothing.
#include "app/commands/CommandFixture.h"

#include <vector>

#include "app/controllers/SDocumentData.h"
#include "assembly/blocking/SLayerMix.h"
#include "foundation/log/SLog.h"
#include "sequence/automation/SParam.h"
#include "sequence/automation/SParamTrack.h"

namespace
{
class LogRecorder : public SLogListener
{
public:
    void OnLogMessage(const SLogMessage& message) override { texts.push_back(Utf8(message.GetMessage())); }
    std::vector<std::string> texts;
};

std::vector<std::string> Drain(LogRecorder& recorder)
{
    while (SLog::Get()->GetPendingCount() > 0)
        SLog::Get()->DoPeriodicAction();
    std::vector<std::string> texts;
    texts.swap(recorder.texts);
    return texts;
}

class CommandDevTest : public CommandTest
{
};
} // namespace

TEST_F(CommandDevTest, TestOneLogsTheSelectedElementsLayerMixAtThePlayhead)
{
    SDocumentData project;
    SQVRProjectController controller(&project);
    controller.Initialize();
    auto* command = dynamic_cast<SQVRCommandController*>(controller.GetCommandController());
    ASSERT_NE(command, nullptr);
    command->DeleteAllAudioTracks();
    SSeqTrack* plain = Named(project, u"Plain");
    const auto plainClip = Place(*plain, 1.0);
    const auto group = AddGroup(project);
    auto cue = std::make_shared<Piece>(0.0, 6.0, 0.0, 0.0, -1.0f);
    cue->SetSourceFile(&m_Cue);
    group->AddElement(cue, 0.0);
    // Drums at half, bass at a quarter, keys left at full.
    const float gains[] = {0.5f, 0.25f};
    unsigned long layer = 0;
    for (const auto& child : group->GetChildTrackList())
    {
        auto* track = dynamic_cast<SSeqTrack*>(child.get());
        if (track == nullptr || !track->IsLayerTrack() || layer >= 2)
            continue;
        static_cast<SParam&>(*track->GetVolumeTrack()->GetParam(0UL)).SetValue(gains[layer++]);
    }
    ASSERT_EQ(layer, 2u);
    ASSERT_TRUE(command->PlayheadLocateAbsolute(STime(3.0), true, false));
    SLog::Get();
    LogRecorder recorder;
    Drain(recorder);

    struct Case
    {
        const char* what;
        std::shared_ptr<Piece> selected;
        long count;
        std::string line;
    };
    const Case cases[] = {
        {"nothing selected", nullptr, 0, "Layer mix \"\", 0 layers:"},
        {"an element of a plain track", plainClip, 0, "Layer mix \"\", 0 layers:"},
        {"the layered cue", cue, 3, "Layer mix \"\", 3 layers: 0.50 0.25 1.00"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        command->SelectAllElements(false);
        if (c.selected)
            c.selected->SetSelected(true);
        Flush();   // the project's selection summary follows the change messages
        const std::optional<SLayerMix> mix = command->DoCommandTest(1);
        ASSERT_TRUE(mix.has_value());
        EXPECT_EQ(mix->GetLayerCount(), c.count);
        EXPECT_EQ(Drain(recorder), std::vector<std::string>{c.line});
    }

    // Every other number leaves the log and the model alone.
    cue->SetSelected(true);
    Flush();
    for (long number : {0L, 2L, 3L, 4L, 5L, -1L})
    {
        SCOPED_TRACE(number);
        EXPECT_FALSE(command->DoCommandTest(number).has_value());
        EXPECT_TRUE(Drain(recorder).empty());
    }
    EXPECT_TRUE(cue->IsSelected());
    project.GetRootTrack()->ClearChildTracks();
}

TEST(LayerMixDescription, NamesTheMixAndItsLayersGains)
{
    SLayerMix mix;
    EXPECT_EQ(Utf8(mix.Describe()), "Layer mix \"\", 0 layers:");
    mix.SetName(SString(u"Full"));
    mix.SetLayerCount(1);
    mix.SetLayerValue(1, 0.3f);
    EXPECT_EQ(Utf8(mix.Describe()), "Layer mix \"Full\", 1 layer: 0.30");
    // A count read from a file beyond the eleven gains shows the gains there are.
    mix.SetLayerCount(40);
    EXPECT_EQ(Utf8(mix.Describe()), "Layer mix \"Full\", 40 layers: 0.30 1.00 1.00 1.00 1.00 1.00 1.00 1.00 1.00 1.00");
}
