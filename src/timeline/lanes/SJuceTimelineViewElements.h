#pragma once
// The toolkit host of the lanes pane: the content of the document tab's lanes viewport, as
// wide as the whole time range and as high as all lanes. It draws the pane, hands it the
// mouse, keeps its size in step with the range and the zoom, keeps the header column and the
// ruler scrolled with it, scrolls by keys, carries out the zoom commands and follows the
// playhead while the project plays.

#include <functional>
#include <optional>

#include "JuceHeader.h"
#include "app/controllers/SProjectMessageListener.h"
#include "timeline/framework/SJuceTimelineViewBase.h"
#include "timeline/lanes/STimelineViewElements.h"

class SDragDropContainer;
class SJuceTimelineViewElementsTitle;
class SJuceTimelineViewInfo;
class STimelineContextMenus;
class SQVRProjectController;
class SQVRViewController;
class STimelineScrollCache;

class SJuceTimelineViewElements : public SJuceTimelineViewBase,
                                  public SProjectMessageListener,
                                  public juce::KeyListener,
                                  public juce::DragAndDropTarget,
                                  private juce::Timer
{
public:
    /** The delay of the context menu after the press. */
    static constexpr int kMenuDelayMs = 50;
    /** Drag events keep coming this often while the mouse rests during a move or size. */
    static constexpr int kDragRepeatMs = 20;
    /** The viewport scrolls when a drag comes this close to its edge, by at most the step a time. */
    static constexpr int kAutoScrollBorder = 30;
    static constexpr int kAutoScrollStep = 20;
    /** What an arrow key scrolls. */
    static constexpr int kLineStep = 22;

    /** Shows a context menu of the document tab at a point of this host. */
    using MenuHandler = std::function<void(int menu, juce::Point<int> point)>;
    /** Told the zoom after a zoom command (the tab moves its slider and stores it). */
    using ZoomHandler = std::function<void(unsigned long zoom)>;

    SJuceTimelineViewElements();
    ~SJuceTimelineViewElements() override;

    /** Stores the controllers and hands them to the pane. */
    void SetProjectController(SQVRProjectController* controller);
    /** The other hosts, set by the document tab; not owned. */
    void SetInfoHost(SJuceTimelineViewInfo* host) noexcept { m_pInfoHost = host; }
    void SetTitleHost(SJuceTimelineViewElementsTitle* host) noexcept { m_pTitleHost = host; }
    void SetMenuHandler(MenuHandler handler) { m_ShowMenu = std::move(handler); }
    /** The document tab's menus, asked with the menu id and the right press; not owned. */
    void SetMenus(STimelineContextMenus* menus) noexcept { m_pMenus = menus; }
    void SetZoomHandler(ZoomHandler handler) { m_ZoomChanged = std::move(handler); }
    void PreDestroy() { m_Pane.PreDestroy(); }

    STimelineViewElements& GetPane() noexcept { return m_Pane; }
    const STimelineViewElements& GetPane() const noexcept { return m_Pane; }
    juce::Point<int> GetLastClickPoint() const noexcept { return m_LastClickPoint; }

    // ----- size and scrolling -----

    /** The header column's size, then this host's. */
    void OnAdjustSize() override;
    /**
        At least the viewport's size: as wide as the range in pixels and as high as the lanes
        and 50 more. With propagate the ruler takes its width and the header column this
        host's vertical scroll position.
    */
    void AdjustTimelineWidthHeight(bool propagate) override;
    /** −1 half the width, −2 the width − 10, −3 0, any other value itself. */
    long GetPosAtPinPosition(long pin) const;
    /** Scrolls so that x lies at the pin's offset; with −3 nothing when x is in view already. */
    bool PutPosInView(long x, long pin);
    /**
        Keeps the playhead in view: past the right edge less 10 px it becomes the left edge,
        before the left edge it goes to seven eighths of the width. The ruler follows.
    */
    void FollowPlayhead();

    // ----- zoom -----

    /** Keeps the playhead (when in view), the range's start, its end or the middle in place. */
    void SetZoom(unsigned long zoom);
    void ZoomIn();
    void ZoomOut();
    /** The zoom one step wider than the one that fits the range, its start at the left edge. */
    void ZoomToRange(const SRangeTime& range);
    void ZoomSelection();
    void ZoomToAll();
    bool CanZoomIn() const;
    bool CanZoomOut() const;
    bool CanZoomSelection() const;
    bool CanZoomToAll() const;
    /** Tells the zoom handler the current zoom. */
    void NotifyOfZoom();

    // ----- toolkit events -----

    void mouseMove(const juce::MouseEvent& e) override;
    void mouseDown(const juce::MouseEvent& e) override;
    void mouseDrag(const juce::MouseEvent& e) override;
    void mouseUp(const juce::MouseEvent& e) override;
    void mouseDoubleClick(const juce::MouseEvent& e) override;
    void paint(juce::Graphics& g) override;
    void resized() override { OnAdjustSize(); }
    void moved() override;
    void parentSizeChanged() override { OnAdjustSize(); }
    void minimisationStateChanged(bool) override { OnAdjustSize(); }
    /** Arrows and Page Up/Down scroll, Home and End move the playhead, Escape ends a gesture under way. */
    bool keyPressed(const juce::KeyPress& key, juce::Component* origin) override;
    /** The live gestures of the lanes, the header column and the ruler pane abort; whether there was one. */
    bool AbortGestures();
    /** The keyboard focus left the host (its window too loses it): the tab's gestures abort. */
    void focusLost(FocusChangeType cause) override;

    // ----- drags from other windows, carrying an SDragDropContainer -----

    bool isInterestedInDragSource(const SourceDetails& details) override;
    /** Enter and move: the pane checks the drop at the point with the modifiers held now. */
    void itemDragEnter(const SourceDetails& details) override;
    void itemDragMove(const SourceDetails& details) override;
    void itemDragExit(const SourceDetails& details) override;
    /** The pane drops, then cleans up. */
    void itemDropped(const SourceDetails& details) override;
    /** The modifier word of the keys held now. */
    static SBitFlags CurrentKeyFlags();

    /** Follows the playhead of this host's project while it plays with auto scroll on. */
    bool OnPlayheadPosChanged(SProjectController* controller, const STime* position) override;

    /** The pane's context type as a menu of the document tab; 0 when none. */
    static int MenuForContextType(unsigned long type);
    /** The menu due after a right click; what the timer runs. */
    void ShowContextMenu(const juce::Point<int>& point);
    bool IsContextMenuPending() const noexcept { return m_bContextMenuPending; }
    /** Drag auto-repeat was started for the current press. */
    bool IsAutoRepeatStarted() const noexcept { return m_bAutoRepeatStarted; }

private:
    void timerCallback() override;
    static bool IsContextPress(const juce::MouseEvent& e);
    static SPoint Point(const juce::MouseEvent& e);
    /** Scrolls horizontally only, and the ruler with it. */
    void ScrollToX(long x);
    long RangeWidth() const;

    STimelineViewElements m_Pane;
    SQVRProjectController* m_pProjectController = nullptr;
    SQVRViewController* m_pViewController = nullptr;
    SJuceTimelineViewInfo* m_pInfoHost = nullptr;
    SJuceTimelineViewElementsTitle* m_pTitleHost = nullptr;
    MenuHandler m_ShowMenu;
    STimelineContextMenus* m_pMenus = nullptr;
    /** The right press the pending menu answers. */
    std::optional<juce::MouseEvent> m_MenuPress;
    ZoomHandler m_ZoomChanged;
    juce::Point<int> m_LastClickPoint;
    STimelineScrollCache* m_pScrollCache = nullptr; // owned by the component as its cached image
    bool m_bContextMenuPending = false;
    /** When the pending menu is due, on the high-resolution millisecond counter. */
    double m_dMenuDueMs = 0.0;
    bool m_bAutoRepeatStarted = false;
};
