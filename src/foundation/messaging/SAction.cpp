/*
 * Keeps the undone and finished marks of an undoable action; subclasses put the real work into Do,
 * Undo and Redo.
 */
#include "foundation/messaging/SAction.h"

SAction::SAction(void* target, bool flag, unsigned int kind)
    : m_pTarget(target), m_bFlag(flag), m_uiKind(kind)
{
}

void SAction::Do()
{
}

void SAction::Undo()
{
    m_bUndone = true;
}

void SAction::Redo()
{
    m_bUndone = false;
}

void SAction::Finish()
{
    m_bFinished = true;
}

bool SAction::IsUndone() const
{
    return m_bUndone;
}
