#pragma once

#include <memory>

#include "foundation/files/SFileSpec.h"
#include "foundation/log/SLog.h"
#include "foundation/text/SString.h"

class SLogFileWriter;

/** The listener that forwards every log message's text to the log file. */
class SLogFileBridge : public SLogListener
{
public:
    void OnLogMessage(const SLogMessage& message) override;
};

/**
    The log file "logfile.txt" in the common folder, written through `SLogFileWriter`, which is
    also made the toolkit's own logger: a file only its owner can read, addresses without their
    queries, and at most kSizeLimit bytes before it moves to "logfile.txt.1" and starts again.
    Opening it always writes the start banner; lines are written only while the file is enabled
    (the developer option "logging").
*/
class SLogFile
{
public:
    /** The singleton, created on first use. */
    static SLogFile* Get();
    /** Deletes the singleton (last of all at quit): the toolkit's logger is reset. */
    static void Destroy();

    /** The size the file grows to before the older half of the log moves aside. */
    static constexpr long long kSizeLimit = 4LL * 1024 * 1024;

    SLogFile();
    SLogFile(const SLogFile&) = delete;
    SLogFile& operator=(const SLogFile&) = delete;
    virtual ~SLogFile();

    /** Sets the folder and opens the file logger on folder + file name. */
    void SetDirectory(const SFileSpec& folder);
    /** Writes one line when enabled. */
    void Log(const SString& text);
    void Log(const char* utf8);
    /** Writes the current local date and time, ": " and the text as one line when enabled. */
    void LogDate(const SString& text);
    void LogDate(const char* utf8);

    void SetEnabled(bool enabled) { m_bEnabled = enabled; }
    bool IsEnabled() const { return m_bEnabled; }
    /** The log file (invalid until a folder is set). */
    const SFileSpec& GetFile() const { return m_File; }

    /** Connects the log to the file; a second call does nothing. */
    static void CreateBridge();
    static void DestroyBridge();
    static std::unique_ptr<SLogFileBridge> s_pLogFileBridge;

private:
    void CloseLogger();

    SFileSpec m_Folder;
    SString m_sFileName;
    SFileSpec m_File;
    bool m_bEnabled = false;
    std::unique_ptr<SLogFileWriter> m_pLogger;
};
