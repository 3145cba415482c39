#pragma once
// Test pieces of the title panes: a timeline document under its controllers on a Virtual
// device whose playback runs and never advances, the ruler pane's host in a real window with
// a viewport, mouse events sent through the window's peer as the toolkit receives them, and a
// ruler pane that writes down what it is asked to repaint.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "JuceHeader.h"
#include "app/commands/SQVRCommandController.h"
#include "app/controllers/ControllerFixture.h"
#include "app/controllers/SQVRViewController.h"
#include "engine/device/CVirtualAudioIODeviceType.h"
#include "sequence/markers/SElementMarker.h"
#include "sequence/tracks/SSeqTrackEdit.h"
#include "timeline/lanes/LaneFixture.h"
#include "timeline/titles/SElementsMarkersItem.h"
#include "timeline/titles/SElementsRulerItem.h"
#include "timeline/titles/SJuceTimelineViewElementsTitle.h"
#include "timeline/titles/STimelineViewElementsTitle.h"
#include "ui/draw/SDraw.h"

namespace titles
{
class TitlesTest : public ControllerTest
{
protected:
    void SetUp() override
    {
        ControllerTest::SetUp();
        CVirtualDeviceConfig device = VirtualDevice("Held Device");
        device.realTime = false;
        device.gate = [] { return false; };
        CVirtualAudioIODeviceType::setDevices({device});
        m_pLook = std::make_unique<lanes::LaneEnvironment>();
    }
    void TearDown() override
    {
        m_pLook.reset();
        ControllerTest::TearDown();
    }

    static bool HasDisplay() { return juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() != nullptr; }

public:
    using ControllerTest::AddTrack;
    using ControllerTest::Place;
    using ControllerTest::Xml;

private:
    std::unique_ptr<lanes::LaneEnvironment> m_pLook;
};

/** A timeline document 60 s long (a clip ends there), under its controllers. */
struct Document
{
    explicit Document(TitlesTest& test)
    {
        test.Place(*TitlesTest::AddTrack(project), 59.0);
        SBroadcast::Get()->BroadcastAllWaiting();
        controller.Initialize();
        view = controller.GetViewController();
        command = dynamic_cast<SQVRCommandController*>(controller.GetCommandController());
    }
    ~Document() { SBroadcast::Get()->BroadcastAllWaiting(); }

    /** A marker of the type at the time, straight into the model (no undo step). */
    std::shared_ptr<SElementMarker> AddMarker(double at, const char16_t* name = u"",
                                              SElementMarker::eMarkerType type = SElementMarker::eMarkerPlain)
    {
        auto marker = std::make_shared<SElementMarker>();
        marker->SetName(SString(name));
        marker->SetMarkerType(type);
        Markers()->AddElement(marker, STime(at));
        SBroadcast::Get()->BroadcastAllWaiting();
        return marker;
    }
    std::vector<double> MarkerTimes() const
    {
        std::vector<double> times;
        for (const SElementPtr& marker : Markers()->GetElementList())
            times.push_back(marker->GetStart().GetSeconds());
        return times;
    }
    std::vector<bool> MarkerSelection() const
    {
        std::vector<bool> selected;
        for (const SElementPtr& marker : Markers()->GetElementList())
            selected.push_back(marker->IsSelected());
        return selected;
    }
    /** The master marker track as it is now (an undo puts a copy in its place). */
    SSeqTrackEdit* Markers() const { return project.GetMasterMarkerTrack(); }
    SSoundController& Sound() const { return *controller.GetSoundController(); }

    SDocumentData project;
    SQVRProjectController controller{&project};
    SQVRViewController* view = nullptr;
    SQVRCommandController* command = nullptr;
};

/** A ruler pane on a component of its own, writing down every rectangle it is asked to repaint. */
class SpyRulerPane : public STimelineViewElementsTitle
{
public:
    using STimelineViewElementsTitle::Invalidate;
    void Invalidate(const SRect& rect) const override
    {
        repaints.push_back(rect);
        STimelineViewElementsTitle::Invalidate(rect);
    }
    mutable std::vector<SRect> repaints;
};

/** A ruler pane over [start, end] at the scale, on an off-screen component as wide as the range. */
struct PaneRig
{
    PaneRig(Document& doc, double start, double end, double secondsPerPixel)
    {
        pane.SetComponent(&host);
        pane.SetController(&doc.controller);
        pane.SetMaxRange(STime(start), STime(end));
        pane.SetScale(STime(secondsPerPixel));
        pane.Initialize();
        host.setSize(static_cast<int>((end - start) / secondsPerPixel), static_cast<int>(pane.GetTimelineHeight()));
        pane.repaints.clear();
    }
    ~PaneRig()
    {
        pane.PreDestroy();
        pane.RemoveAll();
        pane.SetComponent(nullptr);
    }
    PaneRig(const PaneRig&) = delete;
    PaneRig& operator=(const PaneRig&) = delete;

    SElementsRulerItem& Ruler() const { return *pane.GetRulerItem(); }
    SElementsMarkersItem& Markers() const { return *pane.GetMarkersItem(); }
    /** A point on the marker lane's flags' row at x. */
    SPoint OnLane(long x) const { return SPoint(x, Markers().GetTop() + 10); }

    /** The pane drawn over the area (the whole host when empty) into a fresh image. */
    juce::Image Paint(SRect area = SRect()) const
    {
        if (area.IsEmpty())
            area = SRect(0, 0, host.getWidth(), host.getHeight());
        juce::Image image(juce::Image::ARGB, host.getWidth(), host.getHeight(), true);
        juce::Graphics g(image);
        g.fillAll(juce::Colours::black);
        SDraw draw(g);
        pane.Draw(draw, area);
        return image;
    }

    SpyRulerPane pane;
    juce::Component host;
};

/**
    The ruler pane's host in a viewport in a real window: mouse events go in through the
    window's peer, so the toolkit turns them into presses, drags, releases and double clicks.
*/
struct TitleWindow
{
    TitleWindow(Document& doc, double start, double end, double secondsPerPixel, int width = 800)
    {
        host.SetProjectController(&doc.controller);
        host.GetPane().SetMaxRange(STime(start), STime(end));
        host.GetPane().SetScale(STime(secondsPerPixel));
        host.GetPane().Initialize();
        host.AdjustTimelineWidthHeight(false);
        viewport.setScrollBarsShown(false, false);
        viewport.setViewedComponent(&host, false);
        viewport.setBounds(0, 0, width, host.getHeight());
        window.setSize(width, host.getHeight() + 400);
        window.addAndMakeVisible(viewport);
        window.addToDesktop(0);
        window.setVisible(true);
    }
    ~TitleWindow()
    {
        // No button stays down for the next test's window.
        Send(0.0f, 0.0f, juce::ModifierKeys());
        window.removeFromDesktop();
        host.PreDestroy();
    }
    TitleWindow(const TitleWindow&) = delete;
    TitleWindow& operator=(const TitleWindow&) = delete;

    STimelineViewElementsTitle& Pane() { return host.GetPane(); }
    /** The x in the window of a time (the viewport's scrolling taken off). */
    float X(double t) { return static_cast<float>(Pane().TimeToPos(STime(t)) - viewport.getViewPositionX()); }
    float RulerY() const { return 8.0f; }
    float LaneY() { return static_cast<float>(Pane().GetMarkersItem()->GetTop() + 10); }

    /** Moves the pointer with the buttons and keys given; each event comes a step later than the last. */
    void Send(float x, float y, juce::ModifierKeys mods, juce::int64 after = 30)
    {
        m_Time += after;
        juce::ModifierKeys::currentModifiers = mods;
        window.getPeer()->handleMouseEvent(juce::MouseInputSource::InputSourceType::mouse, {x, y}, mods,
                                           juce::MouseInputSource::defaultPressure, 0.0f, m_Time);
        // The message loop delivers the project's messages between two events of the mouse.
        SBroadcast::Get()->BroadcastAllWaiting();
    }
    void Press(float x, float y, juce::ModifierKeys keys = {}, juce::int64 after = 1000)
    {
        Send(x, y, keys.withFlags(juce::ModifierKeys::leftButtonModifier), after);
    }
    void Drag(float x, float y, juce::ModifierKeys keys = {})
    {
        Send(x, y, keys.withFlags(juce::ModifierKeys::leftButtonModifier));
    }
    void Release(float x, float y, juce::ModifierKeys keys = {}) { Send(x, y, keys.withoutMouseButtons()); }
    void Click(float x, float y, juce::ModifierKeys keys = {})
    {
        Press(x, y, keys);
        Release(x, y, keys);
    }
    void DoubleClick(float x, float y, juce::ModifierKeys keys = {})
    {
        Press(x, y, keys);
        Release(x, y, keys);
        Press(x, y, keys, 60);
        Release(x, y, keys);
    }
    void RightPress(float x, float y)
    {
        Send(x, y, juce::ModifierKeys(juce::ModifierKeys::rightButtonModifier), 1000);
        Send(x, y, juce::ModifierKeys());
    }

    juce::Component window;
    juce::Viewport viewport;
    SJuceTimelineViewElementsTitle host;

private:
    juce::int64 m_Time = juce::Time::currentTimeMillis();
};

inline const juce::ModifierKeys kCtrl{juce::ModifierKeys::ctrlModifier};
inline const juce::ModifierKeys kShift{juce::ModifierKeys::shiftModifier};
} // namespace titles
