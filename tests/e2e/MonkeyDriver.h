#pragma once
// What the monkeys share: the seeds and the wall-clock budget from the environment, the drawn
// numbers, the action log, and who answers the menus, boxes, dialogs and file panels.
//
// TW_MONKEY_SEED: one seed or a comma-separated list ("fixed": the whole fixed list); without
// it the first seed of the fixed list. TW_MONKEY_SECONDS: the wall-clock budget of each seed
// (60 s). TW_MONKEY_ACTIONS: the most actions of each seed, for a run that must not depend on
// the machine's speed. TW_MONKEY_REPLAY: a monkey's log (its standard output); the seed it names runs again,
// every number drawn taken from the log's lines, and the run ends where the log does.
//
// Every line of the log is "[monkey SEED #INDEX] TEXT {S: N N …}": the action's index, what it
// does, and the numbers the stream S drew for it ("a" the actions, "b" the answers to boxes and
// menus). The numbers are what a replay draws again, in the same order.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "JuceHeader.h"
#include "foundation/files/SFileSpec.h"
#include "mainwindow/dialogs/ImportVideoAudioComponent.h"
#include "mainwindow/dialogs/SImportVideoInfoDlg.h"
#include "mainwindow/dialogs/SRenameTrackDialog.h"
#include "ui/dialogs/SCrossPlatformDlg.h"
#include "ui/dialogs/SFileChooser.h"
#include "ui/dialogs/SJuceAskStringDlg.h"
#include "ui/dialogs/SMessageDialog.h"

namespace monkey
{
/** The seeds a monkey runs when none is given; the first is the ctest run's. */
inline constexpr std::uint32_t kFixedSeeds[] = {20261218U, 4242U, 977U, 31337U, 8675309U};
inline constexpr double kDefaultSeconds = 60.0;

/** The log a replay takes its numbers from; empty when the run draws from its seeds. */
inline std::string ReplayFile()
{
    const char* given = std::getenv("TW_MONKEY_REPLAY");
    return given != nullptr ? std::string(given) : std::string();
}

/** What a log holds for a replay: its seed and, per stream, the numbers in the order drawn. */
struct Recording
{
    std::uint32_t seed = 0;
    std::map<char, std::deque<int>> numbers;
    /** The log's action lines, the numbers left out: what the replay must do again. */
    std::vector<std::string> actions;
};

/** The text of a log line without its numbers. */
inline std::string WithoutNumbers(const std::string& line)
{
    const size_t open = line.rfind(" {");
    return open != std::string::npos && !line.empty() && line.back() == '}' ? line.substr(0, open) : line;
}

/** Reads a monkey's log (other lines of the output are passed over); the first seed it names. */
inline Recording ReadRecording(std::istream& in)
{
    Recording recording;
    bool seen = false;
    for (std::string line; std::getline(in, line);)
    {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (const size_t at = line.find("[monkey "); at == std::string::npos)
            continue;
        else
            line.erase(0, at);
        const size_t hash = line.find(" #");
        const size_t close = line.find("] ");
        if (hash == std::string::npos || close == std::string::npos || hash > close)
            continue;
        const auto seed = static_cast<std::uint32_t>(std::stoul(line.substr(8, hash - 8)));
        if (!seen)
            recording.seed = seed;
        seen = true;
        if (seed != recording.seed)
            break;
        const std::string text = WithoutNumbers(line);
        recording.actions.push_back(text);
        if (text.size() == line.size())
            continue;
        const std::string numbers = line.substr(text.size() + 2, line.size() - text.size() - 3);
        if (numbers.size() < 2 || numbers[1] != ':')
            continue;
        std::deque<int>& stream = recording.numbers[numbers[0]];
        for (const juce::String& number : juce::StringArray::fromTokens(juce::String(numbers.substr(2)), " ", ""))
            if (number.isNotEmpty())
                stream.push_back(number.getIntValue());
    }
    return recording;
}

/** The seeds to run: TW_MONKEY_SEED's, the replayed log's, or the first fixed one. */
inline std::vector<std::uint32_t> Seeds()
{
    if (const std::string replay = ReplayFile(); !replay.empty())
    {
        std::ifstream in(replay);
        return {ReadRecording(in).seed};
    }
    const char* given = std::getenv("TW_MONKEY_SEED");
    if (given == nullptr || *given == '\0')
        return {kFixedSeeds[0]};
    const juce::String text(given);
    if (text.trim() == "fixed")
        return {std::begin(kFixedSeeds), std::end(kFixedSeeds)};
    std::vector<std::uint32_t> seeds;
    for (const juce::String& part : juce::StringArray::fromTokens(text, ",", ""))
        if (part.trim().isNotEmpty())
            seeds.push_back(static_cast<std::uint32_t>(part.trim().getLargeIntValue()));
    return seeds;
}

/** The wall-clock budget of each seed. */
inline double Seconds()
{
    const char* given = std::getenv("TW_MONKEY_SECONDS");
    const double seconds = given != nullptr ? std::atof(given) : 0.0;
    return seconds > 0.0 ? seconds : kDefaultSeconds;
}

/** TW_MONKEY_ACTIONS: how many actions each seed runs at most (within its budget); 0: no limit. */
inline long Actions()
{
    const char* given = std::getenv("TW_MONKEY_ACTIONS");
    const long actions = given != nullptr ? std::atol(given) : 0;
    return actions > 0 ? actions : 0;
}

/**
    Draws from one seed the same way on every machine (no library distribution in between), and
    keeps what it drew until the log takes it. Given numbers to replay, it draws those first.
*/
class Draws
{
public:
    Draws(std::uint32_t seed, char stream) : m_Engine(seed), m_Stream(stream) {}
    /** 0 to n − 1. */
    int Below(int n)
    {
        int value = 0;
        if (!m_Replay.empty())
        {
            value = std::max(0, std::min(n - 1, m_Replay.front()));
            m_Replay.pop_front();
        }
        else if (m_bReplaying)
            m_bEnded = true;
        else
            value = n <= 1 ? 0 : static_cast<int>(m_Engine() % static_cast<std::uint32_t>(n));
        m_Drawn.push_back(value);
        return value;
    }
    /** True with the chance of percent in 100. */
    bool Percent(int percent) { return Below(100) < percent; }
    /** from to to, both included. */
    int Between(int from, int to) { return from + Below(to - from + 1); }
    template <typename T>
    const T& Pick(const std::vector<T>& items)
    {
        return items[static_cast<size_t>(Below(static_cast<int>(items.size())))];
    }

    /** Draws these numbers from now on; when they are all drawn, the stream has ended. */
    void Replay(std::deque<int> numbers)
    {
        m_Replay = std::move(numbers);
        m_bReplaying = true;
    }
    /** A replayed stream asked for more numbers than its log holds. */
    bool HasEnded() const { return m_bEnded || (m_bReplaying && m_Replay.empty()); }

    /** " {S: N N …}" for what was drawn since the last call; empty when nothing was. */
    std::string TakeDrawn()
    {
        if (m_Drawn.empty())
            return {};
        std::string text = std::string(" {") + m_Stream + ":";
        for (const int value : m_Drawn)
            text += " " + std::to_string(value);
        m_Drawn.clear();
        return text + "}";
    }

private:
    std::mt19937 m_Engine;
    char m_Stream;
    std::vector<int> m_Drawn;
    std::deque<int> m_Replay;
    bool m_bReplaying = false;
    bool m_bEnded = false;
};

/** The action stream and the answer stream of one seed, replaying the log when one is given. */
struct Streams
{
    explicit Streams(std::uint32_t seed) : actions(seed, 'a'), answers(seed ^ 0x9e3779b9U, 'b')
    {
        if (const std::string replay = ReplayFile(); !replay.empty())
        {
            std::ifstream in(replay);
            Recording recording = ReadRecording(in);
            if (recording.seed == seed)
            {
                actions.Replay(std::move(recording.numbers['a']));
                answers.Replay(std::move(recording.numbers['b']));
            }
        }
    }
    /** A replay that has done everything its log holds. */
    bool Replayed() const { return actions.HasEnded(); }

    Draws actions;
    Draws answers;
};

/**
    Writes out every action with its index before it runs, with the numbers drawn for it, and
    keeps the lines (a replay's test compares them).
*/
class ActionLog
{
public:
    explicit ActionLog(std::uint32_t seed) : m_Seed(seed) {}

    /** A line of what answered a box, a dialog or a panel, under the index of the action it came in. */
    void WriteAnswer(const juce::String& text, Draws& drawnBy) { Write(m_LastIndex, text, drawnBy); }

    void Write(long index, const juce::String& text, Draws& drawnBy)
    {
        m_LastIndex = index;
        const std::string line =
            "[monkey " + std::to_string(m_Seed) + " #" + std::to_string(index) + "] " + text.toStdString();
        m_Lines.push_back(line);
        // One write per line, so that what other parts of the process print does not split it.
        std::cout << (line + drawnBy.TakeDrawn() + "\n") << std::flush;
    }
    /** The lines written, without their numbers. */
    const std::vector<std::string>& Lines() const { return m_Lines; }

private:
    std::uint32_t m_Seed;
    long m_LastIndex = 0;
    std::vector<std::string> m_Lines;
};

inline juce::String ModifierText(juce::ModifierKeys mods)
{
    juce::String text;
    if (mods.isShiftDown())
        text << "Shift+";
    if (mods.isCtrlDown())
        text << "Ctrl+";
    if (mods.isAltDown())
        text << "Alt+";
    return text;
}

/**
    Chooses in the pop-up menus, which run modally: while a menu is the modal component it
    walks a drawn number of items down (into a sub-menu now and then) and picks the item there,
    or dismisses the menu. Dialog windows are left to their answerers.
*/
class MenuAnswerer : private juce::Timer
{
public:
    using Log = std::function<void(const juce::String&)>;
    MenuAnswerer(Draws& draws, Log log) : m_Draws(draws), m_Log(std::move(log)) { startTimer(10); }
    ~MenuAnswerer() override { stopTimer(); }
    MenuAnswerer(const MenuAnswerer&) = delete;
    MenuAnswerer& operator=(const MenuAnswerer&) = delete;

    /** Answers the modal menu now, if one is showing; true when it did. */
    bool AnswerNow()
    {
        juce::Component* modal = juce::Component::getCurrentlyModalComponent();
        // A menu is a bare component; a window in front (a dialog, the store's window) is not one.
        if (modal == nullptr || dynamic_cast<juce::TopLevelWindow*>(modal) != nullptr || !modal->isShowing())
            return false;
        // A label being edited holds the modal state too: a click elsewhere ends its edit.
        if (dynamic_cast<juce::Label*>(modal) != nullptr)
        {
            m_Log("  label edit ended by a click elsewhere");
            modal->inputAttemptWhenModal();
            return true;
        }
        juce::String text = "  menu:";
        if (m_Draws.Percent(10))
        {
            text << " dismissed";
            m_Log(text);
            modal->keyPressed(juce::KeyPress(juce::KeyPress::escapeKey));
            return true;
        }
        const int downs = m_Draws.Below(14);
        text << " " << downs << " down";
        for (int i = 0; i < downs; ++i)
            modal->keyPressed(juce::KeyPress(juce::KeyPress::downKey));
        if (m_Draws.Percent(20))
        {
            // Into the sub-menu under the highlight, if any; the next tick answers it.
            text << ", right";
            m_Log(text);
            modal->keyPressed(juce::KeyPress(juce::KeyPress::rightKey));
            return true;
        }
        text << ", return";
        m_Log(text);
        modal->keyPressed(juce::KeyPress(juce::KeyPress::returnKey));
        return true;
    }

private:
    void timerCallback() override { AnswerNow(); }

    Draws& m_Draws;
    Log m_Log;
};

/**
    Answers the message boxes, dialogs, prompts and file panels with drawn choices while it
    lives; file panels only ever answer with the folder or files inside it.
*/
class BoxAnswerers
{
public:
    using Log = std::function<void(const juce::String&)>;
    BoxAnswerers(Draws& draws, Log log, std::filesystem::path folder)
        : m_Draws(draws), m_Log(std::move(log)), m_Folder(std::move(folder))
    {
        Install();
    }
    ~BoxAnswerers()
    {
        SMessageDialog::SetAnswerer(nullptr);
        SCrossPlatformDlg::SetAnswerer(nullptr);
        SJuceAskStringDlg::SetAnswerer(nullptr);
        SFileChooser::SetAnswerer(nullptr);
    }
    BoxAnswerers(const BoxAnswerers&) = delete;
    BoxAnswerers& operator=(const BoxAnswerers&) = delete;

    /** The texts of the message boxes answered so far, oldest first. */
    const std::vector<juce::String>& Told() const { return m_Told; }

    /** Every text field of a dialog gets one of a few answers: times, names, nonsense and nothing. */
    void FillEditors(juce::Component& content)
    {
        static const std::vector<juce::String> texts = {"00:00:10:00", "00:01:00:00", "+00:00:02:00", "-5",
                                                        "", "abc", "99:99:99:99", "Monkey"};
        for (juce::Component* child : content.getChildren())
            if (auto* editor = dynamic_cast<juce::TextEditor*>(child))
                editor->setText(m_Draws.Pick(texts), true);
    }

private:
    /** A dialog of the window: each kind as a user might leave it, any other with its fields filled. */
    int AnswerDialog(juce::Component& content)
    {
        // The window's rename-track dialog: the name filled like any field, then OK or Cancel.
        if (auto* rename = dynamic_cast<SRenameTrackDialog*>(&content))
        {
            FillEditors(*rename);
            const int answer = m_Draws.Below(2);
            m_Log("  rename track answered " + juce::String(answer) + " with \"" + rename->GetTrackName() + "\"");
            return answer;
        }
        // The video panel's tips and its import question, should a command reach them.
        if (dynamic_cast<SImportVideoInfoDlg*>(&content) != nullptr)
        {
            m_Log("  video tips answered 1");
            return 1;
        }
        if (dynamic_cast<ImportVideoAudioComponent*>(&content) != nullptr)
        {
            const int answer = m_Draws.Below(4);
            m_Log("  import video's audio answered " + juce::String(answer));
            return answer;
        }
        FillEditors(content);
        const int answer = m_Draws.Below(2);
        m_Log("  dialog " + content.getName() + " answered " + juce::String(answer));
        return answer;
    }

    void Install()
    {
        SMessageDialog::SetAnswerer([this](SMessageDialog& box) {
            m_Told.push_back(box.GetMessageText());
            const int answer = m_Draws.Below(2);
            m_Log("  box \"" + box.GetMessageText().upToFirstOccurrenceOf("\n", false, false) + "\" answered " +
                juce::String(answer));
            return answer;
        });
        SCrossPlatformDlg::SetAnswerer([this](juce::Component& content) { return AnswerDialog(content); });
        SJuceAskStringDlg::SetAnswerer([this](SJuceAskStringDlg& prompt) {
            FillEditors(prompt);
            const int answer = m_Draws.Below(2);
            m_Log("  prompt \"" + prompt.GetTitle() + "\" answered " + juce::String(answer) + " with \"" +
                prompt.GetAskValue() + "\"");
            return answer;
        });
        SFileChooser::SetAnswerer([this](const SFilePanelRequest& request) {
            juce::Array<juce::File> chosen;
            if (m_Draws.Percent(70))
            {
                // Only files of the test's own folder: saves go there, opens take what was saved.
                const juce::File folder(m_Folder.string());
                if (request.kind == SFilePanelRequest::kSaveFile)
                    chosen.add(folder.getChildFile("monkey-" + juce::String(m_Draws.Below(3)) + ".seq"));
                else if (request.kind == SFilePanelRequest::kChooseFolder)
                    chosen.add(folder);
                else
                    for (const juce::File& file : folder.findChildFiles(juce::File::findFiles, false))
                        if (request.shows == nullptr || request.shows(SFileSpec::FromNativePath(file.getFullPathName().toStdString(), false)))
                        {
                            chosen.add(file);
                            break;
                        }
            }
            m_Log("  panel \"" + request.title + "\" answered " +
                (chosen.isEmpty() ? juce::String("Cancel") : chosen.getFirst().getFileName()));
            return chosen;
        });
    }

    Draws& m_Draws;
    Log m_Log;
    std::filesystem::path m_Folder;
    std::vector<juce::String> m_Told;
};
} // namespace monkey
