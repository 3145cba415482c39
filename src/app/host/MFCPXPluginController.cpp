/*
 * Turns a request for music of a given length into a rendered audio file and an import document
 * that Final Cut Pro X is asked to open. InitWithData fills the request members, Activate shows
 * the length to the user, and ExportTrack renders, then passes the file to SendToFinalCutTen,
 * which uses the same members for the library, event and keywords. So a request has to be taken
 * before an export, or the defaults and leftovers of an earlier one apply. The helpers at the top
 * parse request text strictly, escape values for XML and load the template. Failures are reported
 * as false or an empty text, and the delivered flag is set only after the last step succeeds.
 */
#include "app/host/MFCPXPluginController.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <locale>
#include <sstream>
#include <system_error>

#include "app/host/SHostLinkServices.h"
#include "app/host/SPluginManager.h"
#include "foundation/files/FileURL.h"
#include "foundation/files/SReplacementFile.h"
#include "foundation/log/SLog.h"
#include "foundation/prefs/SUserPrefs.h"
#include "foundation/types/SDataBlock.h"
#include "foundation/xml/SXMLDatabase.h"
#include "project/document/SProjectData.h"
#include "project/export/SExportSettings.h"
#include "project/export/SFCPXLibrary.h"

namespace
{
constexpr unsigned long kMaxSuggestedNameLength = 256;
/** The template is a small text; anything larger is no template of ours. */
constexpr std::uintmax_t kMaxTemplateBytes = 1024 * 1024;

// Holds placeholders of its own, so MakeImportDocument has to put it into the template before the
// pass that fills in the values.
constexpr const char* kKeywordLine = "<keyword start=\"0s\" duration=\"%duration%\" value=\"%keywords%\"/>";

std::string HomeFolder()
{
    // An unset HOME gives an empty text, which callers must refuse: joined with "Movies" it would
    // name a folder relative to the working directory.
    const char* home = std::getenv("HOME");
    return home != nullptr ? std::string(home) : std::string();
}

/** Spaces, tabs and line ends off both ends. */
std::string Trimmed(const std::string& text)
{
    const char* const blanks = " \t\r\n\v\f";
    const std::size_t first = text.find_first_not_of(blanks);
    if (first == std::string::npos)
        return {};
    // The last search cannot fail here, since a non-blank character was found. For " 12 " first is
    // 1 and the last is 2, so 2 - 1 + 1 = 2 characters are kept.
    return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

/** A length in seconds: a whole decimal number, finite, not below 0. */
bool ReadSeconds(const std::string& text, double& seconds)
{
    if (text.empty())
        return false;
    std::istringstream in(text);
    // The classic locale fixes the decimal point as ".", whatever global locale the program runs
    // under.
    in.imbue(std::locale::classic());
    double value = 0.0;
    in >> value;
    // Reaching the end of the text proves that all of it was the number: "12.5" passes, "12.5s"
    // stops at the "s" and is refused. A trailing blank would be refused too, which is why the
    // caller trims first.
    if (in.fail() || !in.eof() || !std::isfinite(value) || value < 0.0)
        return false;
    // Written only on success, so a refused text leaves the caller's value as it was.
    seconds = value;
    return true;
}

// Leaves the value untouched when the text is none of the six accepted words.
bool ReadBoolean(const std::string& text, bool& value)
{
    std::string lower;
    // The cast to unsigned char matters: std::tolower is undefined for the negative values a plain
    // char can have.
    for (const char c : text)
        lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (lower == "true" || lower == "yes" || lower == "1")
        value = true;
    else if (lower == "false" || lower == "no" || lower == "0")
        value = false;
    else
        return false;
    return true;
}

/** The text for an XML attribute value or character data: markup characters as entities. */
std::string EscapeXML(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    // Going byte by byte is sound for UTF-8: the bytes of a multi-byte character are all 0x80 or
    // above, so they match no case and are copied unchanged.
    for (const char c : text)
    {
        switch (c)
        {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\'': out += "&apos;"; break;
        // Tab and line ends become character references because an XML parser turns raw ones
        // inside an attribute value into spaces.
        case '\t': out += "&#9;"; break;
        case '\n': out += "&#10;"; break;
        case '\r': out += "&#13;"; break;
        default:
            // Other control characters cannot stand in an XML 1.0 document at all.
            if (static_cast<unsigned char>(c) >= 0x20)
                out += c;
            break;
        }
    }
    return out;
}

// The parameters are long so that the int fields of std::tm are converted on the way in and match
// the %ld of the format. Text beyond 63 bytes is cut off.
SString Formatted(const char* format, long a, long b, long c, long d, long e)
{
    char text[64];
    std::snprintf(text, sizeof text, format, a, b, c, d, e);
    return FromUtf8(text);
}

/** The local date in the user's locale's date form and the time in its time form. */
SString LocaleDateTime(const std::tm& local)
{
    std::ostringstream out;
    try
    {
        // std::locale("") throws when the environment names a locale the system does not have; the
        // classic form is used then.
        out.imbue(std::locale(""));
    }
    catch (const std::runtime_error&)
    {
        out.imbue(std::locale::classic());
    }
    out << std::put_time(&local, "%x %X");
    return FromUtf8(out.str());
}

bool WriteWholeFile(const SFileSpec& file, const std::string& bytes)
{
    return file.IsValid() && file.IsLocal() && SReplacementFile::WriteWholeFile(file, bytes) == 0;
}

bool ReadTemplate(std::string& text)
{
    SFileSpec resource;
    if (resource.SetToResourcesDirectory() != 0 || resource.AppendToPath(SString(u"importxml.fcpxml")) != 0)
        return false;
    std::error_code error;
    const std::filesystem::path path(resource.GetNativePath());
    const std::uintmax_t size = std::filesystem::file_size(path, error);
    // The size is checked before reading, so an oversized file is never loaded into memory.
    if (error || size == 0 || size > kMaxTemplateBytes)
        return false;
    std::ifstream in(path, std::ios::binary);
    text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    // Comparing with the size found earlier also catches a file that could not be opened, since
    // its text stays empty while the size is not 0.
    return !in.bad() && text.size() == size;
}
} // namespace

MFCPXPluginController::MFCPXPluginController(SPluginManager& manager)
    : m_Manager(manager), m_Clock([] { return std::time(nullptr); })
{
}

SString MFCPXPluginController::RemoveBadFilenameChars(const SString& text)
{
    if (text.IsEmpty())
        return text;
    // Each replaced character is ASCII, so swapping single bytes cannot damage a multi-byte
    // character. The length stays the same and blanks are not merged: "Cue 1/2: A" becomes "Cue 1
    // 2  A".
    std::string bytes = Utf8(text);
    for (char& c : bytes)
        if (c == '/' || c == '\\' || c == '*' || c == '?' || c == ':' || c == '~' || c == '&' || c == '\n' ||
            c == '\t')
            c = ' ';
    return FromUtf8(bytes);
}

SString MFCPXPluginController::PathToFCPXLibrary(const SString& name, bool& found)
{
    return SFCPXLibrary::PathToLibrary(name, found);
}

SString MFCPXPluginController::PrepPathForFCPX(const SString& path)
{
    return SFCPXLibrary::PrepPathForFCPX(path);
}

bool MFCPXPluginController::CreatePluginLibraryAndRegister()
{
    const std::string home = HomeFolder();
    std::error_code error;
    const std::filesystem::path movies = std::filesystem::path(home) / "Movies";
    if (home.empty() || !std::filesystem::is_directory(movies, error))
        return false;
    const std::filesystem::path library = movies / (Utf8(SString(kDefaultLibraryName)) + ".fcpbundle");
    // An existing folder counts as success and leaves the preference alone.
    if (std::filesystem::exists(library, error))
        return true;
    SUserPrefs& prefs = *SUserPrefs::Get();
    if (!prefs.GetFCPXCreateLibrary())
        return false;
    // Switched off before the attempt, so neither a failed creation nor a folder the user deleted
    // later leads to another try.
    prefs.SetFCPXCreateLibrary(false);
    return std::filesystem::create_directory(library, error) && !error;
}

bool MFCPXPluginController::InitWithData(const MUserInfo& request)
{
    // Reset even for an empty request, so IsDelivered does not go on reporting an earlier
    // delivery.
    m_bDelivered = false;
    if (request.empty())
        return false;
    // Set before the fields are checked, so a request refused further down still leaves the
    // manager in this plug-in type.
    m_Manager.SetPluginType(ePlugInFCPX);
    // Each call overwrites `present`, so it has to be read before the next field is fetched.
    const auto value = [&request](const char16_t* key, bool& present) {
        const auto found = request.find(SString(key));
        present = found != request.end();
        return present ? Utf8(found->second) : std::string();
    };
    bool present = false;
    bool accepted = true;

    const std::string length = value(u"length", present);
    if (!present || !ReadSeconds(Trimmed(length), m_dLength))
    {
        // A missing length is refused silently; only an unreadable one is logged. Either way
        // m_dLength keeps its former value and the remaining fields are still taken.
        if (present)
            SLog::Get()->Log(SString(u"FCPX request refused: its length is no number of seconds"), eLogError);
        accepted = false;
    }

    m_sLibraryName = FromUtf8(value(u"libraryName", present));
    // A leading "/" marks a full path. It must skip the cleaning below, which would turn its
    // separators into spaces.
    m_bLibraryIsAPath = !m_sLibraryName.IsEmpty() && Utf8(m_sLibraryName).front() == '/';
    if (!m_bLibraryIsAPath)
        m_sLibraryName = RemoveBadFilenameChars(m_sLibraryName);

    m_sImportName = RemoveBadFilenameChars(FromUtf8(value(u"importName", present)));

    const std::string timestamp = value(u"addTimestamp", present);
    // Without the field, the timestamp is on.
    m_bAddTimestamp = true;
    if (present && !ReadBoolean(Trimmed(timestamp), m_bAddTimestamp))
    {
        SLog::Get()->Log(SString(u"FCPX request refused: its addTimestamp is no boolean"), eLogError);
        m_bAddTimestamp = true;
        accepted = false;
    }
    // Only needed without a timestamp: with one, EventName builds a name from the date when the
    // import name is empty.
    if (m_sImportName.IsEmpty() && !m_bAddTimestamp)
        m_sImportName = SString(u"untitled");

    m_sSoundName = RemoveBadFilenameChars(FromUtf8(Trimmed(value(u"soundName", present))));
    // Not cleaned like the names above, as it never becomes part of a file name;
    // MakeImportDocument escapes it for XML.
    m_sKeyword = FromUtf8(Trimmed(value(u"keyword", present)));
    return accepted;
}

void MFCPXPluginController::Activate()
{
    SHostLinkApplication* application = m_Manager.GetApplication();
    if (application == nullptr)
        return;
    if (SHostLinkMainWindow* window = application->GetMainWindow())
    {
        // For a Curator cue, ExportTrack reads the length back from this window rather than from
        // m_dLength.
        window->SetStoreLength(STime(m_dLength));
        window->StoreAppModeChange();
        window->ShowStore(true);
    }
    application->BringToFront();
}

bool MFCPXPluginController::GetFromPrefs(SExportSettings& settings)
{
    SUserPrefs& prefs = *SUserPrefs::Get();
    settings.m_lBitDepth = prefs.GetFCPXBitDepth();
    long fileType = prefs.GetFCPXFileType();
    // -1 stands for no choice yet: AIFF is taken and stored, so later reads find a real file type.
    if (fileType == -1)
    {
        fileType = SExportSettings::eFileAIFF;
        prefs.SetFCPXFileType(fileType);
    }
    settings.m_eFileType = static_cast<SExportSettings::ExportFileType>(fileType);
    settings.m_eQuality = static_cast<SExportSettings::ExportQuality>(prefs.GetFCPXSampleRate());
    SFileSpec temporary;
    // Only the folder of this path is used; the file name is dropped in the next step.
    temporary.SetToTempFile(SString(u"dummy.nul"));
    settings.m_sLastExportFolder = temporary.GetPathNoFileName();
    return true;
}

bool MFCPXPluginController::ExportTrack(bool curator)
{
    SPluginManager::LinkCall call(m_Manager);
    SHostLinkApplication* application = m_Manager.GetApplication();
    if (application == nullptr)
        return false;
    SHostLinkCurator* curatorLink = curator ? application->GetCurator() : nullptr;
    SHostLinkProject* source = curator ? (curatorLink != nullptr ? curatorLink->GetProjectController() : nullptr)
                                       : application->GetActiveProject();
    SProjectData* project = source != nullptr ? source->GetProjectData() : nullptr;
    if (project == nullptr)
        return false;

    // Playback stops and the previous export spec is cleared before the new settings are put
    // together.
    source->StopPlaying();
    project->ClearExportSpec();
    SExportSettings settings;
    GetFromPrefs(settings);

    SString clipName = m_sSoundName;
    // An empty name or "default" in any case means the request leaves the name open, so the
    // project suggests one.
    if (clipName.IsEmpty() || clipName.CompareIgnoreCase(SString(u"default")) == 0)
        clipName = source->GetSuggestedExportFile(settings, kMaxSuggestedNameLength).GetFileName();
    const SString folder = settings.m_sLastExportFolder;
    SFileSpec target;
    target.SetPathAndFileName(folder, clipName + SString(settings.m_eFileType == SExportSettings::eFileAIFF
                                                              ? u".aiff"
                                                              : u".wav"));
    // Keeps an earlier render of the same name from being overwritten. clipName is not changed
    // with it, so the clip's name in the import document stays as asked.
    target.MakeUnique();
    m_ExportTarget = target;

    SResult result;
    settings.m_eOperation = eExportToTarget;
    settings.m_bEmbedProject = true;
    settings.m_TargetFile = target;
    settings.m_tEmbedOffset = 0.0;
    // Points to a local, so the result is valid only until this method returns.
    settings.m_pResult = &result;

    double seconds = 0.0;
    bool exported = false;
    // The two routes judge success differently: Curator's export is judged by the result object
    // alone, a timeline's also by its return value. The clip length comes from the store panel for
    // the first and from the project for the second.
    if (curator)
    {
        project->SetExportSpec(target);
        curatorLink->Export(settings);
        exported = !result.IsError();
        SHostLinkMainWindow* window = application->GetMainWindow();
        seconds = window != nullptr ? window->GetStoreLength().GetSeconds() : 0.0;
    }
    else
    {
        exported = source->Export(settings) && !result.IsError();
        seconds = project->GetProjectLength().GetSeconds();
    }
    if (m_Manager.GetFCPXLink() != this)
        return false; // the link was closed during the export
    // The file must really be there: a reported success without one is not sent on.
    if (!exported || !target.Exists())
        return false;
    if (!SendToFinalCutTen(folder, target.GetPath(), clipName, seconds))
        return false;
    // Reached only after a successful send; a failed one leaves Curator's export settings as they
    // are.
    if (curator)
        curatorLink->ResetExportSettings();
    application->Hide();
    m_bDelivered = true;
    return true;
}

SString MFCPXPluginController::EventName(const SString& importName, bool addTimestamp, std::time_t now)
{
    SString name = importName;
    if (addTimestamp)
    {
        std::tm local{};
        localtime_r(&now, &local);
        // "Spot" on 5 March 2024 at 14:07 gives "Spot 3-5-24 14.07": tm_mon counts from 0, and
        // tm_year from 1900, so 124 + 1900 = 2024 and % 100 leaves 24.
        if (!name.IsEmpty())
            name += Formatted(" %ld-%ld-%02ld %ld.%02ld", local.tm_mon + 1L, local.tm_mday, (local.tm_year + 1900L) % 100,
                              local.tm_hour, local.tm_min);
        else
        {
            name = LocaleDateTime(local);
            // Done before the final cleaning, which would turn these separators into spaces:
            // "03/05/24 14:07:09" becomes "03-05-24 14.07.09".
            name.ReplaceAll(SString(u":"), SString(u"."));
            name.ReplaceAll(SString(u"/"), SString(u"-"));
        }
    }
    return RemoveBadFilenameChars(name);
}

std::string MFCPXPluginController::MakeImportDocument(const std::string& templateText, const SString& libraryLocation,
                                                      const SString& eventName, const SString& fileURL,
                                                      const SString& clipName, const SString& keywords, double seconds)
{
    std::string text = templateText;
    const std::string lineMark = "%keywordline%";
    // First step: each mark becomes the keyword element, or nothing when there are no keywords, so
    // no empty keyword is written. Moving on by the inserted length keeps the search out of the
    // new text.
    for (std::size_t at = text.find(lineMark); at != std::string::npos; at = text.find(lineMark, at))
    {
        const std::string line = keywords.IsEmpty() ? std::string() : std::string(kKeywordLine);
        text.replace(at, lineMark.size(), line);
        at += line.size();
    }

    char duration[48];
    // The length is given in sixtieths of a second, with any fraction cut off: 12.51 s is 750.6
    // sixtieths and becomes "750/60s".
    std::snprintf(duration, sizeof duration, "%lld/%ds", static_cast<long long>(seconds * 60.0), 60);
    const std::pair<std::string, std::string> values[] = {
        {"%keywords%", EscapeXML(Utf8(keywords))}, {"%libloc%", EscapeXML(Utf8(libraryLocation))},
        {"%event%", EscapeXML(Utf8(eventName))},   {"%file%", EscapeXML(Utf8(fileURL))},
        {"%name%", EscapeXML(Utf8(clipName))},     {"%duration%", duration},
    };
    // One pass over the template: a substituted value is never searched for placeholders.
    std::string out;
    out.reserve(text.size() + 512);
    for (std::size_t i = 0; i < text.size();)
    {
        bool replaced = false;
        if (text[i] == '%')
            for (const auto& [mark, value] : values)
                if (text.compare(i, mark.size(), mark) == 0)
                {
                    out += value;
                    i += mark.size();
                    replaced = true;
                    break;
                }
        // A "%" that starts no known placeholder is copied like any other character.
        if (!replaced)
            out += text[i++];
    }

    // The finished text is parsed once as a check, with parse errors kept out of the log; a text
    // that fails is returned as empty, which SendToFinalCutTen treats as failure.
    SXMLDatabase check;
    check.SetLogParseErrors(false);
    if (!check.ImportXMLString(SDataBlock(out.data(), static_cast<unsigned long>(out.size()))))
        return {};
    return out;
}

bool MFCPXPluginController::SendToFinalCutTen(const SString& folder, const SString& filePath, const SString& clipName,
                                              double seconds)
{
    std::string templateText;
    if (!ReadTemplate(templateText))
        return false;
    const SString eventName = EventName(m_sImportName, m_bAddTimestamp, m_Clock());

    // Works on a copy, so sending again does not add the maker keyword to the request's own text a
    // second time.
    SString keywords = m_sKeyword;
    if (SUserPrefs::Get()->GetFCPXTunewrightKeyword())
    {
        if (!keywords.IsEmpty())
            keywords += SString(u", ");
        keywords += SString(kMakerKeyword);
    }

    SString libraryLocation;
    if (m_bLibraryIsAPath)
        libraryLocation = PrepPathForFCPX(m_sLibraryName);
    else
    {
        bool found = false;
        const SString library = PathToFCPXLibrary(m_sLibraryName, found);
        // A library that was found goes in as a prepared path; otherwise the bare name is used as
        // it is, since there is no path to convert.
        libraryLocation = found ? PrepPathForFCPX(library) : library;
    }

    // The asset's source is a file URL, as Final Cut Pro X reads it.
    const SString fileURL = FromUtf8(FileURL::FromPath(Utf8(filePath), false));
    const std::string document =
        MakeImportDocument(templateText, libraryLocation, eventName, fileURL, clipName, keywords, seconds);
    if (document.empty())
        return false;
    SFileSpec documentFile;
    if (documentFile.SetPathAndFileName(folder, SString(kImportDocumentName)) != 0 ||
        !WriteWholeFile(documentFile, document))
        return false;
    // Comes last because the other program reads the document and the audio from disk, so both
    // must be complete by now.
    return SProjectData::OpenFileWithApp(documentFile, SString(kFinalCutId));
}
