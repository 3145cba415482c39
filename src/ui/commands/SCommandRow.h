#pragma once
// One application command as a row of a table: its names, category, default keys, who answers
// it, when it is active or ticked and what it does. The rules and the action take the table's
// context (the main window, or a document tab's controllers), so a command's rule lives in one
// place and every menu item of the command shows it through the command manager.

#include <algorithm>
#include <vector>

#include "JuceHeader.h"

/** The keys the tables name: the toolkit's command modifier is Ctrl here. */
struct SCommandKeys
{
    static constexpr int kCmd = juce::ModifierKeys::commandModifier;
    static constexpr int kShift = juce::ModifierKeys::shiftModifier;
    static constexpr int kAlt = juce::ModifierKeys::altModifier;

    static juce::KeyPress Key(int code, int modifiers = 0) { return juce::KeyPress(code, juce::ModifierKeys(modifiers), 0); }
};

/** One command; written with designated initialisers, the fields left out keep their defaults. */
template <class Context>
struct SCommandRow
{
    using Rule = bool (*)(Context&);
    using Action = void (*)(Context&);
    using Name = juce::String (*)(Context&);

    juce::CommandID id = 0;
    const char* name = "";
    const char* description = "";
    const char* category = "";
    std::vector<juce::KeyPress> keys = {};
    /** True: another command target answers and performs it; this table lists it disabled. */
    bool otherTarget = false;
    /** Null: always active. */
    Rule active = nullptr;
    /** Null: never ticked. */
    Rule ticked = nullptr;
    /** Null: performing it does nothing (and counts as done). */
    Action perform = nullptr;
    /** Null: the name above; else the name now (Undo and Redo name their step). */
    Name currentName = nullptr;

    /** The row of an id in the rows, or null. */
    static const SCommandRow* Find(const std::vector<SCommandRow>& rows, juce::CommandID id)
    {
        const auto it = std::find_if(rows.begin(), rows.end(), [id](const SCommandRow& row) { return row.id == id; });
        return it != rows.end() ? &*it : nullptr;
    }

    /** Appends the ids of the rows in their order. */
    static void AddIds(const std::vector<SCommandRow>& rows, juce::Array<juce::CommandID>& ids)
    {
        for (const SCommandRow& row : rows)
            ids.add(row.id);
    }

    /**
        Fills the record as the table answers it. Not live (the context has nothing to ask), or
        for a row another target answers, the command is disabled, not ticked, with its own name.
    */
    void FillInfo(juce::ApplicationCommandInfo& info, Context& context, bool live) const
    {
        const bool answered = live && !otherTarget;
        info.setInfo(answered ? Text(context) : juce::String(name), description, category, 0);
        for (const juce::KeyPress& key : keys)
            info.defaultKeypresses.add(key);
        info.setActive(answered && IsActive(context));
        info.setTicked(answered && IsTicked(context));
    }

    /** The name now. */
    juce::String Text(Context& context) const { return currentName != nullptr ? currentName(context) : juce::String(name); }
    bool IsActive(Context& context) const { return active == nullptr || active(context); }
    bool IsTicked(Context& context) const { return ticked != nullptr && ticked(context); }

    /** Runs the action unless another target answers the row. */
    void Perform(Context& context) const
    {
        if (!otherTarget && perform != nullptr)
            perform(context);
    }
};
