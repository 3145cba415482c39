#pragma once
// A timeline document under its controllers with its header column and lanes pane wired as a
// document tab wires them, each pane drawing into a host that sits in a viewport off the
// desktop; the rows read back as text, and both stacks checked pair by pair.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "JuceHeader.h"
#include "app/commands/CommandFixture.h"
#include "sequence/tracks/SViewExtras.h"
#include "timeline/TimelineFixture.h"
#include "timeline/gestures/SHeaderReorderDrag.h"
#include "timeline/headers/SAudioLabelItem.h"
#include "timeline/headers/STimelineViewInfo.h"
#include "timeline/headers/STrackLabelGroup.h"
#include "timeline/headers/TimelineRows.h"
#include "timeline/lanes/STimelineElementItem.h"
#include "timeline/lanes/STimelineViewElements.h"
#include "timeline/lanes/STrackGroup.h"
#include "ui/look/SColorMgr.h"
#include "ui/look/SImage.h"

/** The insertion mark of the column's live header drag; empty without one. */
inline SRect MarkOf(const STimelineViewInfo& column)
{
    const auto* drag = column.GetDrags().GetActiveAs<SHeaderReorderDrag>();
    return drag != nullptr ? drag->GetMark() : SRect();
}

namespace headers
{
/** A host of a pane in a viewport of the given size; it takes the size of its pane's content. */
class PaneHost : public SJuceTimelineViewBase
{
public:
    PaneHost(STimelineView& view, int width, int height) : m_View(view)
    {
        m_View.SetComponent(this);
        setSize(width, height);
        viewport.setScrollBarsShown(false, false);
        viewport.setViewedComponent(this, false);
        viewport.setSize(width, height);
    }
    ~PaneHost() override { m_View.SetComponent(nullptr); }

    void AdjustTimelineWidthHeight(bool) override
    {
        setSize(getWidth(), std::max(viewport.getHeight(), static_cast<int>(m_View.GetTimelineHeight())));
    }
    void OnAdjustSize() override { AdjustTimelineWidthHeight(true); }
    void paint(juce::Graphics& g) override
    {
        SDraw draw(g);
        m_View.Draw(draw, SDraw::SRectFromJuce(g.getClipBounds()));
    }

    juce::Viewport viewport;

private:
    STimelineView& m_View;
};

/** The header column and lanes pane of one document, wired as the tab wires them. */
struct Panes
{
    STimelineViewElements lanes;
    STimelineViewInfo headers;
    PaneHost lanesHost{lanes, 900, 400};
    PaneHost headersHost{headers, 235, 400};

    explicit Panes(SQVRProjectController& controller)
    {
        lanes.SetScale(0.01);
        lanes.SetProjectController(&controller);
        lanes.SetInfoView(&headers);
        headers.SetProjectController(&controller);
        headers.SetCrossElements(&lanes);
    }
    ~Panes()
    {
        headers.RemoveAll();
        lanes.SetInfoView(nullptr);
    }
    Panes(const Panes&) = delete;
    Panes& operator=(const Panes&) = delete;

    STimelineLabelItem& Header(long i) const
    {
        STimelineLabelItem* header = headers.GetHeader(i);
        EXPECT_NE(header, nullptr) << "no header at row " << i;
        return *header;
    }
    /** The header of the named track, or null. */
    STimelineLabelItem* Find(const char16_t* name) const
    {
        for (long i = 0; i < headers.GetItemCount(); ++i)
            if (STimelineLabelItem* header = headers.GetHeader(i); header->GetTrack()->GetName() == SString(name))
                return header;
        return nullptr;
    }

    /** The rows as RowsText writes them. */
    std::string Rows() const { return RowsText(headers); }
    /** Both stacks agree row by row (RowsPaired). */
    ::testing::AssertionResult Paired() const { return RowsPaired(headers, lanes); }
};

/** A document with the three-layer cue's file and a plain file, the palette built. */
class HeaderTest : public CommandTest
{
protected:
    void SetUp() override
    {
        CommandTest::SetUp();
        SColorMgr::Get().BuildColors();
        SViewExtras::m_eHeightType = 1;
        // A new document's own first track goes: each test builds the tracks it shows.
        m_Document.GetRootTrack()->ClearChildTracks();
        m_Controller = std::make_unique<SQVRProjectController>(&m_Document);
        m_Controller->Initialize();
    }
    void TearDown() override
    {
        m_Panes.reset();
        m_Controller.reset();
        Flush();
        STrackGroup::StaticPurge();
        SColorMgr::Destroy();
        SImage::Destroy();
        CommandTest::TearDown();
    }

    /** The panes made and their rows built, as when the document opens. */
    Panes& Open()
    {
        Flush();
        m_Panes = std::make_unique<Panes>(*m_Controller);
        m_Panes->headers.Initialize();
        return *m_Panes;
    }
    SQVRCommandController& Commands() { return *m_Controller->GetViewController()->GetCommandController(); }
    long UndoSteps() { return m_Controller->GetUndoController().GetUndoCount(); }

    SDocumentData m_Document;
    std::unique_ptr<SQVRProjectController> m_Controller;
    std::unique_ptr<Panes> m_Panes;
};
} // namespace headers
