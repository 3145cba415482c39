#pragma once

#include "app/commands/concerns/SQVRCommandConcern.h"

/**
    The cutting and trimming commands of a timeline document: smart extend, smart razor,
    the razor at the playhead and at a time, the in and out points and placeholders.
    A base of the document's SQVRCommandController, on which its members are called. Main thread only.
*/
class SQVRCommandRazors : public SQVRCommandConcern
{
public:
    using SQVRCommandConcern::SQVRCommandConcern;

    bool IsEnabledSmartExtend();
    /** Every selected element that can, out to its next snap point or by the default length. Always one step. */
    bool SmartExtend();
    bool IsEnabledSmartRazor();
    /** Every selected element that can is cut into its parts. Always one step. */
    bool SmartRazor();
    bool IsEnabledRazorAtPlayhead();
    /** Cuts every selected element under the playhead; a step when any was cut. */
    bool RazorAtPlayhead();
    /** Cuts the element at the time; a step when it was cut. */
    bool RazorElementAtTime(const SElementPtr& element, const STime& time);
    bool IsEnabledSetInPoint();
    bool IsEnabledSetOutPoint() { return IsEnabledSetInPoint(); }
    /** On each selected element's track the element under the playhead starts there, selected. */
    bool SetInPoint();
    /** On each selected element's track the element under the playhead ends there, selected. */
    bool SetOutPoint();
    bool IsEnabledAddPlaceHolder();
    /** An empty assembled cue named "Placeholder" at the playhead, alone selected. */
    bool AddPlaceHolder();
};
