#pragma once

#include <cstddef>

#include "foundation/files/SRawFile.h"
#include "foundation/text/SString.h"
#include "foundation/time/STime.h"
#include "project/import/SImporterBase.h"

/**
    The importer of Avid Media Composer marker lists: tab-separated text, one marker a line,
    the time code in field 2 (hours, minutes, seconds, frames at the program's frame rate) and
    the comment in field 5. A sequence that starts at the usual one-hour mark moves the
    project's left edge to one hour, so project times read as the editor's time codes.

    The first record that does not have five non-empty fields ends the list; the markers read
    before it stay. A record whose time code is not one at the program's frame rate (two-digit
    hours below 24, minutes and seconds below 60, frames below the rate, one separator between
    fields), and a file that holds a NUL byte or is larger than an editor file can be, refuse
    the whole import: nothing is imported and GetError says why. Text is read as UTF-8, or as
    Mac Roman when it is not valid UTF-8.
*/
class SImporterAvid : public SImporterBase
{
public:
    /** The first marker past this time (beyond the tolerance) moves the left edge to one hour. */
    static constexpr double kLeftEdgeThreshold = 3599.0;
    static constexpr double kOneHour = 3600.0;

    SImporterAvid() = default;

    /** Always allows the import. */
    bool GetImportOptions(const SBitFlags& flags) override;
    /** The markers into the project's master marker track; false when none was read. Save type 2. */
    bool Import(SProjectData& project, const SBitFlags& flags, SProjectData::eProjectSaveType& saveType) override;
    /** The extension is "txt" in any letter case. */
    bool IsFileTypeRecognized(const SFileSpec& file) const override;
    /** Remembers the file; the content is judged by Import. */
    bool IsFormatRecognized(const SFileSpec& file) override;

    /** The next marker record; false at the end of the usable text or on an error (GetError). */
    bool GetMarker(STime& time, SString& name);

    /** Why the list was refused, for the user; empty when nothing was refused. */
    const SString& GetError() const { return m_Error; }

    /**
        Whether the text is a time code at the frame rate: hours, minutes and seconds of two
        digits each (hours 00 to 23, the others below 60), each followed by one separator, then
        frames of one to three digits below the rate. Spaces around it are allowed.
    */
    static bool IsTimeCode(const SString& text, long framesPerSecond);

private:
    /** Takes the text up to the next tab and the tab off the front; false for an empty field or no tab. */
    bool TakeField(SString* field);
    /** Reads the whole file once; false when it is unreadable or empty. */
    bool ReadText();

    SFileSpec m_File;
    SRawFile m_Reader{kFilePermRead};
    SString m_Text;
    /** How much of the text the records read so far took, in UTF-16 units. */
    size_t m_Consumed = 0;
    /** The line of the record being read, from 1. */
    long m_lLine = 0;
    SString m_Error;
    bool m_bTextRead = false;
    bool m_bTextUsable = false;
};
