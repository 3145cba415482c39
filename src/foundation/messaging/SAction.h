#pragma once

#include "foundation/text/SString.h"

/**
 * The base of undoable actions, shared between the undo manager's stacks and whoever creates
 * them. An action is open until it is finished; only an open action may still be extended by
 * its creator.
 */
class SAction
{
public:
    /**
     * @param target the object the action belongs to
     * @param flag   a setting kept for subclasses
     * @param kind   the creator's kind of action
     */
    SAction(void* target, bool flag, unsigned int kind);
    virtual ~SAction() = default;

    /** Performs the action; nothing here. */
    virtual void Do();

    /** Reverts the action; here it only marks it undone. */
    virtual void Undo();

    /** Performs the action again; here it only clears the undone mark. */
    virtual void Redo();

    /** Closes the action: it can no longer be extended. */
    virtual void Finish();

    virtual bool IsUndone() const;

    bool IsFinished() const { return m_bFinished; }
    void* GetTarget() const { return m_pTarget; }
    unsigned int GetKind() const { return m_uiKind; }

    /** The localised name of the edit, shown in the undo and redo menu items. */
    const SString& GetName() const { return m_Name; }
    void SetName(const SString& name) { m_Name = name; }

protected:
    void* m_pTarget;
    bool m_bFlag;
    bool m_bFinished = false;
    bool m_bUndone = false;
    unsigned int m_uiKind;
    SString m_Name;
};
