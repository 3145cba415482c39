// The timeline monkey: the application shell on the small demo with the main window and
// one document tab, driven by random actions drawn from a seed for a wall-clock budget. Every
// action is written out with its index before it runs, so a crash or a sanitizer report names
// the action that caused it, and the same seed draws the same actions again. Every 50 actions,
// and at the end, the tab and the project are checked for what must always hold; at the end the
// project is saved, reopened, and undone and redone step by step back to the saved file.
//
// The seeds, the budget and the replay of a log are MonkeyDriver.h's; the first seed's budget
// includes the shell's start, so a slow machine runs fewer actions, not longer.

#include "e2e/WindowRoadFixture.h"
#include "e2e/MonkeyDriver.h"

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <random>
#include <set>

#include "app/shell/windows/SDragDropContainer.h"
#include "engine/device/CDeviceManager.h"
#include "engine/device/CVirtualAudioIODeviceType.h"
#include "foundation/messaging/SStSuspendChanges.h"
#include "library/records/SCueInfo.h"
#include "mainwindow/commands/SMasterCommandTable.h"
#include "mainwindow/dialogs/ImportVideoAudioComponent.h"
#include "mainwindow/dialogs/SImportVideoInfoDlg.h"
#include "mainwindow/dialogs/SRenameTrackDialog.h"
#include "mainwindow/window/SMasterWindow.h"
#include "timeline/document/STimelineCommandTable.h"
#include "project/document/SProjectData.h"
#include "sequence/automation/SParamBase.h"
#include "sequence/sound/SSoundFileMgr.h"
#include "sequence/tracks/SSeqTrack.h"
#include "sequence/tracks/SSeqTrackEdit.h"
#include "support/ScopedEnvironment.h"
#include "timeline/document/SJuceTimelineView.h"
#include "timeline/headers/STimelineLabelItem.h"
#include "timeline/headers/TimelineRows.h"
#include "timeline/lanes/STimelineElementItem.h"
#include "timeline/titles/SElementsRulerItem.h"
#include "ui/dialogs/SCrossPlatformDlg.h"
#include "ui/dialogs/SFileChooser.h"
#include "ui/dialogs/SJuceAskStringDlg.h"

namespace
{
using monkey::ModifierText;
constexpr int kCheckEvery = 50;

/**
    The monkey over one window: it draws an action, writes it out with its index and runs it
    through the window's peer (mouse and keys), the command manager or the document's transport,
    then lets the message loop deliver what the action queued.
*/
class Monkey
{
public:
    Monkey(std::uint32_t seed, SMasterWindow& window, const std::filesystem::path& folder)
        : m_Seed(seed), m_Streams(seed), m_Draw(m_Streams.actions), m_Answers(m_Streams.answers), m_Log(seed),
          m_Window(window), m_Folder(folder)
    {
        std::filesystem::create_directories(m_Folder);
        m_Menus = std::make_unique<monkey::MenuAnswerer>(m_Answers, [this](const juce::String& text) { Answer(text); });
        CollectKeys();
        for (const SDemoLibraryInfo& library : GetDemoLibraries(eDemoSet::kSmall))
            for (const SDemoCue& demo : library.cues)
                if (SCueInfo cue; SLibraryMgr::Get()->GetCueFromID(demo.id, cue))
                    m_Cues.push_back(std::make_unique<SCueInfo>(cue));
        WriteTone(m_Folder / "Monkey Tone.wav");
    }
    ~Monkey() { m_Menus.reset(); }
    Monkey(const Monkey&) = delete;
    Monkey& operator=(const Monkey&) = delete;

    long Index() const { return m_Index; }
    /** A replay that has done every action of its log. */
    bool Replayed() const { return m_Streams.Replayed(); }
    std::string Where() const { return "seed " + std::to_string(m_Seed) + ", action " + std::to_string(m_Index); }

    /** Draws and runs one action. */
    void Step()
    {
        ++m_Index;
        const int kind = m_Draw.Below(100);
        if (kind < 14)
            Command();
        else if (kind < 26)
            Key();
        else if (kind < 46)
            Click();
        else if (kind < 62)
            Drag();
        else if (kind < 70)
            DoubleClick();
        else if (kind < 78)
            RightClick();
        else if (kind < 86)
            Zoom();
        else if (kind < 90)
            Scrub();
        else if (kind < 94)
            PlayOrStop();
        else if (kind < 98)
            Drop();
        else
            PlaceCue();
        Settle();
    }

    /** The tab in front; the monkey keeps exactly one. */
    SJuceTimelineView& Document() const { return *m_Window.GetCurrentDocument(); }

private:
    // ----- what the user does -----

    void Log(const juce::String& text) { m_Log.Write(m_Index, text, m_Draw); }
    /** A line of what answered a box or a menu, with the answers' numbers. */
    void Answer(const juce::String& text) { m_Log.Write(m_Index, text, m_Answers); }

    /**
        The commands the monkey may invoke: the tab's, Select All, the View toggles and the
        Playback commands; not those that open or close tabs, open dialogs or quit.
    */
    static bool MayInvoke(juce::CommandID id)
    {
        return STimelineCommandTable::Find(id) != nullptr || id == 0x210a || id == 0x2204 ||
               (id >= 0x2208 && id <= 0x220b) || (id >= 0x2500 && id <= 0x2504);
    }

    /**
        Every command the manager knows or a target of its chain (the tab first, then the window)
        answers, in a fixed order, without those MayInvoke leaves out.
    */
    std::vector<juce::CommandID> Commands() const
    {
        juce::ApplicationCommandManager& commands = m_Window.GetCommandManager();
        std::set<juce::CommandID> ids;
        for (int i = 0; i < commands.getNumCommands(); ++i)
            ids.insert(commands.getCommandForIndex(i)->commandID);
        std::set<juce::ApplicationCommandTarget*> asked;
        for (juce::ApplicationCommandTarget* target = commands.getFirstCommandTarget(0);
             target != nullptr && asked.insert(target).second; target = target->getNextCommandTarget())
        {
            juce::Array<juce::CommandID> answered;
            target->getAllCommands(answered);
            ids.insert(answered.begin(), answered.end());
        }
        std::vector<juce::CommandID> list;
        for (const juce::CommandID id : ids)
            if (MayInvoke(id))
                list.push_back(id);
        return list;
    }

    void Command()
    {
        juce::ApplicationCommandManager& commands = m_Window.GetCommandManager();
        const std::vector<juce::CommandID> ids = Commands();
        if (ids.empty())
            return;
        const juce::CommandID id = m_Draw.Pick(ids);
        juce::ApplicationCommandInfo info(id);
        juce::ApplicationCommandTarget* target = commands.getTargetForCommand(id, info);
        const bool enabled = target != nullptr && (info.flags & juce::ApplicationCommandInfo::isDisabled) == 0;
        Log("command 0x" + juce::String::toHexString(id) + " " + info.shortName + (enabled ? "" : " (disabled)"));
        if (enabled)
            commands.invokeDirectly(id, false);
    }

    /** The keys of the command manager's default mappings and the lanes' scrolling keys. */
    void CollectKeys()
    {
        juce::ApplicationCommandManager& commands = m_Window.GetCommandManager();
        for (int i = 0; i < commands.getNumCommands(); ++i)
        {
            const juce::ApplicationCommandInfo* info = commands.getCommandForIndex(i);
            if (!MayInvoke(info->commandID))
                continue;
            for (const juce::KeyPress& key : commands.getKeyMappings()->getKeyPressesAssignedToCommand(info->commandID))
                m_Keys.push_back(key);
        }
        for (int code : {juce::KeyPress::upKey, juce::KeyPress::downKey, juce::KeyPress::leftKey,
                         juce::KeyPress::rightKey, juce::KeyPress::pageUpKey, juce::KeyPress::pageDownKey,
                         juce::KeyPress::homeKey, juce::KeyPress::endKey, juce::KeyPress::deleteKey,
                         juce::KeyPress::backspaceKey, juce::KeyPress::returnKey, juce::KeyPress::escapeKey})
            m_Keys.emplace_back(code);
    }

    void Key()
    {
        const juce::KeyPress& key = m_Draw.Pick(m_Keys);
        Log("key " + key.getTextDescription());
        juce::ModifierKeys::currentModifiers = key.getModifiers();
        m_Window.getPeer()->handleKeyPress(key);
        juce::ModifierKeys::currentModifiers = juce::ModifierKeys();
    }

    /** A pane of the tab: its viewport, where the monkey's points fall. */
    struct Pane
    {
        const char* name;
        juce::Component* area;
    };

    Pane DrawPane()
    {
        SJuceTimelineView& tab = Document();
        const std::vector<Pane> panes = {{"corner", &tab.GetCornerHost()},
                                         {"ruler", &tab.GetRulerViewport()},
                                         {"headers", &tab.GetHeaderViewport()},
                                         {"lanes", &tab.GetLanesViewport()},
                                         {"lanes", &tab.GetLanesViewport()}};
        return m_Draw.Pick(panes);
    }

    /** A random point of the component, in the window's coordinates. */
    juce::Point<float> DrawPoint(juce::Component& area)
    {
        // The part of the component that the document shows (a viewed component is larger).
        const juce::Rectangle<int> shown =
            area.getLocalBounds().getIntersection(area.getLocalArea(&Document(), Document().getLocalBounds()));
        const juce::Rectangle<int> bounds = shown.isEmpty() ? area.getLocalBounds() : shown;
        const juce::Point<int> local(bounds.getX() + m_Draw.Below(std::max(1, bounds.getWidth())),
                                     bounds.getY() + m_Draw.Below(std::max(1, bounds.getHeight())));
        return m_Window.getLocalPoint(&area, local).toFloat();
    }

    juce::ModifierKeys DrawModifiers()
    {
        int flags = 0;
        if (m_Draw.Percent(20))
            flags |= juce::ModifierKeys::shiftModifier;
        if (m_Draw.Percent(15))
            flags |= juce::ModifierKeys::ctrlModifier;
        if (m_Draw.Percent(10))
            flags |= juce::ModifierKeys::altModifier;
        return juce::ModifierKeys(flags);
    }

    /** One mouse event through the window's peer, `after` ms after the last one. */
    void Send(juce::Point<float> at, juce::ModifierKeys mods, juce::int64 after)
    {
        m_Time = std::max(m_Time + after, juce::Time::currentTimeMillis());
        juce::ModifierKeys::currentModifiers = mods;
        m_Window.getPeer()->handleMouseEvent(juce::MouseInputSource::InputSourceType::mouse, at, mods,
                                             juce::MouseInputSource::defaultPressure, 0.0f, m_Time);
        // The message loop delivers the project's messages between two events of the mouse.
        SBroadcast::Get()->BroadcastAllWaiting();
    }

    static juce::ModifierKeys Left(juce::ModifierKeys mods)
    {
        return mods.withFlags(juce::ModifierKeys::leftButtonModifier);
    }

    void Click()
    {
        const Pane pane = DrawPane();
        const juce::Point<float> at = DrawPoint(*pane.area);
        const juce::ModifierKeys mods = DrawModifiers();
        Log(juce::String("click ") + pane.name + " " + ModifierText(mods) + at.toString());
        Send(at, mods, 1000);
        Send(at, Left(mods), 10);
        Send(at, mods, 30);
        WaitForMenus();
    }

    void DoubleClick()
    {
        const Pane pane = DrawPane();
        const juce::Point<float> at = DrawPoint(*pane.area);
        const juce::ModifierKeys mods = DrawModifiers();
        Log(juce::String("double click ") + pane.name + " " + ModifierText(mods) + at.toString());
        Send(at, mods, 1000);
        Send(at, Left(mods), 10);
        Send(at, mods, 30);
        Send(at, Left(mods), 60);
        Send(at, mods, 30);
        WaitForMenus();
    }

    void RightClick()
    {
        const Pane pane = DrawPane();
        const juce::Point<float> at = DrawPoint(*pane.area);
        const juce::ModifierKeys mods = DrawModifiers();
        Log(juce::String("right click ") + pane.name + " " + ModifierText(mods) + at.toString());
        Send(at, mods, 1000);
        Send(at, mods.withFlags(juce::ModifierKeys::rightButtonModifier), 10);
        Send(at, mods, 30);
        WaitForMenus();
    }

    /**
        A press, a few moves and a release: some moves stay within the 5 px threshold, some go
        to other points of the window (out of the pane, where the viewport scrolls), and the
        modifiers may change on the way.
    */
    void Drag()
    {
        const Pane pane = DrawPane();
        const juce::Point<float> from = DrawPoint(*pane.area);
        juce::ModifierKeys mods = DrawModifiers();
        const int moves = m_Draw.Between(1, 6);
        juce::String text = juce::String("drag ") + pane.name + " " + ModifierText(mods) + from.toString();
        std::vector<juce::Point<float>> path;
        juce::Point<float> at = from;
        for (int i = 0; i < moves; ++i)
        {
            const int how = m_Draw.Below(4);
            if (how == 0)
                at = at + juce::Point<float>(static_cast<float>(m_Draw.Between(-6, 6)),
                                             static_cast<float>(m_Draw.Between(-6, 6)));
            else if (how == 1)
                at = DrawPoint(*DrawPane().area);
            else
                at = DrawPoint(*pane.area);
            path.push_back(at);
            text << " > " << at.toString();
        }
        const bool changeKeys = m_Draw.Percent(15);
        const juce::ModifierKeys changed = changeKeys ? DrawModifiers() : mods;
        if (changeKeys)
            text << " (then " << ModifierText(changed) << ")";
        Log(text);
        Send(from, mods, 1000);
        Send(from, Left(mods), 10);
        for (size_t i = 0; i < path.size(); ++i)
        {
            if (i == path.size() / 2)
                mods = changed;
            Send(path[i], Left(mods), 25);
        }
        Send(at, mods, 25);
        WaitForMenus();
    }

    /** The zoom strip: a button clicked, or the slider dragged. */
    void Zoom()
    {
        SJuceTimelineView& tab = Document();
        const int which = m_Draw.Below(4);
        juce::Component* target = which == 0   ? static_cast<juce::Component*>(&tab.GetZoomInButton())
                                  : which == 1 ? static_cast<juce::Component*>(&tab.GetZoomOutButton())
                                  : which == 2 ? static_cast<juce::Component*>(&tab.GetZoomAllButton())
                                               : static_cast<juce::Component*>(&tab.GetZoomSlider());
        const juce::Point<float> from = DrawPoint(*target);
        const juce::Point<float> to = which == 3 ? DrawPoint(*target) : from;
        Log("zoom " + (which == 3 ? juce::String("slider ") + from.toString() + " > " + to.toString()
                                                      : target->getName()));
        Send(from, {}, 1000);
        Send(from, Left({}), 10);
        if (which == 3)
            Send(to, Left({}), 25);
        Send(to, {}, 25);
    }

    /** A scrub along the ruler's time row: a press and a few moves to other times, then the release. */
    void Scrub()
    {
        SJuceTimelineView& tab = Document();
        SJuceTimelineViewElementsTitle& ruler = tab.GetRulerHost();
        const SElementsRulerItem* row = ruler.GetPane().GetRulerItem();
        const int top = row != nullptr ? static_cast<int>(row->GetTop()) : 0;
        const int height = row != nullptr ? std::max(2, static_cast<int>(row->GetHeight())) : 10;
        auto point = [&](juce::Point<float> inViewport) {
            return juce::Point<float>(inViewport.x, static_cast<float>(m_Window.getLocalPoint(&ruler, juce::Point<int>(0, top)).y +
                                                                       1 + m_Draw.Below(height - 1)));
        };
        const juce::Point<float> from = point(DrawPoint(tab.GetRulerViewport()));
        const int moves = m_Draw.Between(1, 5);
        std::vector<juce::Point<float>> path;
        juce::String text = "scrub ruler " + from.toString();
        for (int i = 0; i < moves; ++i)
        {
            path.push_back(point(DrawPoint(tab.GetRulerViewport())));
            text << " > " << path.back().toString();
        }
        Log(text);
        Send(from, {}, 1000);
        Send(from, Left({}), 10);
        for (const juce::Point<float>& at : path)
            Send(at, Left({}), 25);
        Send(path.back(), {}, 25);
    }

    /** Play or stop on the Virtual device: the transport command, or the document's own calls. */
    void PlayOrStop()
    {
        const int how = m_Draw.Below(3);
        if (how == 0)
        {
            Log("play/stop command");
            m_Window.GetCommandManager().invokeDirectly(SMasterCommandTable::kPlayStop, false);
        }
        else if (how == 1)
        {
            Log("play");
            Document().OnPlay(false);
        }
        else
        {
            Log("stop");
            Document().OnStop();
        }
    }

    /** A sound file of the user's for the file drops: three seconds of a quiet tone. */
    static void WriteTone(const std::filesystem::path& file)
    {
        constexpr double kRate = 44100.0;
        juce::AudioBuffer<float> tone(2, static_cast<int>(3 * kRate));
        for (int i = 0; i < tone.getNumSamples(); ++i)
            for (int c = 0; c < 2; ++c)
                tone.setSample(c, i, 0.25f * static_cast<float>(std::sin(2.0 * juce::MathConstants<double>::pi * 440.0 * i / kRate)));
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatWriter> writer(
            wav.createWriterFor(new juce::FileOutputStream(juce::File(file.string())), kRate, 2, 16, {}, 0));
        ASSERT_NE(writer, nullptr);
        writer->writeFromAudioSampleBuffer(tone, 0, tone.getNumSamples());
    }

    /** The tone as an open sound file, opened for the bin when it is not open (any more). */
    SSoundFile* ToneFile() const
    {
        const SFileSpec tone = SFileSpec::FromNativePath((m_Folder / "Monkey Tone.wav").string(), false);
        if (SSoundFile* open = SSoundFileMgr::Get()->GetSoundFile(tone))
            return open;
        SSoundFileMgr::Get()->ImportSpec(tone, false);
        return SSoundFileMgr::Get()->GetSoundFile(tone);
    }

    /**
        A drag from the monkey's own source over the lanes or the header column, carrying a cue,
        a sound file or a copy of one of the project's tracks: it enters, moves over a few
        points with Shift or Alt held or not, and is dropped or leaves again.
    */
    void Drop()
    {
        SJuceTimelineView& tab = Document();
        const bool onHeaders = m_Draw.Percent(25);
        juce::Component& host = onHeaders ? static_cast<juce::Component&>(tab.GetHeaderHost())
                                          : static_cast<juce::Component&>(tab.GetLanesHost());
        juce::DragAndDropTarget& target = onHeaders ? static_cast<juce::DragAndDropTarget&>(tab.GetHeaderHost())
                                                    : static_cast<juce::DragAndDropTarget&>(tab.GetLanesHost());
        juce::Component& shown = onHeaders ? static_cast<juce::Component&>(tab.GetHeaderViewport())
                                           : static_cast<juce::Component&>(tab.GetLanesViewport());
        const int kind = m_Draw.Below(3);
        const int pick = m_Draw.Below(1000);
        std::vector<juce::Point<int>> path;
        juce::String text = juce::String("drop ") + (kind == 0 ? "cue" : kind == 1 ? "file" : "track") + " #" +
                            juce::String(pick) + " on the " + (onHeaders ? "headers" : "lanes");
        for (int i = m_Draw.Between(1, 4); i > 0; --i)
        {
            path.push_back(host.getLocalPoint(&m_Window, DrawPoint(shown).toInt()));
            text << " > " << path.back().toString();
        }
        int flags = 0;
        if (m_Draw.Percent(25))
            flags |= juce::ModifierKeys::shiftModifier;
        if (m_Draw.Percent(15))
            flags |= juce::ModifierKeys::altModifier;
        const bool dropped = m_Draw.Percent(80);
        text << " " << ModifierText(juce::ModifierKeys(flags)) << (dropped ? " dropped" : " left");

        SDragDropContainer::Ptr container;
        if (kind == 0 && !m_Cues.empty())
            container = SDragDropContainer::ForCue(m_Cues[static_cast<size_t>(pick) % m_Cues.size()].get(), &m_Source);
        else if (kind == 1)
            container = SDragDropContainer::ForSoundFile(ToneFile(), &m_Source);
        else
        {
            // A copy of a group or audio track of the project, as the Curator hands over a track.
            SSeqTrack::TrackList tracks;
            Document().GetDocument().GetTracks(
                tracks, static_cast<SSeqTrackBase::eTrackUsage>(SSeqTrackBase::eUsageGroup | SSeqTrackBase::eUsageAudio),
                SSeqTrackBase::eTrackSearchAny);
            if (!tracks.empty())
            {
                std::shared_ptr<SSeqTrackBase> copy;
                {
                    SStSuspendChanges suspend;
                    copy = tracks[static_cast<size_t>(pick) % tracks.size()]->MakeCopy();
                }
                if (auto track = std::dynamic_pointer_cast<SSeqTrack>(copy))
                {
                    container = SDragDropContainer::ForTrack(track.get(), 0, pick % 2 == 0, &m_Source);
                    container->KeepAlive(track);
                }
            }
        }
        Log(text);
        if (container == nullptr || (kind == 1 && container->GetSoundFile() == nullptr))
        {
            Log("  nothing to drag");
            return;
        }
        const juce::var description = container->ToDescription();
        auto at = [&](juce::Point<int> point) { return juce::DragAndDropTarget::SourceDetails(description, &m_Source, point); };
        if (!target.isInterestedInDragSource(at(path.front())))
        {
            Log("  not taken");
            return;
        }
        juce::ModifierKeys::currentModifiers = juce::ModifierKeys(flags);
        target.itemDragEnter(at(path.front()));
        for (size_t i = 1; i < path.size(); ++i)
            target.itemDragMove(at(path[i]));
        if (dropped)
            target.itemDropped(at(path.back()));
        else
            target.itemDragExit(at(path.back()));
        juce::ModifierKeys::currentModifiers = juce::ModifierKeys();
    }

    /** A demo cue placed as the application places what another window hands over (message 10). */
    void PlaceCue()
    {
        std::vector<const SDemoCue*> cues;
        for (const SDemoLibraryInfo& library : GetDemoLibraries(eDemoSet::kSmall))
            for (const SDemoCue& demo : library.cues)
                cues.push_back(&demo);
        const SDemoCue* demo = m_Draw.Pick(cues);
        const double at = m_Draw.Below(1200) / 10.0;
        const double length = m_Draw.Between(1, 40) / 2.0;
        Log("place cue " + juce::String(demo->id) + " at " + juce::String(at) + " s for " + juce::String(length) +
            " s");
        SCueInfo cue;
        if (SLibraryMgr::Get()->GetCueFromID(demo->id, cue))
            Document().InsertCue(&cue, SRangeTime(at, at + length));
    }

    /** A context menu a press asked for opens a moment later; the monkey waits for it to be over. */
    void WaitForMenus()
    {
        SJuceTimelineView& tab = Document();
        EXPECT_TRUE(PumpUntil([&] {
            return !tab.GetLanesHost().IsContextMenuPending() && !tab.GetRulerHost().IsContextMenuPending();
        })) << Where();
    }

    /** What the action queued: asynchronous updates, the broadcast of the project's messages. */
    void Settle()
    {
        juce::ModifierKeys::currentModifiers = juce::ModifierKeys();
        SBroadcast::Get()->BroadcastAllWaiting();
        juce::MessageManager::getInstance()->runDispatchLoopUntil(1);
        SBroadcast::Get()->BroadcastAllWaiting();
    }

    std::uint32_t m_Seed;
    monkey::Streams m_Streams;
    monkey::Draws& m_Draw;
    monkey::Draws& m_Answers;
    monkey::ActionLog m_Log;
    SMasterWindow& m_Window;
    std::filesystem::path m_Folder;
    monkey::BoxAnswerers m_Boxes{m_Answers, [this](const juce::String& text) { Answer(text); }, m_Folder};
    std::vector<juce::KeyPress> m_Keys;
    std::vector<std::unique_ptr<SCueInfo>> m_Cues;
    /** Where the monkey's drags come from, as another window's list would be. */
    juce::Component m_Source;
    std::unique_ptr<monkey::MenuAnswerer> m_Menus;
    long m_Index = 0;
    juce::int64 m_Time = juce::Time::currentTimeMillis();
};

// ----- what always holds -----

/** Row i of the header column and of the lanes is one track, and every row's track is the project's. */
::testing::AssertionResult RowsPaired(SJuceTimelineView& tab, SProjectData& project)
{
    STimelineViewInfo& headers = tab.GetHeaderHost().GetPane();
    if (::testing::AssertionResult paired = headers::RowsPaired(headers, tab.GetLanesHost().GetPane()); !paired)
        return paired;
    for (long i = 0; i < headers.GetItemCount(); ++i)
    {
        const std::shared_ptr<SSeqTrackBase> track = headers.GetHeader(i)->GetTrack();
        if (track == nullptr || project.FindTrackIndex(track.get()) < 0)
            return ::testing::AssertionFailure() << "row " << i << " shows a track that is not the project's";
    }
    return ::testing::AssertionSuccess();
}

/** Every track's elements in start order, each starting at or after the end of the one before. */
::testing::AssertionResult ElementsInOrder(const SProjectData& project)
{
    constexpr double kTolerance = 1e-5;
    SSeqTrack::TrackList tracks;
    project.GetTracks(tracks,
                      static_cast<SSeqTrackBase::eTrackUsage>(SSeqTrackBase::eUsageGroup | SSeqTrackBase::eUsageAudio |
                                                              SSeqTrackBase::eUsageMarkers),
                      SSeqTrackBase::eTrackSearchAny);
    for (const std::shared_ptr<SSeqTrackBase>& track : tracks)
    {
        const auto* edit = dynamic_cast<const SSeqTrackEdit*>(track.get());
        if (edit == nullptr)
            continue;
        for (unsigned long i = 1; i < edit->GetNumElements(); ++i)
        {
            const SElementPtr before = edit->GetElement(i - 1);
            const SElementPtr element = edit->GetElement(i);
            if (element->GetStart().GetSeconds() < before->GetStart().GetSeconds() - kTolerance)
                return ::testing::AssertionFailure() << "track \"" << Utf8(track->GetName()) << "\": element " << i
                                                     << " at " << element->GetStart().GetSeconds()
                                                     << " s starts before element " << i - 1 << " at "
                                                     << before->GetStart().GetSeconds() << " s";
            if (element->GetStart().GetSeconds() < before->GetEnd().GetSeconds() - kTolerance)
                return ::testing::AssertionFailure() << "track \"" << Utf8(track->GetName()) << "\": element " << i
                                                     << " at " << element->GetStart().GetSeconds()
                                                     << " s overlaps element " << i - 1 << " ending at "
                                                     << before->GetEnd().GetSeconds() << " s";
        }
    }
    return ::testing::AssertionSuccess();
}

/** The selection summary as the project holds it equals one counted afresh. */
::testing::AssertionResult SummaryFresh(SProjectData& project)
{
    auto set = [](const auto& list) {
        std::set<const void*> pointers;
        for (const auto& item : list)
            pointers.insert(item.get());
        return pointers;
    };
    const auto held = std::make_tuple(set(project.GetSelectedElements()), set(project.GetSelectedMarkers()),
                                      set(project.GetSelectedVolumes()), set(project.GetSelectedMixes()),
                                      project.GetSelectionStart().GetSeconds(), project.GetSelectionEnd().GetSeconds());
    project.ClearSummary();
    const auto fresh = std::make_tuple(set(project.GetSelectedElements()), set(project.GetSelectedMarkers()),
                                       set(project.GetSelectedVolumes()), set(project.GetSelectedMixes()),
                                       project.GetSelectionStart().GetSeconds(), project.GetSelectionEnd().GetSeconds());
    if (held == fresh)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "the summary holds " << std::get<0>(held).size() << " elements, "
                                         << std::get<1>(held).size() << " markers, " << std::get<2>(held).size()
                                         << " volume points, " << std::get<3>(held).size() << " mix points from "
                                         << std::get<4>(held) << " to " << std::get<5>(held)
                                         << " s; counted afresh " << std::get<0>(fresh).size() << ", "
                                         << std::get<1>(fresh).size() << ", " << std::get<2>(fresh).size() << ", "
                                         << std::get<3>(fresh).size() << ", from " << std::get<4>(fresh) << " to "
                                         << std::get<5>(fresh) << " s";
}

/** The shell with the main window on the small demo, its documents played on the Virtual device. */
class TimelineMonkeyTest : public WindowRoadTest
{
protected:
    void SetUp() override
    {
        WindowRoadTest::SetUp();
        m_Devices.Set(CDeviceManager::kDeviceTypeVariable, CVirtualAudioIODeviceType::kTypeName);
    }

    /** The shell started, its boxes answered, once the library's scan has found the demo's cues. */
    ::testing::AssertionResult Start()
    {
        if (::testing::AssertionResult started = StartShell(); !started)
            return started;
        AnswerBoxes();
        // The library's scan finds the cues' files on its own thread and holds the catalogue
        // until it ends; the cues are placed after it.
        if (!m_pScanWatch->WaitForEnd())
            return ::testing::AssertionFailure() << "the library's scan did not end within 60 s";
        const bool found = PumpUntil([] {
            for (const SDemoLibraryInfo& library : GetDemoLibraries(eDemoSet::kSmall))
                for (const SDemoCue& demo : library.cues)
                {
                    SCueInfo cue;
                    if (!SLibraryMgr::Get()->GetCueFromID(demo.id, cue) || !cue.GetPath().IsValid() ||
                        !cue.GetPath().Exists())
                        return false;
                }
            return true;
        });
        if (!found)
            return ::testing::AssertionFailure() << "the library's scan did not find the demo's cues";
        m_pWindow->setSize(1400, 800);
        return ::testing::AssertionSuccess();
    }

    /** The small demo's cues, placed one after the other on the new document's timeline. */
    static void PlaceDemoCues(SJuceTimelineView& tab)
    {
        double at = 2.0;
        for (const SDemoLibraryInfo& library : GetDemoLibraries(eDemoSet::kSmall))
            for (const SDemoCue& demo : library.cues)
            {
                SCueInfo cue;
                if (!SLibraryMgr::Get()->GetCueFromID(demo.id, cue))
                    continue;
                EXPECT_TRUE(tab.InsertCue(&cue, SRangeTime(at, at + 12.0))) << demo.id;
                at += 16.0;
            }
        Flush();
    }

    /** File > Save As to the file, the panel answered with it; the file's whole text, empty when none was written. */
    std::string SaveAs(const std::filesystem::path& file)
    {
        const juce::File target(file.string());
        SFileChooser::SetAnswerer([target](const SFilePanelRequest&) { return juce::Array<juce::File>{target}; });
        m_pWindow->GetCommandManager().invokeDirectly(SMasterCommandTable::kSaveAs, false);
        SFileChooser::SetAnswerer(nullptr);
        Flush();
        return target.existsAsFile() ? road::Contents(SFileSpec::FromNativePath(file.string(), false)) : std::string();
    }

    /** File > Open of the file, the panel answered with it. */
    void Open(const std::filesystem::path& file)
    {
        const juce::File target(file.string());
        SFileChooser::SetAnswerer([target](const SFilePanelRequest&) { return juce::Array<juce::File>{target}; });
        m_pWindow->GetCommandManager().invokeDirectly(SMasterCommandTable::kOpen, false);
        SFileChooser::SetAnswerer(nullptr);
        Flush();
    }

    ScopedEnvironment m_Devices;
};

/** Two texts equal, or the first line where they part with a few lines around it. */
::testing::AssertionResult SameText(const std::string& expected, const std::string& actual)
{
    if (expected == actual)
        return ::testing::AssertionSuccess();
    const juce::StringArray a = juce::StringArray::fromLines(juce::String(expected));
    const juce::StringArray b = juce::StringArray::fromLines(juce::String(actual));
    int line = 0;
    while (line < a.size() && line < b.size() && a[line] == b[line])
        ++line;
    auto excerpt = [line](const juce::StringArray& lines) {
        juce::String text;
        for (int i = std::max(0, line - 6); i < std::min(lines.size(), line + 4); ++i)
            text << (i == line ? "> " : "  ") << lines[i] << "\n";
        return text;
    };
    return ::testing::AssertionFailure() << "the texts part at line " << line + 1 << ":\nexpected\n"
                                         << excerpt(a) << "actual\n" << excerpt(b);
}

TEST_F(TimelineMonkeyTest, RandomActionsKeepTheTabAndTheProjectSound)
{
    // The first seed's budget counts from here, so that the shell's start is part of it.
    auto budgetStart = std::chrono::steady_clock::now();
    ASSERT_TRUE(Start());
    SMasterWindow& window = *m_pWindow;
    const double seconds = monkey::Seconds();
    const long most = monkey::Actions();
    const std::vector<std::uint32_t> seeds = monkey::Seeds();
    ASSERT_FALSE(seeds.empty()) << "TW_MONKEY_SEED names no seed";

    for (const std::uint32_t seed : seeds)
    {
        SCOPED_TRACE("seed " + std::to_string(seed));
        const std::filesystem::path folder = m_Environment->Root() / ("monkey-" + std::to_string(seed));
        window.GetCommandManager().invokeDirectly(SMasterCommandTable::kNew, false);
        ASSERT_EQ(window.GetNumDocuments(), 1);
        PlaceDemoCues(*window.GetCurrentDocument());
        ASSERT_TRUE(PumpUntil([&] { return window.GetFocusedPlayer() == window.GetCurrentDocument(); }));

        std::string saved;
        {
            Monkey monkey(seed, window, folder);
            std::cout << "[monkey " << seed << "] " << seconds << " s" << std::endl;
            const auto start = std::chrono::steady_clock::now();
            const auto end = budgetStart + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                               std::chrono::duration<double>(seconds));
            auto check = [&] {
                SJuceTimelineView& tab = monkey.Document();
                EXPECT_TRUE(RowsPaired(tab, tab.GetDocument())) << monkey.Where();
                EXPECT_TRUE(ElementsInOrder(tab.GetDocument())) << monkey.Where();
                EXPECT_TRUE(SummaryFresh(tab.GetDocument())) << monkey.Where();
            };
            while (std::chrono::steady_clock::now() < end && (most == 0 || monkey.Index() < most) && !HasFailure() &&
                   !monkey.Replayed())
            {
                monkey.Step();
                ASSERT_EQ(window.GetNumDocuments(), 1) << monkey.Where();
                if (monkey.Index() % kCheckEvery == 0)
                    check();
            }
            const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            std::cout << "[monkey " << seed << "] " << monkey.Index() << " actions in " << elapsed << " s: "
                      << static_cast<double>(monkey.Index()) / elapsed << " actions/s" << std::endl;
            monkey.Document().OnStop();
            Flush();
            check();
            ASSERT_FALSE(HasFailure()) << monkey.Where();
        }

        // Saved, every undo step undone and each of them redone: the same file again. (Steps the
        // monkey had undone before the save stay undone: redoing them goes past the saved state.)
        SJuceTimelineView& tab = *window.GetCurrentDocument();
        saved = SaveAs(folder / "final.seq");
        ASSERT_FALSE(saved.empty()) << "the final save wrote nothing";
        ASSERT_FALSE(tab.IsModified());
        int undone = 0;
        while (tab.CanUndo() && tab.Undo())
        {
            ++undone;
            Flush();
        }
        EXPECT_TRUE(RowsPaired(tab, tab.GetDocument()));
        EXPECT_TRUE(ElementsInOrder(tab.GetDocument()));
        int redone = 0;
        while (redone < undone && tab.CanRedo() && tab.Redo())
        {
            ++redone;
            Flush();
        }
        EXPECT_EQ(undone, redone) << "steps undone that could not be redone";
        EXPECT_TRUE(RowsPaired(tab, tab.GetDocument()));
        EXPECT_FALSE(tab.IsModified()) << "back at the saved step";
        EXPECT_TRUE(SameText(saved, SaveAs(folder / "redone.seq"))) << undone << " steps undone and redone";

        // Closed (clean, so nothing is asked) and opened again: the same file.
        ASSERT_TRUE(window.CloseCurrentDocument(false));
        ASSERT_EQ(window.GetNumDocuments(), 0);
        Open(folder / "final.seq");
        ASSERT_EQ(window.GetNumDocuments(), 1);
        SJuceTimelineView& reopened = *window.GetCurrentDocument();
        EXPECT_TRUE(RowsPaired(reopened, reopened.GetDocument()));
        EXPECT_TRUE(SameText(saved, SaveAs(folder / "reopened.seq")));
        ASSERT_TRUE(window.CloseCurrentDocument(false));
        budgetStart = std::chrono::steady_clock::now();
    }
}
} // namespace
