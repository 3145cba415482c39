/*
 * Ties one undo action to a scope: the constructors have the command controller prepare it, Commit
 * posts it through the same controller, and Abandon lets it go unposted. A null m_pAction marks
 * the step as closed, so the destructor's Abandon has no effect after a Commit.
 */
#include "app/commands/SUndoStep.h"

#include "app/commands/SQVRCommandController.h"
#include "app/controllers/SUndoAction.h"

SUndoStep::SUndoStep(SQVRCommandController& owner, const char* key, eSnapshot snapshot)
    : SUndoStep(owner, owner.GetUndoName(key), snapshot)
{
}

SUndoStep::SUndoStep(SQVRCommandController& owner, const SString& name, eSnapshot snapshot)
    : m_Owner(owner),
      m_pAction(snapshot == eSnapshot::kVideo ? owner.PrepareVideoUndo(name) : owner.PrepareProjectUndo(name))
{
}

SUndoStep::~SUndoStep()
{
    Abandon();
}

bool SUndoStep::Commit(bool changed)
{
    if (!changed || m_pAction == nullptr)
    {
        Abandon();
        return false;
    }
    const bool stored = m_Owner.PostProjectUndo(m_pAction);
    m_pAction.reset();
    return stored;
}

void SUndoStep::SetLeavesFile(bool leaves)
{
    if (m_pAction != nullptr)
        m_pAction->SetLeavesFile(leaves);
}

bool SUndoStep::HasSnapshot() const
{
    return m_pAction != nullptr && m_pAction->HasSnapshot();
}

void SUndoStep::RollBack()
{
    // Undo has to run first, as Abandon gives up the action that holds the snapshot.
    if (m_pAction != nullptr && m_pAction->HasSnapshot())
        m_pAction->Undo();
    Abandon();
}

void SUndoStep::Abandon()
{
    // The step's bracket of changes closes with the action (SUndoAction's destructor).
    m_pAction.reset();
}
