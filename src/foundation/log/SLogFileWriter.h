#pragma once

#include <cstdint>
#include <mutex>
#include <string>

#include "JuceHeader.h"

/**
    The toolkit logger behind the log file: it appends each message as one line to a file that
    only its owner may read (created 0600, an older file's mode narrowed to it), drops the query
    part of every address it writes (sign-in tokens and download keys travel there), and keeps
    the file bounded: a line that would take it past the size limit first moves the file to
    the same name with ".1" appended (replacing the one before) and starts a new one, so the
    log never holds more than twice the limit. Any thread may log; lines are written whole,
    one at a time.
*/
class SLogFileWriter : public juce::Logger
{
public:
    /** Opens (or creates) the file and writes the banner with the welcome text. */
    SLogFileWriter(const std::string& path, const juce::String& welcome, std::int64_t sizeLimit);
    SLogFileWriter(const SLogFileWriter&) = delete;
    SLogFileWriter& operator=(const SLogFileWriter&) = delete;
    ~SLogFileWriter() override;

    void logMessage(const juce::String& message) override;

    /** The text with the query (and fragment) of each "scheme://" address left out. */
    static std::string WithoutQueries(const std::string& text);
    /** The name the previous file is kept under. */
    static std::string RotatedPath(const std::string& path) { return path + ".1"; }

private:
    void OpenFile();
    void CloseFile();
    void Rotate();
    void WriteLine(const std::string& line);

    const std::string m_Path;
    const std::int64_t m_SizeLimit;
    std::mutex m_Lock;
    int m_Fd = -1;
    std::int64_t m_Size = 0;
};
