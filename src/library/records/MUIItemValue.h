#pragma once
// A named item with an id, and the same with a setting, for the lists of the library views.

#include "foundation/text/SString.h"

/** A named item with its id. */
class MUIItemValue
{
public:
    MUIItemValue(const SString& name, long identifierId) : m_Name(name), m_lId(identifierId) {}
    virtual ~MUIItemValue() = default;

    const SString& GetName() const { return m_Name; }
    long GetIdentifierId() const { return m_lId; }

private:
    SString m_Name;
    long m_lId;
};

/** A named item with its id and a setting, which changes without an announcement. */
class MUIItemValueSetting : public MUIItemValue
{
public:
    MUIItemValueSetting(const SString& name, long identifierId, int setting)
        : MUIItemValue(name, identifierId), m_iSetting(setting)
    {
    }

    int GetSetting() const { return m_iSetting; }
    void SetSetting(int setting) { m_iSetting = setting; }

private:
    int m_iSetting;
};
