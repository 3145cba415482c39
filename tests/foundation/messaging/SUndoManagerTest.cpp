/*
 * Checks how an undo manager moves actions between its undo and redo stacks and when it lets go of
 * them. SetLastAction puts an action on top of the undo stack, Undo moves actions from there to
 * the redo stack, Redo moves them back, and a new action empties the redo stack. Since the actions
 * are shared pointers, the tests read the reference count to see whether the manager still holds
 * one. With KeepDropped in force, dropped actions wait for ReleaseDropped instead of going at
 * once.
 */
#include <gtest/gtest.h>

#include "foundation/messaging/SUndoManager.h"

#include <memory>
#include <string>
#include <vector>

namespace
{
/** An action that counts the calls the manager makes on it. */
class CountingAction : public SAction
{
public:
    explicit CountingAction(const char* name)
        : SAction(nullptr, true, 0)
    {
        SString text;
        text.AssignMultiByteString(name);
        SetName(text);
    }
    void Undo() override
    {
        // The count is added to the base behaviour and does not replace it, so tests can still ask
        // the action whether it is undone.
        ++m_nUndos;
        SAction::Undo();
    }
    void Redo() override
    {
        ++m_nRedos;
        SAction::Redo();
    }
    int m_nUndos = 0;
    int m_nRedos = 0;
};

// The returned pointer is the test's own reference. The count is 2 while the manager holds the
// action too, and 1 once the manager has released it.
std::shared_ptr<CountingAction> Push(SUndoManager& manager, const char* name)
{
    auto action = std::make_shared<CountingAction>(name);
    manager.SetLastAction(action);
    return action;
}

TEST(SUndoManagerTest, DepthLimitDropsTheOldestAction)
{
    SUndoManager manager(20);
    auto oldest = Push(manager, "edit 1");
    for (int i = 2; i <= 21; ++i)
        Push(manager, "edit");
    EXPECT_EQ(manager.GetStackSize(SUndoManager::kUndoStack), 20);
    // CanUndo asks whether that many steps can be taken together: 21 actions went in, 20 were
    // kept, so 20 is possible and 21 is not.
    EXPECT_TRUE(manager.CanUndo(20));
    EXPECT_FALSE(manager.CanUndo(21));
    EXPECT_EQ(oldest.use_count(), 1) << "the manager released the dropped action";
}

TEST(SUndoManagerTest, NewActionFinishesThePreviousAndEmptiesRedo)
{
    SUndoManager manager(20);
    auto first = Push(manager, "first");
    EXPECT_FALSE(first->IsFinished()) << "the top action stays open";
    auto second = Push(manager, "second");
    EXPECT_TRUE(first->IsFinished());
    manager.Undo(1, true);
    EXPECT_TRUE(manager.CanRedo(1));
    Push(manager, "third");
    EXPECT_FALSE(manager.CanRedo(1));
    // A count of 1 shows that the redo step was really released when the third action arrived, and
    // not merely hidden from CanRedo.
    EXPECT_EQ(second.use_count(), 1);

    // A null action only closes the top action.
    manager.SetLastAction(nullptr);
    EXPECT_TRUE(manager.GetAction(SUndoManager::kUndoStack, 0)->IsFinished());
    // The first and the third action; the null was not pushed as an entry of its own.
    EXPECT_EQ(manager.GetStackSize(SUndoManager::kUndoStack), 2);
    EXPECT_EQ(manager.GetStackSize(SUndoManager::kRedoStack), 0);
}

TEST(SUndoManagerTest, UndoAndRedoWalkTheStacks)
{
    SUndoManager manager(20);
    auto a = Push(manager, "a");
    auto b = Push(manager, "b");
    auto c = Push(manager, "c");
    // Index 0 is the top of the stack, the action that would be undone next.
    EXPECT_EQ(manager.GetActionName(SUndoManager::kUndoStack, 0).GetMultiByteString(), std::string("c"));
    EXPECT_EQ(manager.GetActionName(SUndoManager::kUndoStack, 1).GetMultiByteString(), std::string("b"));

    manager.Undo(2, true);   // c, then b
    // The action c was still open as the top of the stack, and undoing it closed it. Since b was
    // undone last, it lies on top of the redo stack and is the first to be redone.
    EXPECT_TRUE(c->IsUndone() && b->IsUndone() && c->IsFinished());
    EXPECT_FALSE(a->IsUndone());
    EXPECT_EQ(manager.GetActionName(SUndoManager::kRedoStack, 0).GetMultiByteString(), std::string("b"));

    manager.Redo(1);
    EXPECT_EQ(manager.GetAction(SUndoManager::kUndoStack, 0), b);
    EXPECT_FALSE(b->IsUndone());
    EXPECT_EQ(b->m_nRedos, 1);

    manager.Redo(5);   // never more than the redo stack holds
    EXPECT_EQ(manager.GetAction(SUndoManager::kUndoStack, 0), c);
    EXPECT_EQ(manager.GetStackSize(SUndoManager::kRedoStack), 0);
    // The redo stack is empty by now, so this does nothing; c keeps its redo count of 1.
    manager.Redo(1);
    EXPECT_EQ(manager.GetStackSize(SUndoManager::kUndoStack), 3);
    EXPECT_EQ(c->m_nRedos, 1);
}

TEST(SUndoManagerTest, UndoRefusesImpossibleCounts)
{
    SUndoManager manager(20);
    auto a = Push(manager, "a");
    // One action is on the stack, so 0, -1 and 2 are all refused outright. Asking for 2 does not
    // undo the one that is there, whereas Redo takes a count that is too high and does as many as
    // it can.
    for (long n : {0L, -1L, 2L})
    {
        manager.Undo(n, true);
        EXPECT_EQ(a->m_nUndos, 0) << "n = " << n;
    }
    manager.Undo(1, false);   // not kept for redo
    EXPECT_EQ(a->m_nUndos, 1);
    EXPECT_EQ(manager.GetStackSize(SUndoManager::kRedoStack), 0);
    EXPECT_EQ(a.use_count(), 1);
}

TEST(SUndoManagerTest, ClearingAndDeletingReleaseActions)
{
    SUndoManager manager(20);
    auto a = Push(manager, "a");
    auto b = Push(manager, "b");
    manager.Undo(1, true);
    // Only a was left to undo, but the redo stack with b is emptied as well.
    manager.ClearUndo();
    EXPECT_EQ(manager.GetStackSize(SUndoManager::kUndoStack), 0);
    EXPECT_EQ(manager.GetStackSize(SUndoManager::kRedoStack), 0);
    EXPECT_TRUE(manager.GetActionName(SUndoManager::kRedoStack, 0).IsEmpty());
    EXPECT_EQ(a.use_count(), 1);
    EXPECT_EQ(b.use_count(), 1);

    auto c = std::make_shared<CountingAction>("c");
    SUndoManager::ActionStack stack = {a, b, c};
    // Works on the vector passed in, whose front is the oldest action: a and b go and c stays. The
    // count of 5 below is more than the vector holds and simply empties it.
    manager.DeleteActions(stack, 2);   // the oldest first
    EXPECT_EQ(stack, (SUndoManager::ActionStack{c}));
    manager.DeleteActions(stack, 5);
    EXPECT_TRUE(stack.empty());
}

TEST(SUndoManagerTest, KeptDroppedActionsWaitForTheReleaseAtMostFourAtATime)
{
    SUndoManager manager(3);
    int kept = 0;
    // The callback runs once for each action that is put aside, so its counter goes on growing
    // after actions are released.
    manager.KeepDropped([&kept] { ++kept; });
    auto a = Push(manager, "a");
    auto b = Push(manager, "b");
    manager.Undo(1, true);
    auto c = Push(manager, "c"); // drops the redo step b
    EXPECT_EQ(kept, 1);
    EXPECT_EQ(manager.GetKeptDroppedCount(), 1);
    EXPECT_EQ(b.use_count(), 2) << "b waits for the release";
    EXPECT_EQ(manager.GetStackSize(SUndoManager::kRedoStack), 0);
    EXPECT_FALSE(manager.CanRedo(1));
    manager.ReleaseDropped();
    EXPECT_EQ(b.use_count(), 1);
    EXPECT_EQ(manager.GetKeptDroppedCount(), 0);

    // The depth limit's oldest steps wait too; beyond four the oldest waiting go at once.
    std::vector<std::shared_ptr<CountingAction>> pushed = {std::move(a), std::move(c)};
    // The test's references to a and c were moved into the vector, so it still has only one for
    // each. With a and c already on the stack, six more pushes make eight; the limit of 3 drops
    // five of them, and four of those may wait.
    for (int i = 0; i < 6; ++i)
        pushed.push_back(Push(manager, "more"));
    EXPECT_EQ(manager.GetStackSize(SUndoManager::kUndoStack), 3);
    EXPECT_EQ(manager.GetKeptDroppedCount(), SUndoManager::kMostKeptDropped);
    // One from the dropped redo step and five from the depth limit, a included, although a was
    // pushed out of the waiting list again.
    EXPECT_EQ(kept, 1 + 5);
    auto uses = [&pushed] {
        std::vector<long> counts;
        for (const auto& action : pushed)
            counts.push_back(action.use_count());
        return counts;
    };
    // a released at once; c and the first three more waiting; the last three on the stack.
    EXPECT_EQ(uses(), (std::vector<long>{1, 2, 2, 2, 2, 2, 2, 2}));
    manager.ReleaseDropped();
    EXPECT_EQ(uses(), (std::vector<long>{1, 1, 1, 1, 1, 2, 2, 2}));
    Push(manager, "last");
    EXPECT_EQ(manager.GetKeptDroppedCount(), 1);
    // Clearing releases the waiting action together with the stacks, without a call to
    // ReleaseDropped.
    manager.ClearUndo();
    EXPECT_EQ(manager.GetKeptDroppedCount(), 0);
    for (const auto& action : pushed)
        EXPECT_EQ(action.use_count(), 1);
}
} // namespace
