/*
 * Lets a test drive an SQVRViewController without real panes and compare what it asked of all
 * four, in one sequence. Building a Set registers its fakes; their recording calls append to the
 * Set's log through a shared reference, and Take returns the joined text and clears it, so each
 * comparison covers just the calls since the last. Plain queries such as TimeToPos,
 * MarkerExistsAt, GetMaxStartTime and the expand and size states answer without logging. The view
 * controller must outlive the Set, whose destructor calls it.
 */
#pragma once
// Recording stand-ins for the four panes a view controller talks to: every call is written to
// one shared log as "pane.Call(arguments)", in the order the calls came, and the answers the
// view controller reads (marker hits, expand and size states, the scale) are set by the test.

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "app/controllers/SQVRViewController.h"
#include "app/controllers/SViewPanes.h"
#include "foundation/text/SString.h"
#include "foundation/types/SBitFlags.h"
#include "foundation/types/SRect.h"
#include "sequence/tracks/SSeqTrackBase.h"

namespace panes
{
using Log = std::vector<std::string>;

// "%g" keeps six significant digits and drops trailing zeros: 2.0 is logged as "2", 0.25 as
// "0.25", and 1234.5678 as "1234.57". Times that differ only beyond the sixth digit therefore read
// the same in the log.
inline std::string Seconds(const STime& time)
{
    char text[32];
    std::snprintf(text, sizeof text, "%g", time.GetSeconds());
    return text;
}

// No zero padding, so expected strings must use the shortest form: flags of 0 give "0x0" and 47
// gives "0x2f".
inline std::string Hex(const SBitFlags& flags)
{
    char text[16];
    std::snprintf(text, sizeof text, "0x%x", static_cast<unsigned>(flags.m_Flags));
    return text;
}

// A null track is a legal argument and must not be dereferenced, so it is logged as "null".
inline std::string TrackName(const SSeqTrackBase* track)
{
    return track != nullptr ? Utf8(track->GetName()) : "null";
}

/** The log's entries joined by "|". */
inline std::string Joined(const Log& log)
{
    std::string text;
    // The separator goes in front of each entry once text holds something, so an empty log gives
    // "" and a single entry has no bar.
    for (const std::string& entry : log)
        text += (text.empty() ? "" : "|") + entry;
    return text;
}

class Corner : public SViewCornerPane
{
public:
    explicit Corner(Log& log) : m_Log(log) {}
    // A const method can still record: m_Log is a reference, and the constness of the pane does
    // not reach the log behind it.
    void Invalidate() const override { m_Log.push_back("corner.Invalidate"); }

private:
    // Not owned; the log has to outlive the pane.
    Log& m_Log;
};

class Header : public SViewHeaderPane
{
public:
    explicit Header(Log& log) : m_Log(log) {}
    void Initialize() override { m_Log.push_back("header.Initialize"); }
    void RemoveAll() override { m_Log.push_back("header.RemoveAll"); }
    void OnDocumentChanged(const SBitFlags& flags) override { m_Log.push_back("header.OnDocumentChanged(" + Hex(flags) + ")"); }
    bool TrackChanged(const SSeqTrackBase* track, const SBitFlags& flags) override
    {
        m_Log.push_back("header.TrackChanged(" + TrackName(track) + "," + Hex(flags) + ")");
        // The answer is fixed: a test can check that the call came, but cannot make the pane
        // answer true.
        return false;
    }
    void PlayheadPosChange(const STime& time) override { m_Log.push_back("header.PlayheadPosChange(" + Seconds(time) + ")"); }
    void ExpandSubTracks(bool expand) override { m_Log.push_back(std::string("header.ExpandSubTracks(") + (expand ? "1" : "0") + ")"); }
    long GetSubTracksExpandState() const override { return expandState; }
    void SizeTrack(bool sized) override { m_Log.push_back(std::string("header.SizeTrack(") + (sized ? "1" : "0") + ")"); }
    long GetTrackSizeState() const override { return sizeState; }
    void AdjustTrackHeight() override { m_Log.push_back("header.AdjustTrackHeight"); }

    // Set by the test alone. ExpandSubTracks and SizeTrack only log, so calling them leaves these
    // two answers as they were.
    long expandState = 0;
    long sizeState = 0;

private:
    Log& m_Log;
};

class Ruler : public SViewRulerPane
{
public:
    explicit Ruler(Log& log) : m_Log(log) {}
    void Initialize() override { m_Log.push_back("ruler.Initialize"); }
    void Invalidate() const override { m_Log.push_back("ruler.Invalidate"); }
    bool TrackChanged(const SSeqTrackBase* track, const SBitFlags& flags) override
    {
        m_Log.push_back("ruler.TrackChanged(" + TrackName(track) + "," + Hex(flags) + ")");
        return false;
    }
    void PlayheadPosChange(const STime& time) override { m_Log.push_back("ruler.PlayheadPosChange(" + Seconds(time) + ")"); }
    void OnRefVideoChanged() override { m_Log.push_back("ruler.OnRefVideoChanged"); }
    // The sign is tested first, so -1 means no marker even when asked about a time of -1 second,
    // while 0 is a real marker at the start. The match is STime's own equality, with no tolerance
    // in pixels.
    bool MarkerExistsAt(const STime& time) const override { return markerAt >= 0.0 && STime(markerAt) == time; }
    void SetCurrAsPlayheadGhostPos() override { m_Log.push_back("ruler.SetCurrAsPlayheadGhostPos"); }
    void ErasePlayheadGhost() override { m_Log.push_back("ruler.ErasePlayheadGhost"); }

    /** Where a marker is drawn; negative for none. */
    double markerAt = -1.0;

private:
    Log& m_Log;
};

class Lanes : public SViewLanesPane
{
public:
    explicit Lanes(Log& log) : m_Log(log) {}
    void Initialize() override { m_Log.push_back("lanes.Initialize"); }
    void Invalidate() const override { m_Log.push_back("lanes.Invalidate"); }
    // The flags are left out of the entry, so a test cannot tell from the log which ones were
    // passed.
    void AdjustTimelineStartEnd(const SBitFlags&) override { m_Log.push_back("lanes.AdjustTimelineStartEnd"); }
    bool TrackChanged(const SSeqTrackBase* track, const SBitFlags& flags) override
    {
        m_Log.push_back("lanes.TrackChanged(" + TrackName(track) + "," + Hex(flags) + ")");
        return false;
    }
    void PlayheadPosChange(const STime& time) override { m_Log.push_back("lanes.PlayheadPosChange(" + Seconds(time) + ")"); }
    void SetShowWave(bool show) override { m_Log.push_back(std::string("lanes.SetShowWave(") + (show ? "1" : "0") + ")"); }
    void WaveDataLoaded(SSoundFile*) override { m_Log.push_back("lanes.WaveDataLoaded"); }
    /** pixelsPerSecond to the second. */
    long TimeToPos(const STime& time) const override { return static_cast<long>(time.GetSeconds() * pixelsPerSecond); }
    // Logs the range but ignores it for the answer, which is fitZoom whatever the start and end.
    unsigned long CalcZoomForRange(const STime& start, const STime& end) const override
    {
        m_Log.push_back("lanes.CalcZoomForRange(" + Seconds(start) + "," + Seconds(end) + ")");
        return fitZoom;
    }
    STime GetMaxStartTime() const override { return offset; }
    STime SetTimelineOffset(const STime& wanted) override
    {
        m_Log.push_back("lanes.SetTimelineOffset(" + Seconds(wanted) + ")");
        // The log holds the offset asked for, while the one stored and returned is what accept
        // made of it. With an accept that caps at 5, asking for 8 logs
        // "lanes.SetTimelineOffset(8)" and GetMaxStartTime answers 5 from then on.
        offset = accept ? accept(wanted) : wanted;
        return offset;
    }
    void BringPtIntoView(long x, long y) const override
    {
        m_Log.push_back("lanes.BringPtIntoView(" + std::to_string(x) + "," + std::to_string(y) + ")");
    }
    void BringSelectionIntoView(const STime& time) override
    {
        m_Log.push_back("lanes.BringSelectionIntoView(" + Seconds(time) + ")");
    }
    void InsertHitFile(const SString& set, const SString& file, const SPoint& point) override
    {
        m_Log.push_back("lanes.InsertHitFile(" + Utf8(set) + "," + Utf8(file) + "," + std::to_string(point.x) + "," +
                        std::to_string(point.y) + ")");
    }
    void InsertSoundFile(SSoundFile*, const SPoint& point) override
    {
        m_Log.push_back("lanes.InsertSoundFile(" + std::to_string(point.x) + "," + std::to_string(point.y) + ")");
    }

    // TimeToPos truncates the product: at 100 a time of 1.239 s lands on 123. The timeline offset
    // is not subtracted.
    double pixelsPerSecond = 100.0;
    unsigned long fitZoom = 47;
    STime offset{0.0};
    /** What SetTimelineOffset makes of the offset asked for; empty takes it as it is. */
    std::function<STime(const STime&)> accept;

private:
    Log& m_Log;
};

/** The four fakes on one log, registered with a view controller for their lifetime. */
struct Set
{
    explicit Set(SQVRViewController& view) : m_View(view), corner(log), header(log), ruler(log), lanes(log)
    {
        view.SetCornerPane(&corner);
        view.SetHeaderPane(&header);
        view.SetRulerPane(&ruler);
        view.SetLanesPane(&lanes);
    }
    // Runs before the members are destroyed, so the view controller lets go of each pane while it
    // still exists.
    ~Set()
    {
        m_View.SetCornerPane(nullptr);
        m_View.SetHeaderPane(nullptr);
        m_View.SetRulerPane(nullptr);
        m_View.SetLanesPane(nullptr);
    }
    // A copy's panes would still write to the first Set's log, and its destructor would unregister
    // the first Set's panes.
    Set(const Set&) = delete;
    Set& operator=(const Set&) = delete;

    /** The calls so far, joined, and the log emptied. */
    std::string Take()
    {
        std::string text = Joined(log);
        log.clear();
        return text;
    }

private:
    SQVRViewController& m_View;

public:
    // Declared ahead of the panes because members are built in this order and destroyed in
    // reverse: the log exists before a pane binds to it and goes after the last one.
    Log log;
    Corner corner;
    Header header;
    Ruler ruler;
    Lanes lanes;
};
} // namespace panes
