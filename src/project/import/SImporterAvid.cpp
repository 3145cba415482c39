#include "project/import/SImporterAvid.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "JuceHeader.h"
#include "foundation/time/STimeParser.h"
#include "foundation/types/SDataBlock.h"
#include "project/import/SDocumentImportController.h"
#include "sequence/elements/SElementFactory.h"
#include "sequence/markers/SElementMarker.h"
#include "sequence/tracks/SSeqTrackEdit.h"

namespace
{
constexpr long kReadBlock = 65536;

bool IsDigit(char16_t c)
{
    return c >= u'0' && c <= u'9';
}

/** The value of the digits text[from, from + count); -1 when any is not a digit. */
long DigitsValue(std::u16string_view text, size_t from, size_t count)
{
    long value = 0;
    for (size_t i = from; i < from + count; ++i)
    {
        if (i >= text.size() || !IsDigit(text[i]))
            return -1;
        value = value * 10 + (text[i] - u'0');
    }
    return value;
}

/** The text in curly quotes, its first 40 units only. */
SString Quoted(const SString& text)
{
    // Long enough to recognise, short enough for a message box.
    constexpr size_t kShown = 40;
    SString shown;
    const std::u16string_view view = text.View();
    shown.AssignPtr(view.data(), static_cast<unsigned long>(std::min(view.size(), kShown)));
    SString out(u"\u201c");
    out += shown;
    if (view.size() > kShown)
        out += SString(u"\u2026");
    out += SString(u"\u201d");
    return out;
}
} // namespace

bool SImporterAvid::IsTimeCode(const SString& text, long framesPerSecond)
{
    std::u16string_view code = text.View();
    while (!code.empty() && code.front() == u' ')
        code.remove_prefix(1);
    while (!code.empty() && code.back() == u' ')
        code.remove_suffix(1);
    // HH s MM s SS s F[FF]
    if (code.size() < 10 || code.size() > 12)
        return false;
    for (size_t separator : {2u, 5u, 8u})
        if (IsDigit(code[separator]) || code[separator] == u' ' || code[separator] == u'\t')
            return false;
    const long hours = DigitsValue(code, 0, 2);
    const long minutes = DigitsValue(code, 3, 2);
    const long seconds = DigitsValue(code, 6, 2);
    const long frames = DigitsValue(code, 9, code.size() - 9);
    const long rate = framesPerSecond > 0 ? framesPerSecond : 30;
    return hours >= 0 && hours < 24 && minutes >= 0 && minutes < 60 && seconds >= 0 && seconds < 60 && frames >= 0 &&
           frames < rate;
}

bool SImporterAvid::GetImportOptions(const SBitFlags&)
{
    return true;
}

bool SImporterAvid::IsFileTypeRecognized(const SFileSpec& file) const
{
    SString extension = file.GetFileNameExtension();
    extension.MakeLower();
    return extension == SString(u"txt");
}

bool SImporterAvid::IsFormatRecognized(const SFileSpec& file)
{
    m_File = file;
    return true;
}

bool SImporterAvid::ReadText()
{
    m_bTextRead = true;
    if (!m_Reader.HasFileRef() && !m_Reader.Open(true, m_File))
        return false;
    if (m_File.Size() > SDocumentImportController::kMaxImportFileSize)
    {
        m_Error = SString(u"It is far larger than any marker list.");
        return false;
    }
    // Read as bytes: the line structure, leading tabs included, is the record structure.
    std::string bytes;
    m_Reader.Rewind();
    while (true)
    {
        SDataBlock block;
        const long read = m_Reader.Read(block, kReadBlock);
        if (read <= 0 || block.GetPtr() == nullptr)
            break;
        bytes.append(static_cast<const char*>(block.GetPtr()), static_cast<size_t>(read));
        if (read < kReadBlock)
            break;
    }
    if (bytes.empty())
        return false;
    // A marker list is text: a NUL byte would cut it short and hide the rest.
    if (const size_t nul = bytes.find('\0'); nul != std::string::npos)
    {
        m_Error = SString(u"It is not a text file: byte ");
        m_Error += SString(static_cast<long>(nul) + 1);
        m_Error += SString(u" is a NUL byte.");
        return false;
    }
    if (bytes.size() > static_cast<size_t>(SDocumentImportController::kMaxImportFileSize))
    {
        m_Error = SString(u"It is far larger than any marker list.");
        return false;
    }
    if (juce::CharPointer_UTF8::isValidString(bytes.data(), static_cast<int>(bytes.size())))
        m_Text = FromUtf8(bytes);
    else
        m_Text.AssignCString(bytes.data(), static_cast<long>(bytes.size()));
    return !m_Text.IsEmpty();
}

bool SImporterAvid::TakeField(SString* field)
{
    const std::u16string_view rest = m_Text.View().substr(m_Consumed);
    const size_t tab = rest.find(u'\t');
    if (tab == std::u16string_view::npos || tab == 0)
        return false;
    if (field != nullptr)
        field->AssignPtr(rest.data(), static_cast<unsigned long>(tab));
    m_Consumed += tab + 1;
    return true;
}

bool SImporterAvid::GetMarker(STime& time, SString& name)
{
    if (!m_bTextRead)
        m_bTextUsable = ReadText();
    if (!m_bTextUsable || m_Consumed >= m_Text.View().size())
        return false;

    ++m_lLine;
    SString timeCode;
    if (!TakeField(nullptr) || !TakeField(&timeCode))
        return false;
    if (!TakeField(nullptr) || !TakeField(nullptr) || !TakeField(&name))
        return false;
    // A complete record whose time code is none refuses the list: its markers would land anywhere.
    const long rate = STimeParser::GetActualFrameRate();
    if (!IsTimeCode(timeCode, rate))
    {
        m_Error = SString(u"Line ");
        m_Error += SString(m_lLine);
        m_Error += SString(u": ");
        m_Error += Quoted(timeCode);
        m_Error += SString(u" is not a time code at ");
        m_Error += SString(rate > 0 ? rate : 30L);
        m_Error += SString(u" frames per second.");
        m_bTextUsable = false;
        return false;
    }
    time = STimeParser::GetTime(timeCode, eTimeParserConvActualFrameRate, true);

    // The rest of the line is not read; a last line without a line end still counts.
    const size_t lineEnd = m_Text.View().substr(m_Consumed).find(u'\n');
    if (lineEnd != std::u16string_view::npos && lineEnd > 0)
        m_Consumed += lineEnd + 1;
    return true;
}

bool SImporterAvid::Import(SProjectData& project, const SBitFlags&, SProjectData::eProjectSaveType& saveType)
{
    if (!m_Reader.HasFileRef() && !m_Reader.Open(true, m_File))
        return false;
    if (project.GetRootTrack() == nullptr)
        return false;
    project.ResetDataToDefaults();
    SSeqTrackEdit* markerTrack = project.GetMasterMarkerTrack();
    if (markerTrack == nullptr)
        return false;

    // The whole list is read before anything goes in, so a refused list imports nothing.
    std::vector<std::pair<STime, SString>> markers;
    STime time;
    SString name;
    while (GetMarker(time, name))
        markers.emplace_back(time, name);
    if (!m_Error.IsEmpty() || markers.empty())
        return false;

    // Only the first marker decides whether the sequence starts at the one-hour mark.
    if (markers.front().first.GetSeconds() - kLeftEdgeThreshold > STime::kTolerance)
        project.SetLeftEdgeOffset(STime(kOneHour));
    // Added together: a list may hold many markers at one time code.
    std::vector<SSeqTrackEdit::Placement> placed;
    placed.reserve(markers.size());
    for (const auto& marker : markers)
        placed.push_back({SElementFactory::Create_static(SElementBase::eElementMarker), marker.first});
    markerTrack->AddElements(placed, [&markers](std::size_t i, SElementBase& marker) { marker.SetName(markers[i].second); });
    saveType = SProjectData::eSaveTypeAvidMarkers;
    return true;
}
