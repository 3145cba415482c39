#pragma once
// The two small dialogs the editing commands ask through: Go To (a time for the playhead) and
// Project Settings (the project start offset). The document tab's windows provide them; the
// commands see only these interfaces, so they run and are tested without a window.

#include "foundation/text/SString.h"
#include "foundation/time/STime.h"

/** Asks for a time, up to a maximum. */
class SGoToDialog
{
public:
    virtual ~SGoToDialog() = default;

    virtual void SetTime(const STime& time) = 0;
    virtual void SetMessage(const SString& message) = 0;
    virtual void SetMaxTime(const STime& maximum) = 0;
    /** Runs the dialog; true when it was closed with OK. */
    virtual bool Show() = 0;
    /** The time entered. */
    virtual STime GetTime() const = 0;
};

/** Asks for the project start offset: the time code the project's time 0 shows as. */
class SProjectSettingsDialog
{
public:
    virtual ~SProjectSettingsDialog() = default;

    virtual void SetOffsetTime(const STime& offset) = 0;
    /** Runs the dialog; true when it was closed with OK. */
    virtual bool Show() = 0;
    virtual STime GetOffsetTime() const = 0;
};
