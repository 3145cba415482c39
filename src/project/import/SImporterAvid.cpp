#include "project/import/SImporterAvid.h"

#include <string>

#include "JuceHeader.h"
#include "foundation/time/STimeParser.h"
#include "foundation/types/SDataBlock.h"
#include "sequence/markers/SElementMarker.h"
#include "sequence/tracks/SSeqTrackEdit.h"

namespace
{
constexpr long kReadBlock = 65536;
} // namespace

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

    SString timeCode;
    if (!TakeField(nullptr) || !TakeField(&timeCode))
        return false;
    time = STimeParser::GetTime(timeCode, eTimeParserConvActualFrameRate, true);
    if (!TakeField(nullptr) || !TakeField(nullptr) || !TakeField(&name))
        return false;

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

    STime time;
    SString name;
    bool any = false;
    while (GetMarker(time, name))
    {
        // Only the first marker decides whether the sequence starts at the one-hour mark.
        if (!any && time.GetSeconds() - kLeftEdgeThreshold > STime::kTolerance)
            project.SetLeftEdgeOffset(STime(kOneHour));
        any = true;
        const SElementPtr marker = markerTrack->CreateElement(SElementBase::eElementMarker, time);
        if (marker != nullptr)
            marker->SetName(name);
    }
    if (!any)
        return false;
    saveType = SProjectData::eSaveTypeAvidMarkers;
    return true;
}
