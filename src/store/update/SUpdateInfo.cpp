/*
 * Reads and writes one update entry, which lives as a node of an XML document. The getters go back
 * to the node on each call: they fetch an attribute or the text of a child through a few small
 * helpers and turn it into an enum, number, date or file, mostly by way of word tables. The
 * setters write the same words back, so both directions must use the same table. An entry without
 * a node reads as empty text and so as defaults, and writing to it does nothing.
 */
#include "store/update/SUpdateInfo.h"

#include <array>
#include <charconv>
#include <string>
#include <utility>

#include "JuceHeader.h"
#include "foundation/text/SText.h"

namespace {

// Searches the table row by row for the word. A word without a row gives the enumerator with value
// 0, so a caller cannot tell unknown text from a word that stands for 0.
template <typename E, std::size_t N>
E FromTable(const std::array<std::pair<E, const unichar*>, N>& table, const SString& text)
{
    for (const auto& [value, name] : table)
        if (text == SString(name))
            return value;
    return E(0);
}

// The reverse of FromTable. A value without a row gives an empty string, which does not read back
// as that value unless the table has a row for empty text.
template <typename E, std::size_t N>
SString ToTable(const std::array<std::pair<E, const unichar*>, N>& table, E value)
{
    for (const auto& [v, name] : table)
        if (v == value)
            return SString(name);
    return SString();
}

using S = SUpdateInfo;

constexpr std::array<std::pair<S::eUpdateStatus, const unichar*>, 4> kStatuses{{
    {S::eStatusReady, u"Ready"}, {S::eStatusSuccess, u"Success"}, {S::eStatusFailed, u"Failed"},
    {S::eStatusDiscarded, u"Discarded"}}};

// Rows are found by searching, so their order is free here. That is not so for kIcons below, which
// is indexed by the location's number and must follow the enum.
constexpr std::array<std::pair<S::eUpdateLocation, const unichar*>, 12> kLocations{{
    {S::eLocationFind, u"Find"}, {S::eLocationInstallDir, u"InstallDir"}, {S::eLocationLibraries, u"Libraries"},
    {S::eLocationSoundFiles, u"SoundFiles"}, {S::eLocationDocumentation, u"Documentation"},
    {S::eLocationNews, u"News"}, {S::eLocationProjects, u"Projects"}, {S::eLocationBlocking, u"Blocking"},
    {S::eLocationExporters, u"Exporters"}, {S::eLocationUpdatePackages, u"UpdatePackages"},
    {S::eLocationHitFiles, u"HitFiles"}, {S::eLocationPreviews, u"Previews"}}};

constexpr std::array<std::pair<S::eUpdateType, const unichar*>, 6> kModes{{
    {S::eTypeReplace, u"Replace"}, {S::eTypeAdd, u"Add"}, {S::eTypeUpdate, u"Update"}, {S::eTypeMove, u"Move"},
    {S::eTypeRemove, u"Remove"}, {S::eTypeInstall, u"Install"}}};

// The last row gives empty text a meaning: an entry without a file node has an empty type and
// reads as eFileNone, while an unknown word falls through to the value 0.
constexpr std::array<std::pair<S::eUpdateFileType, const unichar*>, 10> kFileTypes{{
    {S::eFileXML, u"XML"}, {S::eFileHTTP, u"HTTP"}, {S::eFileBinary, u"BIN"}, {S::eFileSEQ, u"SEQ"},
    {S::eFileWAV, u"WAV"}, {S::eFileOGG, u"OGG"}, {S::eFileTWUP, u"TWUP"}, {S::eFileTWDB, u"TWDB"},
    {S::eFileTWDL, u"TWDL"}, {S::eFileNone, u""}}};

constexpr std::array<std::pair<S::eUpdatePlatform, const unichar*>, 3> kPlatforms{{
    {S::ePlatformMac, u"MAC"}, {S::ePlatformWin, u"WIN"}, {S::ePlatformLinux, u"LINUX"}}};

constexpr std::array<std::pair<S::eUpdateProduct, const unichar*>, 3> kProducts{{
    {S::eProductQVR, u"QVR"}, {S::eProductKD, u"KD"}, {S::eProductVN, u"VN"}}};

// Icons by location, 0 to 12.
constexpr std::array<S::eIcon, S::kLocationCount> kIcons{
    S::eIconInformation, S::eIconUpdate,  S::eIconUpdate,        S::eIconLibrary, S::eIconMusic,
    S::eIconUpdate,      S::eIconInformation, S::eIconUpdate,    S::eIconUpdate,  S::eIconUpdate,
    S::eIconUpdatePackage, S::eIconMusic, S::eIconMusic};

// The strings are asked for by this source's __FILE__, so the name it is compiled under is part of
// the lookup. Without a pak the id itself is returned, which keeps the text from being blank.
SString Pak(const char* id)
{
    const std::unique_ptr<SStringPak> pak = SText::Get()->GetStringPak(__FILE__);
    return pak ? pak->GetString(id) : SString(juce::String(id));
}

} // namespace

SUpdateInfo::SUpdateInfo(SXMLDatabase* document, DOMNode* node, SXMLDatabase* owner) : SXMLBase(document, node, owner)
{
}

// The check for a missing node sits here so that ChildAttribute, ChildText and the first branch of
// SetChildText can rely on a null result.
DOMNode* SUpdateInfo::Child(const unichar* name) const
{
    return m_pDefaultNode ? FindOneOf(SString(name)) : nullptr;
}

SString SUpdateInfo::Attribute(const unichar* name) const
{
    return m_pDefaultNode ? GetAttributeString(SString(name), m_pDefaultNode) : SString();
}

SString SUpdateInfo::ChildAttribute(const unichar* child, const unichar* name) const
{
    const DOMNode* node = Child(child);
    return node ? GetAttributeString(SString(name), node) : SString();
}

SString SUpdateInfo::ChildText(const unichar* name) const
{
    const DOMNode* node = Child(name);
    return node ? GetChildNodeText(node) : SString();
}

// Overwrites the child when it is there and creates it only otherwise, so setting a value twice
// does not add a second child of that name.
void SUpdateInfo::SetChildText(const unichar* name, const SString& text)
{
    if (DOMNode* node = Child(name))
        SetChildNodeText(text, node);
    else if (m_pDefaultNode)
        CreateNodeWithValue(SString(name), text, m_pDefaultNode);
}

SUpdateInfo::eUpdateStatus SUpdateInfo::GetUpdateStatus() const { return StringToUpdateStatus(Attribute(UI_ATTR_STATUS)); }
long SUpdateInfo::GetVersion() const { return Attribute(UI_ATTR_VERSION).GetLongValue(); }

// Accepts a date with a time or a date alone. The longer form is tried first, and the shorter one
// only when that leaves the date invalid. Empty text skips both and returns the date as
// constructed.
SDateTime SUpdateInfo::GetDate() const
{
    SDateTime date;
    const SString text = Attribute(UI_ATTR_DATE);
    if (!text.IsEmpty())
    {
        date.SetDBDateTime(text);
        if (!date.IsValid())
            date.SetDBDate(text);
    }
    return date;
}

SUpdateInfo::eUpdatePlatform SUpdateInfo::GetTargetPlatform() const { return StringToUpdatePlatform(Attribute(UI_ATTR_PLATFORM)); }
SUpdateInfo::eUpdateProduct SUpdateInfo::GetTargetProduct() const { return StringToUpdateProduct(Attribute(UI_ATTR_PRODUCT)); }
// Despite the name of its constant, the tag is the text of a child node, unlike the platform and
// product above, which are attributes of the entry.
SString SUpdateInfo::GetTargetProductTag() const { return ChildText(UI_ATTR_PRODUCT_TAG); }
double SUpdateInfo::GetTargetProductVersionGT() const { return LeadingNumber(Attribute(UI_ATTR_PRODUCT_VERSION_GT)); }

double SUpdateInfo::GetTargetProductVersionLT() const
{
    const double value = LeadingNumber(Attribute(UI_ATTR_PRODUCT_VERSION_LT));
    return value == 0.0 ? 999.0 : value;
}

eLanguageType SUpdateInfo::GetTargetLanguage() const { return StringToLanguage(Attribute(XMLTAG_ATTR_LANGUAGE)); }
bool SUpdateInfo::UpdateRequiresRestart() const { return StringToBoolean(Attribute(UI_ATTR_RESTART)); }
bool SUpdateInfo::UpdateRequiresDBRebuild() const { return StringToBoolean(Attribute(UI_ATTR_DB_REBUILD)); }
bool SUpdateInfo::UpdateRequiresDBMerge() const { return StringToBoolean(Attribute(UI_ATTR_DB_MERGE)); }
// Compared without regard to case, so "TRUE" counts as well. GetDontEncrypt does the same, while
// the other flags go through StringToBoolean.
bool SUpdateInfo::ShouldCopy() const { return Attribute(UI_ATTR_COPY).CompareIgnoreCase(SString(u"true")) == 0; }
// This is an attribute of the entry itself. The child node of the same name is a separate value,
// read by GetUpdateFileText.
SString SUpdateInfo::GetSource() const { return Attribute(UI_NODE_SOURCE); }
SString SUpdateInfo::GetInstruction() const { return ChildText(UI_NODE_INSTRUCTION); }
SString SUpdateInfo::GetTaskText() const { return ChildText(UI_NODE_TASK_MESSAGE); }
// The version given in a child node, kept apart from the entry's version attribute that GetVersion
// reads.
long SUpdateInfo::GetUpdateFileVersion() const { return ChildText(UI_NODE_VERSION).GetLongValue(); }

// The name in the file node wins. Without one, the file name of the source is used, so an entry
// that gives only a source still has a name. The result is empty when the source is missing or
// invalid too.
SString SUpdateInfo::GetFile() const
{
    const SString text = ChildText(UI_XPATH_FILE);
    if (!text.IsEmpty())
        return text;
    const SFileSpec source = GetUpdateFile();
    return source.IsValid() ? source.GetFileName() : SString();
}

SUpdateInfo::eUpdateFileType SUpdateInfo::GetFileType() const { return StringToFileType(ChildAttribute(UI_XPATH_FILE, UI_ATTR_TYPE)); }

SUpdateInfo::eUpdateLocation SUpdateInfo::GetFileLocation() const
{
    return StringToLocation(ChildAttribute(UI_XPATH_FILE, UI_ATTR_LOCATION));
}

SUpdateInfo::eUpdateType SUpdateInfo::GetFileUpdateType() const { return StringToUpdateType(ChildAttribute(UI_XPATH_FILE, UI_ATTR_MODE)); }
SString SUpdateInfo::GetSubFolder() const { return ChildAttribute(UI_XPATH_FILE, UI_ATTR_SUB_FOLDER); }

bool SUpdateInfo::GetDontEncrypt() const
{
    return ChildAttribute(UI_XPATH_FILE, UI_ATTR_DONT_ENCRYPT).CompareIgnoreCase(SString(u"true")) == 0;
}

bool SUpdateInfo::UpdateRequiresDisplay() const { return StringToBoolean(ChildAttribute(UI_XPATH_FILE, UI_ATTR_POST_DISPLAY)); }
SString SUpdateInfo::GetUpdateFileText() const { return ChildText(UI_NODE_SOURCE); }

// Empty text returns a default file spec instead of one built from an empty path. Callers have to
// check IsValid, as GetFile does.
SFileSpec SUpdateInfo::GetUpdateFile() const
{
    const SString text = GetUpdateFileText();
    return text.IsEmpty() ? SFileSpec() : SFileSpec(text);
}

bool SUpdateInfo::IsUpdateFileLocal() const { return StringToBoolean(ChildAttribute(UI_NODE_SOURCE, UI_ATTR_LOCAL)); }
bool SUpdateInfo::IsUpdateFileEncrypted() const { return StringToBoolean(ChildAttribute(UI_NODE_SOURCE, UI_ATTR_ENCRYPTED)); }
bool SUpdateInfo::IsUpdateFileCompressed() const { return StringToBoolean(ChildAttribute(UI_NODE_SOURCE, UI_ATTR_COMPRESSED)); }
eFormatType SUpdateInfo::GetFormat() const { return StringToFormat(ChildAttribute(UI_NODE_SOURCE, UI_ATTR_FILE_FORMAT)); }
eFormatType SUpdateInfo::GetAutoOwnFormat() const { return StringToFormat(ChildAttribute(UI_NODE_SOURCE, UI_ATTR_AUTOOWN_FORMAT)); }
SString SUpdateInfo::GetCueID() const { return ChildAttribute(UI_NODE_SOURCE, UI_ATTR_CUE_ID); }
SString SUpdateInfo::GetLibID() const { return ChildAttribute(UI_NODE_SOURCE, UI_ATTR_LIBRARY_ID); }
SString SUpdateInfo::GetSourceSize() const { return ChildAttribute(UI_NODE_SOURCE, UI_ATTR_SOURCE_SIZE); }
SString SUpdateInfo::GetSourceDigest() const { return ChildAttribute(UI_NODE_SOURCE, UI_ATTR_SOURCE_DIGEST); }

// The text read here is a folder path when SetLocalPath wrote it. GetCleanupPath pairs with
// SetCleanupPath in the same way, whereas GetCleanupFile reads the path of a file and leaves out
// the second argument.
SFileSpec SUpdateInfo::GetLocalPath() const
{
    const SString text = ChildText(UI_NODE_LOCAL_PATH);
    return text.IsEmpty() ? SFileSpec() : SFileSpec(text, true);
}

SFileSpec SUpdateInfo::GetCleanupPath() const
{
    const SString text = ChildText(UI_NODE_CLEANUP_PATH);
    return text.IsEmpty() ? SFileSpec() : SFileSpec(text, true);
}

SFileSpec SUpdateInfo::GetCleanupFile() const
{
    const SString text = ChildText(UI_NODE_CLEANUP_FILE);
    return text.IsEmpty() ? SFileSpec() : SFileSpec(text);
}

// A language without a code falls back to the English one, so the lookups of titles and messages
// have a language to ask for.
SString SUpdateInfo::CurrentLanguageCode()
{
    const SString code = LanguageToString(SText::Get()->GetLanguage());
    return code.IsEmpty() ? LanguageToString(eLanguageEnglish) : code;
}

// Tries the title in the current language, then the database name, then the name in the file node,
// and last a standard text. The first one that is not empty is returned. The file node is read
// directly and not through GetFile, so the name of a source file never becomes the title.
SString SUpdateInfo::GetMessageTitle() const
{
    if (m_pDefaultNode)
    {
        const SString title = GetAttributeString(SString(UI_ATTR_MESSAGE_TITLE), SString(UI_XPATH_LQ_MESSAGE),
                                                 CurrentLanguageCode());
        if (!title.IsEmpty())
            return title;
    }
    if (const SString name = Attribute(UI_ATTR_DB_NAME); !name.IsEmpty())
        return name;
    if (const SString file = ChildText(UI_XPATH_FILE); !file.IsEmpty())
        return file;
    return Pak("UPDATEINFO_DEFAULT_MESSAGE");
}

// A missing node and an empty message are treated alike: both give the standard text.
SString SUpdateInfo::GetMessage() const
{
    const SString text = m_pDefaultNode ? GetValueString(SString(UI_XPATH_LQ_MESSAGE), CurrentLanguageCode()) : SString();
    return text.IsEmpty() ? Pak("UPDATEINFO_NO_INFO") : text;
}

// The location is taken as a plain int so that it can be checked against both ends of the table
// before it serves as an index. A number outside gets the update icon.
SUpdateInfo::eIcon SUpdateInfo::GetIcon() const
{
    const int location = GetFileLocation();
    return location >= 0 && location < kLocationCount ? kIcons[static_cast<std::size_t>(location)] : eIconUpdate;
}

long SUpdateInfo::GetRetryCount() const { return Attribute(UI_ATTR_RETRIES).GetLongValue(); }

// The status is stored as its word from kStatuses. A new status needs a row there first, or it is
// written as empty text and reads back as the value 0.
void SUpdateInfo::SetUpdateStatus(eUpdateStatus status)
{
    if (m_pDefaultNode)
        CreateAttribute(SString(UI_ATTR_STATUS), UpdateStatusToString(status), m_pDefaultNode);
}

void SUpdateInfo::SetRetryCount(long count)
{
    if (m_pDefaultNode)
        CreateAttribute(SString(UI_ATTR_RETRIES), SString(count), m_pDefaultNode);
}

// The format belongs to the source node, not to the entry, so that node is created when the entry
// has none. If it cannot be created, the format is dropped without a report.
void SUpdateInfo::SetFormat(eFormatType format)
{
    if (!m_pDefaultNode)
        return;
    DOMNode* source = Child(UI_NODE_SOURCE);
    if (!source)
        source = CreateNode(SString(UI_NODE_SOURCE), m_pDefaultNode);
    if (source)
        CreateAttribute(SString(UI_ATTR_FILE_FORMAT), FormatToString(format), source);
}

// Reduces a spec to a folder: a folder gives its own path, a file the path without its name. An
// invalid spec gives an empty string, so passing one to SetLocalPath or SetCleanupPath clears the
// stored path, and the matching getter then returns a default spec.
SString SUpdateInfo::FolderPathOf(const SFileSpec& file)
{
    if (!file.IsValid())
        return SString();
    return file.IsFolder() ? file.GetPath() : file.GetPathNoFileName();
}

void SUpdateInfo::SetLocalPath(const SFileSpec& file) { SetChildText(UI_NODE_LOCAL_PATH, FolderPathOf(file)); }
void SUpdateInfo::SetCleanupPath(const SFileSpec& file) { SetChildText(UI_NODE_CLEANUP_PATH, FolderPathOf(file)); }

SUpdateInfo::eUpdateStatus SUpdateInfo::StringToUpdateStatus(const SString& text) { return FromTable(kStatuses, text); }
SString SUpdateInfo::UpdateStatusToString(eUpdateStatus status) { return ToTable(kStatuses, status); }

// Empty text means the news folder, which is also what an entry without a file node gets. Text
// that is present but unknown takes the other way and gives the value 0.
SUpdateInfo::eUpdateLocation SUpdateInfo::StringToLocation(const SString& text)
{
    return text.IsEmpty() ? eLocationNews : FromTable(kLocations, text);
}

SString SUpdateInfo::LocationToString(eUpdateLocation location) { return ToTable(kLocations, location); }
SUpdateInfo::eUpdateType SUpdateInfo::StringToUpdateType(const SString& text) { return FromTable(kModes, text); }
SString SUpdateInfo::UpdateTypeToString(eUpdateType type) { return ToTable(kModes, type); }
SUpdateInfo::eUpdateFileType SUpdateInfo::StringToFileType(const SString& text) { return FromTable(kFileTypes, text); }
SString SUpdateInfo::FileTypeToString(eUpdateFileType type) { return ToTable(kFileTypes, type); }
SUpdateInfo::eUpdatePlatform SUpdateInfo::StringToUpdatePlatform(const SString& text) { return FromTable(kPlatforms, text); }
SString SUpdateInfo::UpdatePlatformToString(eUpdatePlatform platform) { return ToTable(kPlatforms, platform); }
SUpdateInfo::eUpdateProduct SUpdateInfo::StringToUpdateProduct(const SString& text) { return FromTable(kProducts, text); }
SString SUpdateInfo::UpdateProductToString(eUpdateProduct product) { return ToTable(kProducts, product); }
// Only the one true word counts. Missing, empty or other text is false, so a flag has to be set
// explicitly.
bool SUpdateInfo::StringToBoolean(const SString& text) { return text == SString(UI_ATTRVAL_TRUE); }
SString SUpdateInfo::BooleanToString(bool value) { return SString(value ? UI_ATTRVAL_TRUE : UI_ATTRVAL_FALSE); }

// Reads the number at the start of the text and ignores what follows: "7.5.2" gives 7.5 and "12b3"
// gives 12. The point is the decimal sign whatever the system's locale. Leading blanks or a plus
// sign are not skipped, so " 7" and "v7" both give 0.0, as does a number too large for a double.
double SUpdateInfo::LeadingNumber(const SString& text)
{
    const std::string utf8 = text.GetJuceString().toStdString();
    double value = 0.0;
    const auto [end, error] = std::from_chars(utf8.data(), utf8.data() + utf8.size(), value);
    return error == std::errc() && end != utf8.data() ? value : 0.0;
}
