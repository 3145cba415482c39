// The small edits of one element, particle or point in a timeline document: each leaves the
// steps it should under its name and undoes to the same file. The audition that follows an
// edit plays from 2 s before the place and, from a stopped transport, stops 2 s after it:
// checked on the Virtual device.
#include "app/commands/CommandFixture.h"

#include <atomic>
#include <functional>
#include <string>
#include <vector>

#include "app/controllers/SDocumentData.h"
#include "engine/device/CAudioDeviceCallback.h"
#include "engine/device/CDeviceManager.h"
#include "engine/device/CVirtualAudioIODevice.h"
#include "engine/mixer/CMixer.h"
#include "media/bridge/SJuceSoundEngine.h"
#include "sequence/automation/SParamTrack.h"
#include "sequence/cues/SSeqElementFile.h"
#include "sequence/cues/SSeqElementSmart.h"
#include "sequence/mix/SMixParam.h"
#include "engine/MixerGate.h"

namespace
{
// The using-declarations make AddTrack and Flush public members of this class, because Audition
// below is a plain struct outside the fixture's hierarchy and calls both through the class name.
class SettingsTest : public CommandTest
{
public:
    using CommandTest::AddTrack;
    using CommandTest::Flush;
};

/** A clip whose particles answer: a drag or click of one changes the element. */
class Particled : public Piece
{
public:
    Particled() : Piece(0.0, 1.0, 0.0, 0.0, -1.0f) {}
    SElementPtr MakeCopy() const override
    {
        // The copy has to be a Particled again. A plain Piece holding the same data would lose the
        // two overrides below, and particle edits of the copy would no longer change its name.
        auto copy = std::make_shared<Particled>();
        copy->Copy(*this);
        return copy;
    }
    // Setting the name gives the edit a visible change in the element's own data, so there is
    // something for an undo step to hold. SetName's answer is passed on as the particle's answer.
    bool SlideParticle(const SParticle&, const STime&, const SBitFlags&) override { return SetName(SString(u"slid")); }
    bool ClickParticle(const SParticle&, const SBitFlags&) override { return SetName(SString(u"clicked")); }
};

/** Track A: a clip at 0 s, a file clip at 3 s, an assembled cue at 6 s; track B: a clip at 0 s. */
struct QVRCommandControllerSettingsScene
{
    explicit QVRCommandControllerSettingsScene(SettingsTest& test) : controller(&project)
    {
        // The setup has to leave the undo stack empty: the rows below compare the whole undo count
        // with the steps of their one edit, so a step left here would make each of them fail.
        controller.Initialize();
        command = dynamic_cast<SQVRCommandController*>(controller.GetCommandController());
        command->DeleteAllAudioTracks();
        a = CommandTest::Named(project, u"A");
        b = CommandTest::Named(project, u"B");
        clip = test.Place(*a, 0.0);
        file = SSeqElementFile::Make(1.0, &test.m_File);
        a->AddElement(file, 3.0);
        smart = SSeqElementSmart::Make(2.0, nullptr, false);
        a->AddElement(smart, 6.0);
        other = test.Place(*b, 0.0);
    }
    // The order of these two members matters. The controller is built with the address of the
    // project, so the project must be constructed before it and destroyed after it.
    SDocumentData project;
    SQVRProjectController controller;
    SQVRCommandController* command = nullptr;
    // The tracks are plain pointers that hold no ownership, so they are good only while the tracks
    // exist. The elements further down are shared, so a test can still read one after a command
    // has taken it off its track.
    SSeqTrack* a = nullptr;
    SSeqTrack* b = nullptr;
    std::shared_ptr<Piece> clip;
    std::shared_ptr<SSeqElementFile> file;
    std::shared_ptr<SSeqElementSmart> smart;
    std::shared_ptr<Piece> other;
};

TEST_F(SettingsTest, EachEditLeavesItsStepUnderItsName)
{
    struct Row
    {
        const char* name;
        std::function<void(QVRCommandControllerSettingsScene&)> edit;
        long steps;
        // Compared only when steps is not 0, so rows without a step leave it empty. The check that
        // follows may be null; it runs after the edit and before the undo, and so sees the edited
        // state.
        const char* undoText;
        std::function<void(QVRCommandControllerSettingsScene&)> check;
    };
    using C = SCommandController;
    // The loop below sets the ending flag on the clip and selects both plain clips before each
    // edit, and the expected values build on that. The mask 0x70 covers the beginning, ending and
    // loopable flags, so turning the beginning on must give beginning plus ending. The clip runs
    // from 0 s to 1 s, so extending its end by 0.5 s gives 1.5 s. Sliding the selection by 1 s
    // moves the clip on track B too, while sliding only track A's selection leaves that one at 0
    // s.
    const std::vector<Row> rows = {
        {"the beginning flag on", [](QVRCommandControllerSettingsScene& s) { s.command->SetBeginningOnElement(s.clip.get(), true); }, 1,
         "Undo UNDO_BLOCK_SETTINGS",
         [](QVRCommandControllerSettingsScene& s) { EXPECT_EQ(s.clip->GetElementFlags() & 0x70UL, C::kBeginningFlag | C::kEndingFlag); }},
        {"the beginning flag off where it is off",
         [](QVRCommandControllerSettingsScene& s) { s.command->SetBeginningOnElement(s.clip.get(), false); }, 0, "", nullptr},
        {"looping brings the beginning and drops the ending",
         [](QVRCommandControllerSettingsScene& s) { s.command->SetLoopableOnElement(s.clip.get(), true); },
         1, "Undo UNDO_BLOCK_SETTINGS",
         [](QVRCommandControllerSettingsScene& s) { EXPECT_EQ(s.clip->GetElementFlags() & 0x70UL, C::kBeginningFlag | C::kLoopableFlag); }},
        {"the ending flag on where it is on", [](QVRCommandControllerSettingsScene& s) { s.command->SetEndingOnElement(s.clip.get(), true); }, 0,
         "", nullptr},
        {"the ending flag off", [](QVRCommandControllerSettingsScene& s) { s.command->SetEndingOnElement(s.clip.get(), false); }, 1,
         "Undo UNDO_BLOCK_SETTINGS", [](QVRCommandControllerSettingsScene& s) { EXPECT_EQ(s.clip->GetElementFlags() & 0x70UL, 0UL); }},
        {"extending the end", [](QVRCommandControllerSettingsScene& s) { s.command->ElementExtendRight(s.clip, STime(0.5)); }, 1,
         "Undo UNDO_BLOCK_EXTEND", [](QVRCommandControllerSettingsScene& s) { EXPECT_NEAR(s.clip->GetEnd().GetSeconds(), 1.5, 1e-5); }},
        {"extending the start by nothing", [](QVRCommandControllerSettingsScene& s) { s.command->ElementExtendLeft(s.clip, STime(0.0)); }, 0, "",
         nullptr},
        {"sliding the selection", [](QVRCommandControllerSettingsScene& s) { s.command->SlideSelectedElements(STime(1.0)); },
         1, "Undo UNDO_BLOCK_MOVE", [](QVRCommandControllerSettingsScene& s) { EXPECT_NEAR(s.other->GetStart().GetSeconds(), 1.0, 1e-5); }},
        {"sliding by less than the tolerance", [](QVRCommandControllerSettingsScene& s) { s.command->SlideSelectedElements(STime(5e-6)); },
         0, "", nullptr},
        {"sliding one track's selection", [](QVRCommandControllerSettingsScene& s) { s.command->SlideElements(s.a, STime(0.5)); },
         1, "Undo UNDO_BLOCK_MOVE", [](QVRCommandControllerSettingsScene& s) { EXPECT_NEAR(s.other->GetStart().GetSeconds(), 0.0, 1e-5); }},
        {"a section request is a step whatever the cue made of it",
         [](QVRCommandControllerSettingsScene& s) { s.command->SetSectionOnElement(*s.smart, SString(u"Verse")); }, 1, "Undo UNDO_SECTION_CHANGE",
         nullptr},
        {"a clip start", [](QVRCommandControllerSettingsScene& s) { s.command->SetClipStartOnFileBlock(s.file.get(), STime(0.25)); }, 1,
         "Undo UNDO_CLIP_TIME", [](QVRCommandControllerSettingsScene& s) { EXPECT_NEAR(s.file->GetClipStart().GetSeconds(), 0.25, 1e-5); }},
        {"a clip end where it is", [](QVRCommandControllerSettingsScene& s) { s.command->SetClipEndOnFileBlock(s.file.get(), STime(0.0)); }, 0,
         "", nullptr},
        {"a crossfade point is a step even unchanged",
         [](QVRCommandControllerSettingsScene& s) { s.command->SetCrossfadePoint(s.file.get(), s.file->GetCrossfadeTime()); }, 1,
         "Undo UNDO_CROSSFADE", nullptr},
        {"a crossfade length", [](QVRCommandControllerSettingsScene& s) { s.command->SetCrossfadeLength(s.file.get(), STime(0.5)); }, 1,
         "Undo UNDO_CROSSFADE", nullptr},
        {"a left fade", [](QVRCommandControllerSettingsScene& s) { s.command->SetLeftFade(s.clip.get(), STime(0.3)); }, 1, "Undo UNDO_FADE",
         [](QVRCommandControllerSettingsScene& s) { EXPECT_NEAR(s.clip->GetLeftFadeLength().GetSeconds(), 0.3, 1e-5); }},
        {"a right fade as it is", [](QVRCommandControllerSettingsScene& s) { s.command->SetRightFade(s.clip.get(), STime(0.0)); }, 0, "", nullptr},
        {"a whole-element mix off a group track",
         [](QVRCommandControllerSettingsScene& s) { EXPECT_FALSE(s.command->SetEntireElementMix(*s.clip, 1, false)); }, 0, "", nullptr},
        {"mix edits of no point",
         [](QVRCommandControllerSettingsScene& s) {
             // The calls without an expectation are judged by the loop: no step and an unchanged
             // project text. Only SetMixLayer has its answer checked here.
             s.command->SetMixStartPosition(nullptr, STime(1.0));
             s.command->SetMixLength(nullptr, STime(1.0));
             s.command->SetMixTransitionDuration(nullptr, STime(1.0));
             EXPECT_FALSE(s.command->SetMixLayer(nullptr, 1, SLayerMix(), false));
         },
         0, "", nullptr},
        {"a mix point off its track",
         [](QVRCommandControllerSettingsScene& s) {
             // This point is not null but was never added to a parameter track, so the commands
             // have a valid object and still no place in the document to edit.
             const auto point = std::make_shared<SMixParam>(STime(0.5));
             s.command->SetMixStartPosition(point, STime(1.0));
             s.command->SetMixLength(point, STime(1.0));
             EXPECT_FALSE(s.command->SetMixLayer(point, 1, SLayerMix(), true));
         },
         0, "", nullptr},
        {"a particle that changes nothing", [](QVRCommandControllerSettingsScene& s) { s.command->ClickParticle(s.clip, SParticle(), SBitFlags()); },
         0, "", nullptr},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        // Each row gets a new scene, so flags, selection and undo steps cannot carry over from one
        // row to the next.
        QVRCommandControllerSettingsScene scene(*this);
        // Given: the first clip ends its file, and the two plain clips are selected.
        scene.clip->SetFlag(SCommandController::kEndingFlag, true);
        scene.clip->SetSelected(true);
        scene.other->SetSelected(true);
        // Flushing before each snapshot lets work left pending by the setup or by the edit settle
        // first. Otherwise a late change could show up as a difference that the edit did not make.
        Flush();
        const std::string before = Xml(scene.project);
        row.edit(scene);
        Flush();
        const std::string after = Xml(scene.project);
        EXPECT_EQ(scene.controller.GetUndoController().GetUndoCount(), row.steps);
        if (row.check)
            row.check(scene);
        // Without a step there is nothing to undo, so the row ends here. Comparing the texts
        // matters as much as the count: an edit that changed the file without leaving a step could
        // not be undone.
        if (row.steps == 0)
        {
            EXPECT_EQ(after, before);
            continue;
        }
        SString text;
        scene.controller.GetUndoController().CanUndo(&text);
        EXPECT_EQ(Utf8(text), row.undoText);
        // One undo is enough because the rows that leave a step leave exactly one. A row with two
        // steps would need a loop, or the text would not get back to the state before the edit. A
        // failed ASSERT also leaves the whole test, so the rows after it do not run.
        ASSERT_TRUE(scene.controller.UndoCommand());
        EXPECT_EQ(Xml(scene.project), before) << "the undo gives back the file";
        ASSERT_TRUE(scene.controller.RedoCommand());
        EXPECT_EQ(Xml(scene.project), after);
    }
}

TEST_F(SettingsTest, SelectingAPointClearsTheOtherPointsOfItsKindOnly)
{
    QVRCommandControllerSettingsScene scene(*this);
    SParamTrack* volumeA = scene.a->GetVolumeTrack();
    SParamTrack* volumeB = scene.b->GetVolumeTrack();
    volumeA->AddParam(STime(0.5), 0.5f, true);
    volumeB->AddParam(STime(0.5), 0.5f, true);
    const SParamPtr first = volumeA->GetParam(STime(0.5), SParamTrackBase::eParamAt, true);
    const SParamPtr second = volumeB->GetParam(STime(0.5), SParamTrackBase::eParamAt, true);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    first->SetSelected(true);
    scene.clip->SetSelected(true);
    Flush();
    // The selected point lies on track A and the new one on track B, so clearing the first shows
    // that the command looks beyond the track of the point it is given.
    scene.command->SelectParamBase(second, true);
    Flush();
    EXPECT_FALSE(first->IsSelected()) << "a volume point of another track";
    EXPECT_TRUE(second->IsSelected());
    EXPECT_TRUE(scene.clip->IsSelected()) << "elements are not points";

    // Selecting it again does nothing, even when another point is selected meanwhile.
    first->SetSelected(true);
    Flush();
    scene.command->SelectParamBase(second, true);
    EXPECT_TRUE(first->IsSelected());

    // Removing points: inside the caller's step, true when any went.
    EXPECT_TRUE(scene.command->RemoveParamBase({first, nullptr}));
    // The call before took this point off its track and passed over the null beside it. With
    // nothing left to remove, the same point now gives false.
    EXPECT_FALSE(scene.command->RemoveParamBase({first}));
    // Neither selecting nor removing points through these two calls opens a step of its own. A
    // caller that wants the removal to be undoable has to supply the step.
    EXPECT_EQ(scene.controller.GetUndoController().GetUndoCount(), 0);
}

/**
    A Virtual device that calls back only while it is open and the document's mixer plays with
    a buffer of output ready, so that a slow machine loses no frame and a closed device holds
    the transport where it is.
*/
CVirtualDeviceConfig AuditionDevice(std::atomic<bool>& open, std::atomic<CMixer*>& live, int buffer, int frames)
{
    CVirtualDeviceConfig device = VirtualDevice("Audition Device");
    device.realTime = false;
    device.defaultBufferSize = buffer;
    device.captureFrames = frames;
    // Both atomics are captured by reference and must outlive every use of the gate, while the
    // buffer size is copied. When open is false the expression stops there and the mixer is not
    // looked at.
    device.gate = [&open, &live, buffer] {
        return open && MixerHoldsBuffer(live.load(), static_cast<unsigned>(buffer));
    };
    return device;
}

/** A document with a 1 s clip at 3 s on its own track, opened on the audition device. */
struct Audition
{
    Audition(SettingsTest& test, std::atomic<bool>& open, int frames) : controller(&project)
    {
        // The device list is replaced before the controller is initialised and the document
        // announced as opened, so that the audition device is the one there to be found. Until the
        // last line of this constructor sets live, the gate passes on a null mixer.
        CVirtualAudioIODeviceType::setDevices({AuditionDevice(open, live, 512, frames)});
        placed = std::make_shared<Particled>();
        placed->SetSourceFile(&test.m_File);
        SettingsTest::AddTrack(project)->AddElement(placed, 3.0);
        SettingsTest::Flush();
        controller.Initialize();
        SBroadcast::Get()->Broadcast(kMsgDocumentOpened, false, &controller, nullptr, nullptr);
        command = dynamic_cast<SQVRCommandController*>(controller.GetCommandController());
        engine = controller.GetSoundController()->GetSoundEngine();
        live = &engine->GetMixer();
    }
    ~Audition()
    {
        // Playback stops first, and then the gate loses its mixer pointer. Both have to happen
        // before the members go, because the mixer is reached through the controller's sound
        // engine and the pointer would outlive it.
        command->StopPlaying();
        live = nullptr;
    }
    SDocumentData project;
    SQVRProjectController controller;
    std::atomic<CMixer*> live{nullptr};
    SQVRCommandController* command = nullptr;
    SJuceSoundEngine* engine = nullptr;
    std::shared_ptr<Particled> placed;
};

TEST_F(SettingsTest, TheAuditionPreRollsAndFromAStoppedTransportStopsAfterThePlace)
{
    struct Row
    {
        const char* name;
        bool on;          ///< "auto_audition"
        bool playing;     ///< the transport before
        bool onlyStopped; ///< the command's only-when-stopped
        // Both are places on the timeline in seconds. An end of 0 means that the place has no end,
        // and then no stop point is expected.
        double start, end;
        bool played;      ///< the answer
        double playhead;  ///< afterwards
        double stop;      ///< the stop point; -1 for none
    };
    // The playhead goes to the start less 2 s, but not below 0: a start of 3.0 gives 1.0, and 1.5
    // would give -0.5 and so becomes 0. The stop point is the end plus 2 s, so 4.0 gives 6.0, and
    // it is set only if the transport was stopped. Rows that refuse the audition keep the playhead
    // at 0.5.
    const std::vector<Row> rows = {
        {"off: the transport does not move", false, false, false, 3.0, 4.0, false, 0.5, -1.0},
        {"from a stopped transport: 2 s before, a stop 2 s after", true, false, true, 3.0, 4.0, true, 1.0, 6.0},
        {"a place before 2 s pre-rolls from 0", true, false, true, 1.5, 4.0, true, 0.0, 6.0},
        {"no end: no stop point", true, false, true, 3.0, 0.0, true, 1.0, -1.0},
        {"only when stopped, while playing: playback is left alone", true, true, true, 3.0, 4.0, false, 0.5, -1.0},
        {"while playing: again 2 s before, with no stop point", true, true, false, 3.0, 4.0, true, 1.0, -1.0},
    };
    std::atomic<bool> open{false}; // the transport stands still where it is put
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        Audition audition(*this, open, 0);
        // The preferences object is shared and keeps the value of the row before, so each row sets
        // its own.
        SUserPrefs::Get()->SetAutoAudition(row.on);
        // 0.5 s differs from the pre-roll positions 0.0 and 1.0 in the rows, so a playhead that
        // was not moved cannot be mistaken for one that was.
        ASSERT_TRUE(audition.command->PlayheadLocateAbsolute(STime(0.5), true, false));
        if (row.playing)
        {
            ASSERT_TRUE(audition.command->StartPlaying(false));
        }
        EXPECT_EQ(audition.command->AutoAudition(STime(row.start), STime(row.end), row.onlyStopped), row.played);
        // A refused audition must not stop a transport that was already running, hence the "or" of
        // both values.
        EXPECT_EQ(audition.command->IsPlaying(), row.played || row.playing);
        EXPECT_NEAR(audition.command->GetPlayheadTime().GetSeconds(), row.playhead, 1e-3);
        EXPECT_EQ(audition.engine->IsPlayStopSet(), row.stop >= 0.0);
        if (row.stop >= 0.0)
        {
            EXPECT_NEAR(audition.engine->GetPlayStop().GetSeconds(), row.stop, 1e-5);
        }
    }
}

TEST_F(SettingsTest, AParticleEditIsAuditionedAtThePlaceOnTheDevice)
{
    constexpr double kRate = 48000.0;
    // 3.5 s at 48000 Hz are 168000 frames. Starting from 1.5 s, the capture ends at 5.0 s on the
    // timeline, before the stop point at 6.0 s, so the stop cannot cut it short.
    const int frames = static_cast<int>(3.5 * kRate);
    std::atomic<bool> open{true};
    Audition audition(*this, open, frames);
    SUserPrefs::Get()->SetAutoAudition(true);
    auto* device = OpenDevice();
    ASSERT_NE(device, nullptr) << "the document plays on the Virtual device";

    // A click on a particle 0.5 s into the element: one step, and the audition from 1.5 s.
    audition.command->ClickParticle(audition.placed, SParticle(STime(0.5), SParticle::eParticleSection), SBitFlags());
    // The element starts at 3 s, so the particle lies at 3.5 s, and 2 s of pre-roll put the start
    // of playback at 1.5 s. The stop point is measured from the element's end at 4 s and not from
    // the particle.
    EXPECT_EQ(audition.controller.GetUndoController().GetUndoCount(), 1);
    ASSERT_TRUE(audition.command->IsPlaying());
    EXPECT_TRUE(audition.engine->IsPlayStopSet()) << "from a stopped transport";
    EXPECT_NEAR(audition.engine->GetPlayStop().GetSeconds(), 6.0, 1e-5) << "2 s after the element's end";
    ASSERT_TRUE(device->waitForFrames(frames, 120000));
    audition.command->StopPlaying();
    const juce::AudioBuffer<float> played = device->capture();
    // The last range measured below ends at 2.51 + 0.98 = 3.49 s. A shorter capture would make
    // getMagnitude read past the buffer, so the test has to end here in that case.
    ASSERT_GE(played.getNumSamples(), frames);
    // Played from 1.5 s: the clip at 3–4 s sounds from 1.5 s to 2.5 s of the capture.
    const auto at = [kRate](double seconds) { return static_cast<int>(seconds * kRate); };
    // The last argument of getMagnitude is a number of samples and not an end position, so the
    // ranges are 0 to 1.49 s, 1.51 to 2.49 s and 2.51 to 3.49 s. The gaps of 10 ms on each side of
    // 1.5 s and 2.5 s keep the clip's edges out of the measurement.
    EXPECT_LT(played.getMagnitude(0, 0, at(1.49)), 1e-4f) << "silence before the clip";
    EXPECT_GT(played.getMagnitude(0, at(1.51), at(0.98)), 0.1f) << "the clip";
    EXPECT_LT(played.getMagnitude(0, at(2.51), at(0.98)), 1e-4f) << "silence after it";
}
} // namespace
