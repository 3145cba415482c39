/*
 * Moves shared actions between an undo and a redo deque, both with their top at the back, so that
 * trimming always takes from the front. SetLastAction pushes out old actions through Drop, which
 * either releases them or parks them in a third deque until ReleaseDropped. Undo and Redo carry
 * actions across from one top to the other.
 */
#include "foundation/messaging/SUndoManager.h"

#include <algorithm>
#include <iterator>

SUndoManager::SUndoManager(long maximumDepth)
    : m_lMaximumDepth(maximumDepth)
{
}

SUndoManager::~SUndoManager()
{
    ClearUndo();
}

void SUndoManager::SetLastAction(std::shared_ptr<SAction> action)
{
    // Done before the null check, so a null action can serve to close the open one.
    if (!m_UndoStack.empty() && !m_UndoStack.back()->IsFinished())
        m_UndoStack.back()->Finish();
    if (action == nullptr)
        return;
    Drop(m_RedoStack, static_cast<long>(m_RedoStack.size()));
    // Makes room before the push: with a maximum of 3 and 3 actions held, 3 - 3 + 1 = 1 goes. A
    // maximum below 1 counts as 1, so the new action always fits.
    const long excess = static_cast<long>(m_UndoStack.size()) - std::max(m_lMaximumDepth, 1L) + 1;
    if (excess > 0)
        Drop(m_UndoStack, excess);
    m_UndoStack.push_back(std::move(action));
}

void SUndoManager::Undo(long n, signed char keepForRedo)
{
    // All or nothing, unlike Redo, which runs as far as its stack reaches.
    if (n <= 0 || !CanUndo(n))
        return;
    for (long i = 0; i < n; ++i)
    {
        std::shared_ptr<SAction> action = std::move(m_UndoStack.back());
        m_UndoStack.pop_back();
        // The top action may still be open, and it is closed before it is undone.
        if (!action->IsFinished())
            action->Finish();
        action->Undo();
        if (keepForRedo)
            m_RedoStack.push_back(std::move(action));
    }
}

bool SUndoManager::CanUndo(long n) const
{
    return static_cast<long>(m_UndoStack.size()) >= n;
}

void SUndoManager::Redo(long n)
{
    for (long i = 0; i < n && !m_RedoStack.empty(); ++i)
    {
        std::shared_ptr<SAction> action = std::move(m_RedoStack.back());
        m_RedoStack.pop_back();
        action->Redo();
        m_UndoStack.push_back(std::move(action));
    }
}

bool SUndoManager::CanRedo(long n) const
{
    return static_cast<long>(m_RedoStack.size()) >= n;
}

void SUndoManager::DeleteActions(ActionStack& stack, long n)
{
    const long count = std::clamp(n, 0L, static_cast<long>(stack.size()));
    stack.erase(stack.begin(), stack.begin() + count);
}

long SUndoManager::GetStackSize(StackKind kind) const
{
    return static_cast<long>(Stack(kind).size());
}

std::shared_ptr<SAction> SUndoManager::GetAction(StackKind kind, long depth) const
{
    const ActionStack& stack = Stack(kind);
    if (depth < 0 || depth >= static_cast<long>(stack.size()))
        return nullptr;
    // With three actions, depth 0 reads index 2, the top, and depth 2 reads index 0.
    return stack[stack.size() - 1 - static_cast<std::size_t>(depth)];
}

SString SUndoManager::GetActionName(StackKind kind, long depth) const
{
    const std::shared_ptr<SAction> action = GetAction(kind, depth);
    return action != nullptr ? action->GetName() : SString();
}

void SUndoManager::ClearUndo()
{
    // Cleared directly rather than through Drop, so nothing is parked and the callback does not
    // run.
    m_UndoStack.clear();
    m_RedoStack.clear();
    ReleaseDropped();
}

void SUndoManager::KeepDropped(std::function<void()> onKept)
{
    m_OnKept = std::move(onKept);
}

void SUndoManager::Drop(ActionStack& stack, long n)
{
    if (!m_OnKept)
    {
        DeleteActions(stack, n);
        return;
    }
    const long count = std::clamp(n, 0L, static_cast<long>(stack.size()));
    if (count == 0)
        return;
    std::move(stack.begin(), stack.begin() + count, std::back_inserter(m_Dropped));
    stack.erase(stack.begin(), stack.begin() + count);
    // With 3 kept and 3 more dropped, 6 - 4 = 2 of the oldest go.
    const long excess = static_cast<long>(m_Dropped.size()) - kMostKeptDropped;
    if (excess > 0)
        DeleteActions(m_Dropped, excess);
    // Called last, when both deques are settled, so the callback may look at them.
    m_OnKept();
}

void SUndoManager::ReleaseDropped()
{
    // Released one by one from a stack of our own, so that an action destroyed here may
    // drop more without meeting a half-emptied container.
    ActionStack dropped;
    dropped.swap(m_Dropped);
    while (!dropped.empty())
        dropped.pop_front();
}
