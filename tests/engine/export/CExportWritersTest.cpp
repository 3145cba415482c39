/*
 * Checks how CExportWriters turns export options and a range into a render request, and how it
 * reports the outcome. Most tests give it a RecordingRenderer, which keeps the requests and
 * answers at once, so they see the request, the return code and the progress box without any audio
 * being made. The first cancel test uses CSourceRenderer with a source that holds, because there a
 * render has to be under way when the box cancels. CExportFormat::fromChoices, which maps the
 * option numbers to a format, is tested by itself.
 */
#include <gtest/gtest.h>

#include "engine/export/CExportWriters.h"
#include "engine/export/CSourceRenderer.h"
#include "engine/ExportSourceFixture.h"
#include "foundation/files/SFileSpec.h"
#include "support/FakeProgressBox.h"
#include "support/TempTree.h"

namespace
{
// A renderer that records its requests and answers as told, without a thread.
class RecordingRenderer : public CExportRenderer
{
public:
    bool renderAudio(const CExportRequest& request) override
    {
        // Kept whether or not the render starts, so an empty list proves that the writer did not
        // ask.
        requests.push_back(request);
        return starts;
    }
    // Together with a progress of 100 this makes a render look finished as soon as it has been
    // started.
    bool isRendering() const override { return false; }
    float renderProgress() const override { return 100.0f; }
    void cancelRender() override {}
    bool renderResult(int& error) const override
    {
        // The parameter hides the field of the same name, hence this->. The return then tests the
        // value just copied.
        error = this->error;
        return error == 0;
    }
    void waitForRender(int) override {}

    std::vector<CExportRequest> requests;
    bool starts = true;
    int error = 0;
};

constexpr CExportRange kRange{1000, 48000, 96000}; // left edge, range start, length

TEST(CExportFormatTest, QualityBitDepthAndFileTypeChoices)
{
    struct Case { int quality; long depth; int fileType; CExportFormat expected; };
    // The expected columns are file type, bits, float or not, and rate. In the last two rows the
    // rate falls back to 48000, as choice 3 gives, and not to the 22050 of choice 0.
    const Case cases[] = {
        {0, 0, 0, {CExportFormat::kWav, 16, false, 22050}},
        {1, 0, 1, {CExportFormat::kAiff, 16, false, 32000}},
        {2, 0, 0, {CExportFormat::kWav, 16, false, 44100}},
        {3, 1, 1, {CExportFormat::kAiff, 32, true, 48000}},
        {4, 1, 0, {CExportFormat::kWav, 32, true, 96000}},
        {9, 7, 5, {CExportFormat::kWav, 16, false, 48000}},  // unknown values: the defaults
        {-1, -1, -1, {CExportFormat::kWav, 16, false, 48000}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CExportFormat::fromChoices(c.quality, c.depth, c.fileType), c.expected)
            << c.quality << " " << c.depth << " " << c.fileType;
}

TEST(CExportWritersTest, EachKindRendersItsTypeFromItsFirstFrameAtTheChosenRate)
{
    struct Case { long kind; int renderType; std::uint64_t start; };
    // Kinds 1, 4 and 5 begin at the left edge, 3 and 6 at the range start.
    const Case cases[] = {
        {1, CExportRequest::kRenderMix, 1000},
        {3, CExportRequest::kRenderMix, 48000},
        {4, CExportRequest::kRenderTracks, 1000},
        {5, CExportRequest::kRenderLayers, 1000},
        {6, CExportRequest::kRenderMix, 48000},
    };
    TempTree tree;
    for (const Case& c : cases)
    {
        RecordingRenderer renderer;
        CExportWriters writers(renderer, kRange);
        CExportOptions options;
        options.exportType = c.kind;
        options.quality = 2; // the selection too renders at 44.1 kHz when asked
        options.fileType = CExportFormat::kWav;
        EXPECT_EQ(writers.exportFile(tree.Spec("out.wav"), options), 0) << c.kind;
        ASSERT_EQ(renderer.requests.size(), 1u) << c.kind;
        const CExportRequest& request = renderer.requests.front();
        EXPECT_EQ(request.renderType, c.renderType) << c.kind;
        EXPECT_EQ(request.startFrame, c.start) << c.kind;
        // The stop is range start plus length, 144000, wherever the render begins: kind 1 covers
        // 143000 frames, kind 3 covers 96000.
        EXPECT_EQ(request.stopFrame, 48000u + 96000u) << c.kind;
        EXPECT_EQ(request.format.sampleRate, 44100) << c.kind;
        EXPECT_EQ(request.destination.toStdString(), tree.Path("out.wav")) << c.kind;
    }
}

TEST(CExportWritersTest, KindsWithoutWriterAndRendersThatDoNotStartAreBadRequests)
{
    TempTree tree;
    // The gap between the supported kinds and the numbers just outside them; the renderer must not
    // be asked for these.
    for (long kind : {0L, 2L, 7L})
    {
        RecordingRenderer renderer;
        CExportOptions options;
        options.exportType = kind;
        EXPECT_EQ(CExportWriters(renderer, kRange).exportFile(tree.Spec("out.wav"), options), CExportWriters::kBadRequest);
        EXPECT_TRUE(renderer.requests.empty());
    }
    RecordingRenderer refusing;
    // Here the kind has a writer and the renderer is asked, but its refusal to start gives the
    // same code as an unknown kind.
    refusing.starts = false;
    EXPECT_EQ(CExportWriters(refusing, kRange).exportFile(tree.Spec("out.wav"), CExportOptions()), CExportWriters::kBadRequest);

    RecordingRenderer failing;
    // This render starts and then ends with an error, whose number must reach the caller
    // unchanged.
    failing.error = 2;
    EXPECT_EQ(CExportWriters(failing, kRange).exportFile(tree.Spec("out.wav"), CExportOptions()), 2);
}

TEST(CExportWritersTest, ATargetThatCannotBeReplacedIsRefusedBeforeAnyRender)
{
    TempTree tree;
    const std::string locked = tree.Write("locked.wav", "old");
    // Declared after tree, so it is destroyed before the folder that holds the file.
    ImmutableGuard guard(locked);
    const std::string folder = tree.Folder("sub");
    RecordingRenderer renderer;
    EXPECT_EQ(CExportWriters(renderer, kRange).exportFile(SFileSpec::FromNativePath(folder, true), CExportOptions()),
              CExportWriters::kCannotReplace);
    // The locked file is tried only if the guard could be set; the folder as a target is checked
    // either way.
    if (guard.set)
    {
        EXPECT_EQ(CExportWriters(renderer, kRange).exportFile(tree.Spec("locked.wav"), CExportOptions()),
                  CExportWriters::kCannotReplace);
    }
    // One renderer serves both attempts, so a request from either would show here.
    EXPECT_TRUE(renderer.requests.empty());
    EXPECT_EQ(TempTree::Read(locked), "old");
}

TEST(CExportWritersTest, TheProgressBoxShowsTheRenderAndEndsAsTheKindWants)
{
    TempTree tree;
    struct Case { long kind; bool step; long lastValue; };
    const Case cases[] = {
        {1, false, 100},
        {1, true, 20}, // a step of a longer export leaves the box at 20
        {3, false, 100},
    };
    for (const Case& c : cases)
    {
        RecordingRenderer renderer;
        FakeProgressBox box;
        CExportOptions options;
        options.exportType = c.kind;
        options.renderStep = c.step;
        options.progressBox = &box;
        EXPECT_EQ(CExportWriters(renderer, kRange).exportFile(tree.Spec("out.aiff"), options), 0);
        EXPECT_EQ(box.begun, 1);
        EXPECT_EQ(box.finished, 1);
        EXPECT_EQ(box.maximum, 100);
        // The box names the file alone, without its folder.
        EXPECT_EQ(Str(box.task), "Exporting \"out.aiff\"...") << "what is being made";
        // Fatal, because front and back need a filled list, and the opening 30 must be a separate
        // update from the last value.
        ASSERT_GE(box.values.size(), 2u);
        EXPECT_EQ(box.values.front(), 30);
        EXPECT_EQ(box.values.back(), c.lastValue) << c.kind << c.step;
    }
}

TEST(CExportWritersTest, CancelStopsEveryKindWithoutLeavingAFile)
{
    TempTree tree;
    const std::string old = tree.Write("out.wav", "an older export");
    for (long kind : {1L, 3L, 4L, 5L, 6L})
    {
        TestToneSource source;
        // The range has 480000 frames and the source holds at 48000, so the cancel meets a render
        // that is a tenth done at most.
        source.HoldAt(48000); // the render cannot end before the box cancels
        CSourceRenderer renderer(source);
        FakeProgressBox box(2); // cancels at its first update after the render started
        CExportOptions options;
        options.exportType = kind;
        options.fileType = CExportFormat::kWav;
        options.progressBox = &box;
        EXPECT_EQ(CExportWriters(renderer, {0, 0, 10 * 48000}).exportFile(tree.Spec("out.wav"), options),
                  CExportWriters::kCancelled)
            << kind;
        EXPECT_EQ(TempTree::Read(old), "an older export") << kind;
        // The one entry is the older out.wav, which each kind in turn has to leave in place.
        EXPECT_EQ(TempTree::Entries(tree.Path()).size(), 1u) << "no temporary file stays";
    }
}

TEST(CExportWritersTest, ACancelPressedAsTheBoxOpensRendersNothing)
{
    // Cancel at the box's first value, before the render starts: a render that would end
    // before its first look at the box must not write the file the user has just cancelled.
    TempTree tree;
    for (long kind : {1L, 3L, 4L, 5L, 6L})
    {
        // This renderer would finish at once, so a writer that looked at the box only after
        // starting it would already have made its request.
        RecordingRenderer renderer;
        // Cancels at the first value, one earlier than the 2 of the test above.
        FakeProgressBox box(1);
        CExportOptions options;
        options.exportType = kind;
        options.progressBox = &box;
        EXPECT_EQ(CExportWriters(renderer, kRange).exportFile(tree.Spec("out.wav"), options), CExportWriters::kCancelled)
            << kind;
        EXPECT_TRUE(renderer.requests.empty()) << kind;
        EXPECT_EQ(box.finished, 1) << "the box closes all the same";
    }
}
} // namespace
