#pragma once

#include "foundation/text/SString.h"
#include "foundation/time/STime.h"
#include "sequence/markers/SElementMarker.h"

/**
    The facts of one marker without the element machinery, for the Curator preview and the
    editor-import panel. Plain accessors: no checks, no change flags.
*/
class SMarkerInfo
{
public:
    SMarkerInfo() = default;

    const SString& GetName() const { return m_Name; }
    void SetName(const SString& name) { m_Name = name; }
    const STime& GetDuration() const { return m_Duration; }
    void SetDuration(const STime& duration) { m_Duration = duration; }
    const STime& GetStart() const { return m_Start; }
    void SetStart(const STime& start) { m_Start = start; }
    SElementMarker::eMarkerType GetType() const { return m_Type; }
    void SetType(SElementMarker::eMarkerType type) { m_Type = type; }
    SElementMarker::eMarkerSubType GetSubType() const { return m_SubType; }
    void SetSubType(SElementMarker::eMarkerSubType subType) { m_SubType = subType; }

private:
    SString m_Name;
    STime m_Duration = 0.0;
    STime m_Start = 0.0;
    SElementMarker::eMarkerType m_Type = SElementMarker::eMarkerPlain;
    SElementMarker::eMarkerSubType m_SubType = SElementMarker::eMarkerOrdinary;
};
