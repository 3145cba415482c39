#pragma once
// The toolkit host of the ruler pane: it draws the pane, hands it the mouse, scrolls only
// horizontally with the lanes and opens the marker lane's context menus a moment after the
// press, once the press has selected the marker under the mouse.

#include <functional>

#include "JuceHeader.h"
#include "timeline/framework/SJuceTimelineViewBase.h"
#include "timeline/titles/STimelineViewElementsTitle.h"

class SQVRProjectController;
class SQVRViewController;

class SJuceTimelineViewElementsTitle : public SJuceTimelineViewBase, public juce::KeyListener, private juce::Timer
{
public:
    /** The marker lane's menus: 2 when no marker is selected, 3 when one is. */
    static constexpr int kMenuAddMarker = 2;
    static constexpr int kMenuMarker = 3;
    /** The delay of the context menu after the press. */
    static constexpr int kMenuDelayMs = 50;

    /** Shows a context menu of the document tab at a point of this host. */
    using MenuHandler = std::function<void(int menu, juce::Point<int> point)>;

    SJuceTimelineViewElementsTitle();
    ~SJuceTimelineViewElementsTitle() override;

    void SetProjectController(SQVRProjectController* controller);
    void PreDestroy() { m_Pane.PreDestroy(); }
    /** The lanes host, which takes the keys, and the lanes pane; set by the document tab. */
    void SetElementsHost(juce::KeyListener* host) { m_pElementsHost = host; }
    void SetElementsPane(STimelineViewBase* pane) { m_pElementsPane = pane; }
    /** Who opens the context menus (the document tab). */
    void SetMenuHandler(MenuHandler handler) { m_ShowMenu = std::move(handler); }

    /** Scrolls so the visible area starts at the time; the vertical position stays. */
    void ScrollToPos(const STime& time);
    /** The width of the whole range and the height of the pane's rows. */
    void AdjustTimelineWidthHeight(bool propagate) override;
    /** The time under the last press, for the marker commands of the context menu. */
    STime GetContextTime() const;
    /** Menu 2 or 3 when the point lies on the marker lane; elsewhere nothing. */
    void ShowContextMenu(const juce::Point<int>& point);

    STimelineViewElementsTitle& GetPane() noexcept { return m_Pane; }
    const STimelineViewElementsTitle& GetPane() const noexcept { return m_Pane; }
    bool IsContextMenuPending() const noexcept { return m_bContextMenuPending; }

    void mouseDown(const juce::MouseEvent& e) override;
    void mouseMove(const juce::MouseEvent& e) override;
    void mouseDrag(const juce::MouseEvent& e) override;
    void mouseUp(const juce::MouseEvent& e) override;
    void mouseDoubleClick(const juce::MouseEvent& e) override;
    void paint(juce::Graphics& g) override;
    void resized() override {}
    /** The keyboard focus left the host (its window too loses it): the pane's gesture aborts. */
    void focusLost(FocusChangeType cause) override;
    bool keyPressed(const juce::KeyPress& key, juce::Component* origin) override;

private:
    void timerCallback() override;
    static bool IsContextPress(const juce::MouseEvent& e);
    static SPoint Point(const juce::MouseEvent& e) { return SPoint(e.x, e.y); }

    STimelineViewElementsTitle m_Pane;
    juce::Point<int> m_LastClickPoint;
    bool m_bContextMenuPending = false;
    bool m_bAutoRepeatStarted = false;
    SQVRViewController* m_pViewController = nullptr;
    juce::KeyListener* m_pElementsHost = nullptr;
    STimelineViewBase* m_pElementsPane = nullptr;
    MenuHandler m_ShowMenu;
};
