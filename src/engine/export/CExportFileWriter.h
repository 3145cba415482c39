#pragma once

#include <memory>

#include "engine/export/CExportFormat.h"

class SReplacementFile;

/**
    Writes one exported sound file: WAV or AIFF at the format's rate and depth, 32-bit float
    included (an AIFF file of float samples is an AIFC file of type "fl32"). The samples go to
    a temporary file beside the destination, which replaces the destination only on `commit`;
    an uncommitted file is removed, so a failed or cancelled export never leaves a partial
    file or harms an older one of the same name.
*/
class CExportFileWriter
{
public:
    explicit CExportFileWriter(const juce::File& destination);
    ~CExportFileWriter();
    CExportFileWriter(const CExportFileWriter&) = delete;
    CExportFileWriter& operator=(const CExportFileWriter&) = delete;

    /** Creates the temporary file and its writer; false with error 2 (no file) or 1 (no writer). */
    bool open(const CExportFormat& format, int numChannels, int& error);
    /** Appends frames of the buffer's first channels; false when the write failed. */
    bool write(const juce::AudioBuffer<float>& buffer, int numFrames);
    /** Closes the file and moves it over the destination; false with error -34 when the disk
        (or the file-size limit) had no room for all of it, else 2. */
    bool commit(int& error);
    /** The error of a failed write: -34 when there was no room for it, else 2. */
    int failure() const;
    /** Closes and removes the temporary file. */
    void discard();

    juce::int64 getFramesWritten() const { return m_Written; }

private:
    juce::File m_Destination;
    std::unique_ptr<SReplacementFile> m_Temporary;
    std::unique_ptr<juce::AudioFormatWriter> m_Writer;
    juce::int64 m_Written = 0;
};
