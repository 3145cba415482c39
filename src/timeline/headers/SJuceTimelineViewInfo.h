#pragma once
// The toolkit host of the header column: the content of the document tab's header viewport,
// which scrolls only vertically and follows the lanes. It turns the toolkit's mouse events
// into the pane's calls, opens the context menus at once on a right click, hands keys to the
// lanes host so they work the same in both panes, and takes drags as the lanes would at
// their left edge.

#include "timeline/framework/SJuceTimelineViewBase.h"
#include "timeline/headers/STimelineViewInfo.h"

class SQVRProjectController;
class STimelineContextMenus;
class STimelineViewElements;

class SJuceTimelineViewInfo : public SJuceTimelineViewBase, public juce::KeyListener, public juce::DragAndDropTarget
{
public:
    /** The pane draws into this host; the host listens to its own keys and wants the focus. */
    SJuceTimelineViewInfo();
    ~SJuceTimelineViewInfo() override;

    /** Stores the controller and hands it to the pane. */
    void SetProjectController(SQVRProjectController* controller);
    /** The lanes pane, whose stack the header column keeps in step. */
    void SetCrossElements(STimelineViewElements* lanes);
    /** The lanes host: keys go to it and it takes the size after this host. Not owned. */
    void SetElementsHost(SJuceTimelineViewBase* host) noexcept { m_pElementsHost = host; }
    /** Where menus are asked for (the document tab); not owned. */
    void SetMenus(STimelineContextMenus* menus) noexcept { m_pMenus = menus; }
    void PreDestroy();

    STimelineViewInfo& GetPane() noexcept { return m_Pane; }

    void OnAdjustSize() override;
    /** The viewport's width; the height of the stack, at least the viewport's. */
    void AdjustTimelineWidthHeight(bool propagate) override;
    /** A track header opens menu 0, the space below the headers menu 1, anything else none. */
    void ShowContextMenu(const juce::MouseEvent& event);

    void mouseDown(const juce::MouseEvent& event) override;
    void mouseMove(const juce::MouseEvent& event) override;
    void mouseDrag(const juce::MouseEvent& event) override;
    void mouseUp(const juce::MouseEvent& event) override;
    void mouseDoubleClick(const juce::MouseEvent& event) override;
    void paint(juce::Graphics& g) override;
    void resized() override {}
    /** The keyboard focus left the host (its window too loses it): the pane's gesture aborts. */
    void focusLost(FocusChangeType cause) override;
    bool keyPressed(const juce::KeyPress& key, juce::Component* origin) override;

    /** The drags the lanes take, handed to the lanes pane at (0, y), the left edge of the lanes. */
    bool isInterestedInDragSource(const SourceDetails& details) override;
    void itemDragEnter(const SourceDetails& details) override;
    void itemDragMove(const SourceDetails& details) override;
    void itemDragExit(const SourceDetails& details) override;
    void itemDropped(const SourceDetails& details) override;

private:
    static SPoint Point(const juce::MouseEvent& event);

    STimelineViewInfo m_Pane;
    SQVRProjectController* m_pProjectController = nullptr;
    SJuceTimelineViewBase* m_pElementsHost = nullptr;
    STimelineContextMenus* m_pMenus = nullptr;
};
