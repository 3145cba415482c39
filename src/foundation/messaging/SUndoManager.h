#pragma once

#include "foundation/messaging/SAction.h"

#include <deque>
#include <functional>
#include <memory>

/**
 * An undo stack and a redo stack of shared actions with a maximum undo depth. A new action
 * closes the one below it, empties the redo stack and, at the depth limit, pushes the oldest
 * action out. Main thread only.
 */
class SUndoManager
{
public:
    using ActionStack = std::deque<std::shared_ptr<SAction>>;

    /** The two stacks, as GetStackSize and GetActionName name them. */
    enum StackKind
    {
        kUndoStack = 0,
        kRedoStack = 1,
    };

    /** @param maximumDepth the most actions the undo stack keeps */
    explicit SUndoManager(long maximumDepth);
    SUndoManager(const SUndoManager&) = delete;
    SUndoManager& operator=(const SUndoManager&) = delete;
    virtual ~SUndoManager();

    /**
     * Finishes the top action and pushes a new one, emptying the redo stack. A null action
     * only finishes the top action.
     */
    virtual void SetLastAction(std::shared_ptr<SAction> action);

    /**
     * Undoes the n newest actions, newest first; nothing unless the undo stack holds n and n
     * is above 0. With keepForRedo set the actions go to the redo stack.
     */
    virtual void Undo(long n, signed char keepForRedo);

    /** Whether the undo stack holds at least n actions. */
    virtual bool CanUndo(long n) const;

    /** Redoes up to n actions, most recently undone first, and puts them back on the undo stack. */
    virtual void Redo(long n);

    /** Whether the redo stack holds at least n actions. */
    virtual bool CanRedo(long n) const;

    /** Removes the n oldest actions of a stack, releasing the manager's references. */
    virtual void DeleteActions(ActionStack& stack, long n);

    /** The number of actions on a stack. */
    long GetStackSize(StackKind kind) const;

    /**
     * The name of the action depth places below the top of a stack (0 = the top); an empty
     * text when the stack holds no such action.
     */
    SString GetActionName(StackKind kind, long depth) const;

    /** The action depth places below the top of a stack, or null. */
    std::shared_ptr<SAction> GetAction(StackKind kind, long depth) const;

    /** Empties both stacks and releases the dropped actions still kept. */
    void ClearUndo();

    /** The most dropped actions KeepDropped keeps; older ones are released at once. */
    static constexpr long kMostKeptDropped = 4;

    /**
     * From now on the actions a new action pushes out (the redo stack it empties, the oldest
     * at the depth limit) are kept until ReleaseDropped instead of being destroyed inside the
     * call that drops them: a large action (a snapshot of a whole project) then goes after the
     * edit that dropped it has been shown. onKept is called each time an action is kept, so
     * that the owner can schedule the release; at most kMostKeptDropped wait, the oldest
     * beyond that go at once. DeleteActions called by others still releases at once.
     */
    void KeepDropped(std::function<void()> onKept);
    /** Releases the dropped actions kept, oldest first. */
    void ReleaseDropped();
    long GetKeptDroppedCount() const { return static_cast<long>(m_Dropped.size()); }

    long GetMaximumDepth() const { return m_lMaximumDepth; }

protected:
    const ActionStack& Stack(StackKind kind) const { return kind == kRedoStack ? m_RedoStack : m_UndoStack; }

    ActionStack m_UndoStack;   // oldest at the front
    ActionStack m_RedoStack;   // most recently undone at the back
    long m_lMaximumDepth;

private:
    /** Drops the n oldest actions of a stack: kept when KeepDropped asked for it, else released. */
    void Drop(ActionStack& stack, long n);

    std::function<void()> m_OnKept;
    ActionStack m_Dropped;     // oldest at the front
};
