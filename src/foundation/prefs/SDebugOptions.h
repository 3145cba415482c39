#pragma once

#include "foundation/text/SString.h"

/**
    The developer options, read once from "debugoptions.txt" in the common folder: lines of
    "key = value", "#" at the start of a line for comments. "logging" (on/true, in any letter
    case) turns on the log file's lines; "local_update_list" (on/true) lets the updater use a
    plain update list lying in the common folder instead of fetching one; "server" ("prod"/"production", "staging", "testing",
    exactly so) chooses the web host.
*/
class SDebugOptions
{
public:
    static SDebugOptions* Get();
    /** Deletes the singleton (at quit). */
    static void Destroy();

    SDebugOptions();
    SDebugOptions(const SDebugOptions&) = delete;
    SDebugOptions& operator=(const SDebugOptions&) = delete;
    virtual ~SDebugOptions();

    /** Reads the file the first time; true when it existed and was read. */
    bool Initialize();
    /** Applies the options of a text as the file's would be applied. */
    void Parse(const SString& text);

    bool IsInitialized() const { return m_bInitialized; }
    bool GetLogging() const { return m_bLogging; }
    bool GetUseLocalUpdateList() const { return m_bLocalUpdateList; }
    /** 0 shipping, 1 staging, 2 testing. */
    int GetServer() const { return m_iServer; }

    /** Lines are cut to this many characters. */
    static constexpr unsigned long kMaxLineLength = 1023;

private:
    void ParseLine(const SString& line);

    SString m_sFileName;
    bool m_bInitialized = false;
    bool m_bLogging = false;
    bool m_bLocalUpdateList = false;
    int m_iServer = 0;
};
