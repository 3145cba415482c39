#pragma once

#include "foundation/messaging/SAction.h"

#include <deque>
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

    /** Empties both stacks. */
    void ClearUndo();

    long GetMaximumDepth() const { return m_lMaximumDepth; }

protected:
    const ActionStack& Stack(StackKind kind) const { return kind == kRedoStack ? m_RedoStack : m_UndoStack; }

    ActionStack m_UndoStack;   // oldest at the front
    ActionStack m_RedoStack;   // most recently undone at the back
    long m_lMaximumDepth;
};
