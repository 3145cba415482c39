// The recommended length of a new element: up to the next "Music Out" marker, else to the
// next snap point (a global one at least half a second away, or the selected track's own),
// else the default; and the Curator hears the start and that length.
#include "app/commands/CommandFixture.h"

#include <vector>

#include "app/controllers/SDocumentData.h"
#include "foundation/messaging/SMessageListener.h"
#include "sequence/markers/SElementMarker.h"

namespace
{
using LengthTest = CommandTest;

// Keeps what the Curator broadcast says. No call registers it, so it must exist before the
// broadcast it is meant to record; what was sent earlier is not in heard.
class CuratorEar : public SMessageListener
{
public:
    bool OnCuratorStartAndLength(const STime* start, const STime* length) override
    {
        heard.push_back({start->GetSeconds(), length->GetSeconds()});
        return true;
    }
    std::vector<std::pair<double, double>> heard;
};

TEST_F(LengthTest, TheRecommendedLengthRunsToTheMusicOutMarkerThenASnapPoint)
{
    struct Row
    {
        const char* name;
        std::vector<std::pair<double, SElementMarker::eMarkerType>> markers;
        std::vector<double> global; ///< global snap points
        std::vector<double> own;    ///< the selected track's points
        double at;
        double length;
    };
    const std::vector<Row> rows = {
        {"nothing: the default", {}, {}, {}, 5.0, 30.0},
        {"a Music Out marker 12 s on, even with a nearer snap point",
         {{17.0, SElementMarker::eMarkerMusicOut}}, {8.0}, {9.0}, 5.0, 12.0},
        {"a Music Out marker at the time is skipped for the next",
         {{5.0, SElementMarker::eMarkerMusicOut}, {25.0, SElementMarker::eMarkerMusicOut}}, {}, {}, 5.0, 20.0},
        {"a Music In marker does not count", {{9.0, SElementMarker::eMarkerMusicIn}}, {}, {}, 5.0, 30.0},
        {"a global point nearer than half a second is passed over", {}, {5.3, 7.0}, {}, 5.0, 2.0},
        {"the track's own point when it is not later than the global one", {}, {9.0}, {5.2}, 5.0, 0.2},
        {"the global point when the track's lies later", {}, {9.0}, {12.0}, 5.0, 4.0},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        SDocumentData project;
        SQVRProjectController controller(&project);
        controller.Initialize();
        auto* command = dynamic_cast<SQVRCommandController*>(controller.GetCommandController());
        ASSERT_NE(command, nullptr);
        // The rows that expect 30 get it from this user preference, which is not part of the
        // project, so it must be set before the length is asked for.
        SUserPrefs::Get()->SetQFDefaultLength(30.0);
        SSeqTrackEdit* markers = project.GetMasterMarkerTrack();
        ASSERT_NE(markers, nullptr);
        for (const auto& [time, type] : row.markers)
        {
            auto marker = std::make_shared<SElementMarker>();
            marker->SetMarkerType(type);
            markers->AddElement(marker, time);
        }
        SSnapMgr& snaps = controller.GetSnapMgr();
        snaps.Register(kSnapGlobal, 0);
        for (double t : row.global)
            snaps.Add(0, SSnapItem{0, 0, STime(t)});
        command->DeleteAllAudioTracks();
        SSeqTrack* track = Named(project, u"A");
        track->SetSelected(true);
        // The key is the address of the track's SSeqTrackBase part. The static_cast comes first
        // because a base part may lie at another address than the whole object, and points filed
        // under a different key would not be found.
        const auto owner = reinterpret_cast<unsigned long>(static_cast<SSeqTrackBase*>(track));
        snaps.Register(kSnapGeneral, owner);
        for (double t : row.own)
            snaps.Add(owner, SSnapItem{0, 0, STime(t)});
        Flush();
        EXPECT_NEAR(command->GetRecommendedElementLength(STime(row.at)).GetSeconds(), row.length, 1e-5);
    }
}

TEST_F(LengthTest, TheCuratorHearsThePlayheadForNoTime)
{
    SDocumentData project;
    SQVRProjectController controller(&project);
    controller.Initialize();
    auto* command = dynamic_cast<SQVRCommandController*>(controller.GetCommandController());
    SUserPrefs::Get()->SetQFDefaultLength(30.0);
    ASSERT_TRUE(command->PlayheadLocateAbsolute(STime(4.0), true, false));
    // The playhead is moved before the ear exists, so the count of two below covers just the two
    // broadcasts.
    CuratorEar ear;
    // A negative start stands for no time: the playhead's 4 s is sent in its place, while 2 s goes
    // out as given. This test adds no marker or snap point, so the length is the default of 30.
    command->BroadcastCuratorStartAndLength(STime(-1.0));
    command->BroadcastCuratorStartAndLength(STime(2.0));
    ASSERT_EQ(ear.heard.size(), 2U);
    EXPECT_NEAR(ear.heard[0].first, 4.0, 1e-5);
    EXPECT_NEAR(ear.heard[0].second, 30.0, 1e-5);
    EXPECT_NEAR(ear.heard[1].first, 2.0, 1e-5);
}
} // namespace
