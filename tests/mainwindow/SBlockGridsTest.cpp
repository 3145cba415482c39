// The bin's block and section grids on the demo's cues: the sections a blocking gives, the
// waveform columns a cell draws against a model that reads the same overview frames, the
// hint colours against the timeline's selection, and a picture of both grids.

#include "mainwindow/BinFixture.h"

#include <cmath>
#include <map>
#include <set>
#include <algorithm>

#include "app/commands/SCommandController.h"
#include "assembly/blocking/SBlockInfo.h"
#include "assembly/blocking/SCueBlockingInfo.h"
#include "assembly/sound/SWaveDataSummary.h"
#include "mainwindow/panels/SBlockWindowUtils.h"
#include "mainwindow/panels/SBlocksGrid.h"
#include "sequence/cues/SSeqElementBlock.h"
#include "sequence/sound/SSoundClip.h"
#include "sequence/tracks/SSeqTrack.h"
#include "sequence/tracks/SSeqTrackEdit.h"
#include "ui/draw/SDraw.h"

namespace
{
// This cue has a single block and so tests the smallest case of the sections; the cue below lends
// a block of a different cue to the hint cases.
constexpr long kWhooshId = 900301;
constexpr long kCopperSkyId = 900202;

/** The column's pixels as the grid's rule gives them from the overview: y → true for the edge colour. */
std::map<int, bool> ModelColumn(const SElementBase& element, SWaveDataSummary& overview, int x, int width,
                                int height)
{
    // An empty map means that the column draws nothing: no clip lies there, or the overview has no
    // frame for it.
    std::map<int, bool> pixels;
    // Seconds per column, from the length rounded up to whole samples. The small subtraction keeps
    // rounding noise from adding a sample. Two seconds at width 80 give 88200 samples, 1102.5 a
    // column, or 0.025 seconds.
    const double spp = std::ceil((element.GetLength().GetSeconds() - 1e-10) * 44100.0) / width / 44100.0;
    // The overview keeps this length, so it must be set before a frame is fetched: the frame index
    // below counts in columns of this size.
    overview.SetDisplayFrameLength(STime(spp));
    // Clip destinations are compared on the same time line as the element's start, so the start is
    // added to the column's offset.
    double t = x * spp + element.GetStart().GetSeconds();
    SSoundClip clip;
    for (long i = 0; i < element.GetNumSoundClips(); ++i)
    {
        element.GetSoundClip(i, clip);
        const double start = clip.GetDestination().GetSeconds();
        // Both ends are shifted 10 microseconds earlier, so where two clips meet, a column on the
        // join belongs to the later one and rounding leaves no gap.
        if (t >= start - 1e-5 && t < start + clip.GetSourceRange().GetLength().GetSeconds() - 1e-5)
        {
            // From timeline to file time: with a clip placed at 3 s that plays from 10 s of its
            // file, t = 3.5 gives 10.5. At 0.025 seconds a column that is frame 420; the small
            // addition before the floor stops a quotient just under 420 from giving 419.
            const double source = t - start + clip.GetSourceRange().GetStart().GetSeconds();
            SWaveDataSummary::Frame frame;
            if (!overview.RetrieveDisplayFrame(static_cast<long>(std::floor(source / spp + 1e-10)), frame, 3))
                return pixels;
            // The cell's height spans levels from -0.8 to 0.8, so at height 40 a pixel is worth
            // 0.04. Rounding aside, a frame of 0.4 and -0.4 gives y1 = 10 and y2 = 30, hence edges
            // at 10 and 29 with the body from 11 to 28. Louder levels fall outside the cell, and
            // the caller cuts them off.
            const float perPixel = 1.6f / static_cast<float>(height);
            const int y1 = static_cast<int>(static_cast<float>(height) - (frame.first + 0.8f) / perPixel);
            const int y2 = static_cast<int>(static_cast<float>(height) - (frame.second + 0.8f) / perPixel);
            // The bottom edge lies one pixel above the lower of the two positions. For silence at
            // height 40 both are 20, so b is 19, above y1.
            const int b = std::max(y1, y2) - 1;
            for (int y = y1 + 1; y < b; ++y)
                pixels[y] = false;
            // With b at or above y1 the column shrinks to the one edge pixel at b, so a silent
            // stretch still shows as a line.
            if (b > y1)
                pixels[y1] = true;
            pixels[b] = true;
            return pixels;
        }
    }
    return pixels;
}

/** Every element of the tracks directly under the document's root (no layer tracks), with its track. */
std::vector<std::pair<SSeqTrack*, SElementPtr>> GridTestElements(SJuceTimelineView& view)
{
    SSeqTrack::TrackList tracks;
    // Joining the two usages gives an integer, which C++ does not turn back into the enumeration
    // without a cast.
    view.GetDocument().GetTracks(
        tracks, static_cast<SSeqTrackBase::eTrackUsage>(SSeqTrackBase::eUsageAudio | SSeqTrackBase::eUsageGroup),
        SSeqTrackBase::eTrackSearchAny);
    // The elements are shared pointers, but the tracks are plain ones, valid only while the
    // document keeps those tracks.
    std::vector<std::pair<SSeqTrack*, SElementPtr>> elements;
    for (const auto& base : tracks)
        if (auto* track = dynamic_cast<SSeqTrack*>(base.get());
            track != nullptr && track->GetParentTrack() == view.GetDocument().GetRootTrack())
            for (const SElementPtr& element : track->GetElementList())
                elements.emplace_back(track, element);
    return elements;
}
} // namespace

// The stages share one window and Night Drive's blocking: sections first, then waveform columns,
// then hints against blocks placed in the document, then the pictures. The section stage changes
// the cue's marks and has to restore them, because the last picture counts the sections again.
TEST_F(BinWindowTest, SectionsWaveformColumnsAndHintsFollowTheCueAndTheTimeline)
{
    SMasterWindow& window = Start(1400, 800, true);
    window.Initialize();
    window.ShowBin();
    SSoundFile* drive = OpenCueForBin(road::kNightDriveId);
    SSoundFile* whoosh = OpenCueForBin(kWhooshId);
    SSoundFile* copper = OpenCueForBin(kCopperSkyId);
    SSoundFile* tone = ImportTone(1);
    ASSERT_TRUE(drive != nullptr && whoosh != nullptr && copper != nullptr && tone != nullptr);
    // The model and the drawing both read this cue's overview, so its waveform must be ready. The
    // other files' columns are not compared, so nothing waits for them.
    ASSERT_TRUE(WaitForWave(*drive));

    // Sections: the blocking's own marks; a single block; no marks after the first; a user file.
    const auto sectionsOf = [](SSoundFile& file) {
        return SSectionsGrid::BuildSections(file, file.GetBlockTrack());
    };
    // A reference into the open cue, so changing a mark through it changes what the grids and
    // later stages see.
    SCueBlockingInfo& blocking = *drive->GetBlocking();
    const auto marked = sectionsOf(*drive);
    ASSERT_EQ(marked.size(), 3u) << "Intro | Drive A, Drive B | Ending";
    // Sections count blocks from 0, while the blocking counts from 1, hence the added one below:
    // Drive A covers 1 to 2, so it starts with Get(2) and ends with Get(3).
    const struct
    {
        const char* name;
        long first, last;
    } expected[] = {{"Intro", 0, 0}, {"Drive A", 1, 2}, {"Ending", 3, 3}};
    for (size_t i = 0; i < 3; ++i)
    {
        EXPECT_EQ(Utf8(marked[i].m_Name), expected[i].name);
        EXPECT_EQ(marked[i].m_lFirstBlock, expected[i].first);
        EXPECT_EQ(marked[i].m_lLastBlock, expected[i].last);
        EXPECT_EQ(marked[i].m_Start, blocking.Get(static_cast<unsigned long>(expected[i].first + 1))->GetStart());
        EXPECT_EQ(marked[i].m_End, blocking.Get(static_cast<unsigned long>(expected[i].last + 1))->GetEnd());
    }
    const auto single = sectionsOf(*whoosh);
    ASSERT_EQ(single.size(), 1u);
    EXPECT_EQ(single[0].m_lFirstBlock, 0);
    EXPECT_EQ(single[0].m_lLastBlock, 0);
    // The loop starts at the second block, so the first keeps its mark. One section must then take
    // the first block's name and reach the last block, index 3 of four.
    for (long n = 2; n <= blocking.GetBlockCount(); ++n)
        blocking.Get(static_cast<unsigned long>(n))->SetSectionHead(false);
    const auto unmarked = sectionsOf(*drive);
    ASSERT_EQ(unmarked.size(), 1u);
    EXPECT_EQ(unmarked[0].m_Name, blocking.Get(1)->GetName());
    EXPECT_EQ(unmarked[0].m_lLastBlock, blocking.GetBlockCount() - 1);
    EXPECT_EQ(unmarked[0].m_End, blocking.Get(static_cast<unsigned long>(blocking.GetBlockCount()))->GetEnd());
    // Brings back the three sections for the rest of the test.
    blocking.IdentifySections();
    const auto user = sectionsOf(*tone);
    ASSERT_EQ(user.size(), 1u);
    EXPECT_EQ(user[0].m_Name, tone->GetDisplayName());
    EXPECT_NEAR((user[0].m_End - user[0].m_Start).GetSeconds(), tone->GetFileLength().GetSeconds(), 1e-4);

    // Waveform columns: the first block and one that starts mid-file, at two zooms, exactly as
    // the model reads the same overview (edge pixels in the edge colour, the body between).
    const SSeqTrackEdit* blocks = &drive->GetBlockTrack();
    SWaveDataSummary& overview = drive->GetWaveDataOrQueueFile();
    int drawnColumns = 0;
    for (unsigned long index : {0ul, 2ul})
        for (int width : {80, 333})
        {
            const SElementPtr element = blocks->GetElement(index);
            ASSERT_NE(element, nullptr);
            const int height = 40;
            // The image starts fully transparent, so a pixel with any alpha was drawn by the call
            // below.
            juce::Image image(juce::Image::ARGB, width, height, true);
            {
                // The inner scope ends the graphics context before the pixels are read.
                juce::Graphics g(image);
                SDraw draw(g);
                SBlockWindowUtils::DrawWaveData(draw, SRect(0, 0, width, height), *element);
            }
            // Edge (0.027, 0.204, 0.341) and body (0.2, 0.404, 0.592) differ most in red: 7 against 51.
            const auto isEdge = [](juce::Colour c) { return c.getRed() < 29; };
            for (int x = 0; x < width; ++x)
            {
                const std::map<int, bool> model = ModelColumn(*element, overview, x, width, height);
                std::map<int, bool> drawn;
                for (int y = 0; y < height; ++y)
                    if (image.getPixelAt(x, y).getAlpha() > 0)
                        drawn[y] = isEdge(image.getPixelAt(x, y));
                // Pixels outside the cell are not drawn; the model's are cut to it.
                std::map<int, bool> inside;
                for (const auto& [y, isEdge] : model)
                    if (y >= 0 && y < height)
                        inside[y] = isEdge;
                // Comparing the maps checks both which pixels are drawn and which of them have the
                // edge colour; the first wrong column ends the test.
                ASSERT_EQ(drawn, inside) << "block " << index << " width " << width << " column " << x;
                drawnColumns += drawn.empty() ? 0 : 1;
            }
        }
    // Two blocks at widths 80 and 333 make 826 columns. Without this count, a drawing and a model
    // that were both empty would agree in every column and pass.
    EXPECT_GT(drawnColumns, 400) << "most columns hold a waveform";

    // Hints: the timeline's selection in the first document against Night Drive's blocks.
    SJuceTimelineView& document = *window.GetDocument(0);
    SCommandController& commands = *document.GetController().GetCommandController();
    // Places copies, so the cue's own block track keeps its elements. A failed assertion leaves
    // only this lambda; the count of placed elements further down then stops the test.
    const auto place = [&commands](SSoundFile& file, std::initializer_list<unsigned long> which) {
        const SSeqTrackEdit* source = &file.GetBlockTrack();
        SElementList copies;
        for (unsigned long i : which)
            copies.push_back(source->GetElement(i)->MakeCopy());
        std::unique_ptr<SSeqTrack> track = SApplicationController::Get()->CreateTrackForSameCueElements(copies);
        ASSERT_TRUE(commands.InsertTrack(track.get(), nullptr, true, STime(-1.0), false, false, nullptr, false));
    };
    place(*drive, {0});
    place(*copper, {0});
    place(*drive, {1});
    Flush();
    // Placed in this order: Night Drive's Intro, Copper Sky's first block, Night Drive's second block.
    auto placed = GridTestElements(document);
    ASSERT_EQ(placed.size(), 3u);
    // Gives Intro 0, the Copper Sky block 1 and Night Drive's other block 2. The sort makes the
    // indexes in the cases below independent of the order in which the document lists its tracks.
    const auto rank = [drive](const std::pair<SSeqTrack*, SElementPtr>& e) {
        const auto* block = dynamic_cast<const SSeqElementBlock*>(e.second.get());
        return e.second->GetSourceFile() != drive ? 1 : (block != nullptr && block->GetBlockNum() == 1 ? 0 : 2);
    };
    std::sort(placed.begin(), placed.end(), [&rank](const auto& a, const auto& b) { return rank(a) < rank(b); });
    ASSERT_EQ(placed[1].second->GetSourceFile(), copper);
    // The case with elements on two tracks selects these two, so it would test nothing if they
    // shared a track.
    ASSERT_NE(placed[0].first, placed[1].first);
    SProjectData* project = &document.GetDocument();
    const SBlockInfo& intro = *blocking.Get(1);
    long follows = -1;
    long doesNot = -1;
    // Finds the first block that Intro is compatible with and the first that it is not, rather
    // than fixing their numbers here. Both start at -1, and the assertions after the loop demand
    // that each was found before it is used as an index, less one.
    for (long n = 1; n <= blocking.GetBlockCount(); ++n)
    {
        if (intro.IsCompatible(n) && follows < 0)
            follows = n;
        if (!intro.IsCompatible(n) && doesNot < 0)
            doesNot = n;
    }
    ASSERT_GT(follows, 0);
    ASSERT_GT(doesNot, 0);
    const SElementBase& follower = *blocks->GetElement(static_cast<unsigned long>(follows - 1));
    const SElementBase& stranger = *blocks->GetElement(static_cast<unsigned long>(doesNot - 1));
    // Sets the flag on every placed element, clearing those not chosen, so no selection carries
    // over from the case before.
    const auto select = [&placed](std::set<size_t> chosen) {
        for (size_t i = 0; i < placed.size(); ++i)
            placed[i].second->SetSelected(chosen.count(i) != 0);
        Flush();
    };
    // The last two flags count only where hinting is needed; in the first three rows they are not
    // read.
    const struct
    {
        std::set<size_t> selected;
        const char* what;
        bool needed, hinted, strangerHinted;
    } cases[] = {{{}, "nothing selected", false, false, false},
                 {{0, 1}, "elements on two tracks", false, false, false},
                 {{1}, "a block of another cue", false, false, false},
                 {{0}, "Intro of the same cue", true, true, false}};
    for (const auto& c : cases)
    {
        select(c.selected);
        EXPECT_EQ(SBlockWindowUtils::IsHintingNeeded(project, follower), c.needed) << c.what;
        if (c.needed)
        {
            EXPECT_EQ(SBlockWindowUtils::IsBlockHinted(project, follower), c.hinted) << c.what;
            EXPECT_EQ(SBlockWindowUtils::IsBlockHinted(project, stranger), c.strangerHinted) << c.what;
        }
    }

    // The picture: both grids over Night Drive with Intro selected on the timeline.
    select({0});
    SBinComponent& bin = *window.GetBin();
    bin.GetTable().GetTable().selectRow(RowOf(bin.GetTable(), drive));
    window.ShowDocument(0, false);
    SApplicationController::Get()->SetActiveProject(&document);
    window.ShowBin();
    // The arguments are the first and last cell, counted from 0, so this selects the first block
    // alone.
    bin.GetBlocks().GetBlocksGrid().SetSelection(0, 0);
    Save(Snapshot(bin.GetBlocks()), "bin_blocks_grid_hinted.png");
    bin.GetBlocks().ShowSectionsView();
    bin.GetBlocks().GetSectionsGrid().SetSelection(1, 1);
    Save(Snapshot(bin.GetBlocks()), "bin_sections_grid.png");
    // Cell 1 is the second section. The total of three holds only because the marks were
    // identified again after the unmarked case.
    EXPECT_EQ(bin.GetBlocks().GetInfoLabel().getText(), "Section 2 of 3");
    m_Shell->SystemRequestedQuit();
    m_Shell->ApplicationWillTerminate();
}
