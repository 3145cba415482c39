// Drawing a stack of 10,000 timeline items through the drawing context, beside the same boxes
// and lines drawn straight with the toolkit's graphics. The stack is 190,001 rows high; it is
// drawn page by page into one 1600 × 1000 picture, each page with its own clip, as a host's
// paint calls would draw it while scrolling through.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "JuceHeader.h"
#include "timeline/framework/STimelineItem.h"
#include "timeline/framework/STimelineView.h"
#include "ui/draw/SDraw.h"

namespace
{
constexpr int kItems = 10000;
constexpr int kItemHeight = 20;
constexpr int kWidth = 1600;
constexpr int kPage = 1000;
constexpr int kBlocks = 4;

const SColor kRow(0.157f, 0.157f, 0.157f, 1.0f);
const SColor kFill(0.027f, 0.275f, 0.467f, 1.0f);
const SColor kFrame(0.0f, 0.0f, 0.0f, 1.0f);
const SColor kWave(0.2f, 0.404f, 0.592f, 1.0f);

/** Block k of a row: 300 px wide, staggered so that rows differ. */
juce::Rectangle<int> Block(long top, int row, int k)
{
    const int left = 20 + k * 390 + (row % 7) * 10;
    return {left, static_cast<int>(top) + 2, 300, kItemHeight - 5};
}

/** A lane-like row: its back, four framed blocks and a line through each. */
class BenchItem : public STimelineItem
{
public:
    explicit BenchItem(int row) : m_iRow(row)
    {
        SetHeight(kItemHeight);
        SetBackgroundColor(kRow);
    }
    void DrawMiddle(SDraw& draw, const SRect&) const override
    {
        for (int k = 0; k < kBlocks; ++k)
        {
            const SRect block = SDraw::SRectFromJuce(Block(GetTop(), m_iRow, k));
            draw.DrawRect(block, kFill, kFrame, 1);
            draw.Line(block.Left() + 1, block.CenterV(), block.Right() - 1, block.CenterV(), kWave);
        }
    }

private:
    int m_iRow;
};

struct Stack
{
    juce::Component component;
    STimelineView view;
    Stack()
    {
        component.setSize(kWidth, kItems * (kItemHeight - 1) + 1);
        view.SetComponent(&component);
        view.SetBackgroundColor(SColor(0.1f, 0.1f, 0.1f, 1.0f));
        for (int i = 0; i < kItems; ++i)
            view.AddItem(std::make_unique<BenchItem>(i));
        view.ArrangeItems();
    }
};

const int kPages = (kItems * (kItemHeight - 1) + 1 + kPage - 1) / kPage;

void BM_StackThroughSDraw(benchmark::State& state)
{
    Stack stack;
    juce::Image image(juce::Image::ARGB, kWidth, kPage, true);
    for (auto _ : state)
    {
        for (int page = 0; page < kPages; ++page)
        {
            juce::Graphics g(image);
            g.setOrigin(0, -page * kPage);
            SDraw draw(g);
            stack.view.Draw(draw, SRect(0, page * kPage, kWidth, (page + 1) * kPage));
        }
        benchmark::DoNotOptimize(image.getPixelAt(5, 5));
    }
}

void BM_StackDirect(benchmark::State& state)
{
    const juce::Colour row = SDraw::JuceColor(kRow), fill = SDraw::JuceColor(kFill), frame = SDraw::JuceColor(kFrame),
                       wave = SDraw::JuceColor(kWave), back = SDraw::JuceColor(SColor(0.1f, 0.1f, 0.1f, 1.0f));
    juce::Image image(juce::Image::ARGB, kWidth, kPage, true);
    for (auto _ : state)
    {
        for (int page = 0; page < kPages; ++page)
        {
            juce::Graphics g(image);
            g.setOrigin(0, -page * kPage);
            const int pageTop = page * kPage;
            g.setColour(back);
            g.fillRect(0, pageTop, kWidth, kPage);
            // The rows that meet the page: row i covers top 19 i to 19 i + 18.
            const int first = std::max(0, (pageTop - (kItemHeight - 2)) / (kItemHeight - 1));
            for (int i = first; i < kItems; ++i)
            {
                const int top = i * (kItemHeight - 1);
                if (top >= pageTop + kPage)
                    break;
                if (top + kItemHeight - 1 <= pageTop)
                    continue;
                g.setColour(row);
                g.fillRect(0, top, kWidth, kItemHeight - 1);
                for (int k = 0; k < kBlocks; ++k)
                {
                    const juce::Rectangle<int> block = Block(top, i, k);
                    g.setColour(fill);
                    g.fillRect(block);
                    g.setColour(frame);
                    g.drawRect(block, 1);
                    g.setColour(wave);
                    g.fillRect(block.getX() + 1, block.getCentreY(), block.getWidth() - 2, 1);
                }
            }
        }
        benchmark::DoNotOptimize(image.getPixelAt(5, 5));
    }
}

// The fastest run beside the median: on a shared machine it is the least disturbed one.
double Fastest(const std::vector<double>& runs)
{
    return *std::min_element(runs.begin(), runs.end());
}
} // namespace

BENCHMARK(BM_StackThroughSDraw)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(9)->ComputeStatistics("min", Fastest)->ReportAggregatesOnly(true);
BENCHMARK(BM_StackDirect)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(9)->ComputeStatistics("min", Fastest)->ReportAggregatesOnly(true);

int main(int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juce;
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
