/*
 * Looks up user-visible texts by id in an XML string database and hands out packs, one per source
 * file name, that do the lookups. A pack binds to its package on first use, queries it in the
 * database's language, then asks the common pack and at last settles for the id. Packs point to
 * nodes of the open document, so a process-wide generation number, raised whenever the database is
 * opened, closed or destroyed, tells them to bind again. Callers own the packs they get, which may
 * outlive the database object.
 */
#include "foundation/text/SText.h"

#include <atomic>

#include "JuceHeader.h"
#include "foundation/system/SAppInfo.h"
#include "foundation/files/SFileSpec.h"
#include "platform/system/Platform.h"

namespace
{
const SString ksCommonStrings(u"Common Strings");
const SString ksLanguageTag(u"|LangScope|");
// contains() makes this a substring match: "STEXT.CPP" also finds a File element reading
// "src/SText.cpp". translate() raises only the letters a to z, and the name put in for "%s" must
// already be in capitals.
const SString ksPackageOfFile(
    u"/Strings/Package[ File[ contains(translate(.,\"abcdefghijklmnopqrstuvwxyz\", "
    u"\"ABCDEFGHIJKLMNOPQRSTUVWXYZ\"),\"%s\")]]");
const SString ksStringOfPackage(u"Language[ @type=\"|LangScope|\" ]/String[ @ID=\"%s\"]");
const SString ksRoot(u"/Strings");
const SString ksIdBlanks(u" \t\r\n");
const SString ksQuote(u"\"");

// Indexed by eLanguageType, so the order must follow the enum: entry 8, "pt-br", belongs to
// eLanguageBrazilianPortuguese.
const unichar* const kLanguageCodes[] = {u"",   u"en", u"de", u"fr",    u"jp", u"zh",
                                         u"it", u"es", u"pt-br", u"nl", u"up", u"pig"};

std::unique_ptr<SText> s_TextInstance;

/**
    The generation of the string database, for the whole process: a new singleton goes on
    counting where the old one stopped, so no pack of the old one takes itself for loaded.
*/
std::atomic<unsigned long> s_Generation{1};

} // namespace

eLanguageType StringToLanguage(const SString& code)
{
    for (size_t i = 1; i < std::size(kLanguageCodes); ++i)
        if (code == kLanguageCodes[i])
            return static_cast<eLanguageType>(i);
    return eLanguageNone;
}

SString LanguageToString(eLanguageType language)
{
    const auto index = static_cast<size_t>(language);
    return index < std::size(kLanguageCodes) ? SString(kLanguageCodes[index]) : SString();
}

SStringPackage::SStringPackage(SXMLDatabase* database, DOMNode* package, eLanguageType language)
    : SXMLBase(database, package), m_eLanguage(language)
{
}

SStringPak::SStringPak(const SString& name, const SStringPak* parent) : m_Name(name), m_pParent(parent) {}

bool SStringPak::IsPakLoaded() const
{
    return m_bLoaded && m_lGeneration == SText::GetGeneration();
}

// The common pack itself has a null parent and m_bCommonParent unset, so a fallback that reaches
// it ends there.
const SStringPak* SStringPak::Parent() const
{
    return m_bCommonParent ? &SText::Get()->GetCommonPak() : m_pParent;
}

bool SStringPak::LoadStringPak(const SString& name, const SStringPak* parent) const
{
    if (!name.IsEmpty())
        m_Name = name;
    SText* database = SText::Get();
    if (IsPakLoaded())
        return IsValid();
    // Binding changes the view, which lookups (const) do on first use: the view is a cache.
    auto* self = const_cast<SStringPak*>(this);
    // The old node is let go before the early returns below, so a pack that meets a closed
    // database is left unbound.
    self->Initialize(nullptr, nullptr);
    m_bLoaded = false;
    if (!database->IsOpen())
        return false;

    // Set before the search, so that a missing package is looked for once per generation and not
    // again on every lookup.
    m_bLoaded = true;
    m_lGeneration = SText::GetGeneration();
    m_eLanguage = database->GetLanguage();
    const auto package = database->GetPackageByFile(m_Name);
    if (!package || !package->IsValid())
        return false;
    self->Initialize(database, package->GetDefaultNode());
    if (parent != nullptr)
    {
        m_pParent = parent;
        // Any other parent is kept as a plain pointer, and the caller must keep it alive as long
        // as this pack uses it.
        m_bCommonParent = parent == &database->GetCommonPak();
    }
    return true;
}

SString SStringPak::BuildStringQuery(const SString& templateText) const
{
    if (m_eLanguage == eLanguageNone)
        return SString();
    SString query = templateText;
    query.ReplaceAll(ksLanguageTag, LanguageToString(m_eLanguage));
    return query;
}

SString SStringPak::GetString(const SString& id, const SString& first, const SString& second) const
{
    SString trimmed = id;
    trimmed.Trim(ksIdBlanks);
    if (trimmed.IsEmpty() || m_Name.IsEmpty())
        return SString();
    // Only a closed string database answers with the id itself; a module without a package
    // of its own falls back to the common texts from its first lookup on.
    if (!IsPakLoaded() && !LoadStringPak() && !IsPakLoaded())
        return id;

    SString text;
    const SString query = BuildStringQuery(ksStringOfPackage);
    // An id with a quote cannot be put into the query's string literal; it falls back.
    if (IsValid() && !query.IsEmpty() && !trimmed.IsFound(ksQuote))
        text = GetValueString(query, trimmed);
    // The parent gets no format arguments, because the "%s" of its text are filled in below. When
    // it finds nothing either, it answers with the id.
    if (const SStringPak* parent = Parent(); text.IsEmpty() && parent != nullptr)
        text = parent->GetString(trimmed);
    if (text.IsEmpty())
        text = trimmed;
    if (!first.IsEmpty())
    {
        SString formatted;
        formatted.Format(text, first, second);
        text = formatted;
    }
    return ReplaceControlCodes(text);
}

SString SStringPak::GetString(const char* id, const SString& first, const SString& second) const
{
    if (id == nullptr)
        return SString();
    SString text;
    text.AssignCString(id);
    return GetString(text, first, second);
}

juce::String SStringPak::GetJuceString(const char* id, const SString& first, const SString& second) const
{
    return GetString(id, first, second).GetJuceString();
}

SString SStringPak::ReplaceControlCodes(const SString& text) const
{
    if (!text.IsFound(SString(u"#")))
        return text;
    SString result = text;
    result.ReplaceAll(SString(u"#VERSION#"), SAppInfo::Get()->GetVersionString());
    result.ReplaceAll(SString(u"#PRODUCT#"), SAppInfo::Get()->GetProductName());
    SString platformName;
    platformName.AssignCString(platform::Name());
    result.ReplaceAll(SString(u"#PLATFORM#"), platformName);
    return result;
}

SText* SText::Get()
{
    if (!s_TextInstance)
        s_TextInstance = std::make_unique<SText>();
    return s_TextInstance.get();
}

void SText::Delete()
{
    s_TextInstance.reset();
}

unsigned long SText::GetGeneration()
{
    return s_Generation.load();
}

// The common pack is left to bind on its first lookup. Binding it here would call Get(), which
// would start building another SText, as s_TextInstance is not set until this constructor has
// returned.
SText::SText() : m_CommonPak(std::make_unique<SStringPak>(ksCommonStrings, nullptr))
{
    ++s_Generation;
    InitializeXMLFramework();
    SetConvertEscapes(true);
}

SText::~SText()
{
    ForgetPacks();
    m_CommonPak.reset();
    // The document is closed while the XML framework still runs; the base class destructor comes
    // only after TerminateXMLFramework().
    SXMLDatabase::Close();
    TerminateXMLFramework();
}

void SText::ForgetPacks()
{
    // Every pack handed out so far, the common pack included, belongs to the document being
    // replaced: a new generation makes each of them load again before it reads a node.
    ++s_Generation;
    m_PackCache.clear();
    m_RequestCounts.clear();
}

bool SText::OpenApplicationStringDatabase(eLanguageType language, SString name)
{
    if (name.IsEmpty())
        name = SAppInfo::Get()->GetProductName();
    SFileSpec file;
    file.SetToResourcesDirectory();
    // A full path stays as it is; a name is looked for in the resources.
    if (name.GetCharAtIndex(0) == u'/')
        file.SetPath(name);
    else
        file.AppendToPath(name);
    file.SetFileNameExtension(SString(u"sxl"));
    const bool opened = Open(&file);
    // Open() sets the language from the root element, so the requested one has to be stored after
    // it.
    m_eLanguage = language == eLanguageNone ? eLanguageEnglish : language;
    return opened;
}

bool SText::Open(const SFileSpec* file)
{
    SFileSpec beside;
    if (file == nullptr)
    {
        beside.SetToApplicationLocation();
        beside.SetFileNameExtension(SString(u"sxl"));
        file = &beside;
    }
    // Packs and language are reset before the document is replaced, so a failed opening leaves
    // neither cached packs nor the former language behind.
    ForgetPacks();
    m_eLanguage = eLanguageNone;
    if (!SXMLDatabase::Open(file))
        return false;
    // A code outside the table gives eLanguageNone; BuildStringQuery then returns an empty query
    // and lookups end at the id.
    m_eLanguage = StringToLanguage(GetAttributeString(SString(u"language"), ksRoot));
    return true;
}

void SText::Close()
{
    ForgetPacks();
    m_eLanguage = eLanguageNone;
    SXMLDatabase::Close();
}

std::unique_ptr<SStringPackage> SText::GetPackageByFile(const SString& fileName) const
{
    SString upper = fileName;
    upper.MakeUpper();
    // A quote would end the string literal in the XPath query early.
    if (upper.IsEmpty() || upper.IsFound(ksQuote))
        return nullptr;
    SString query;
    query.Format(ksPackageOfFile, upper);
    DOMNode* package = FindOneOf(query);
    if (package == nullptr)
        return nullptr;
    return std::make_unique<SStringPackage>(const_cast<SText*>(this), package, m_eLanguage);
}

std::unique_ptr<SStringPak> SText::GetStringPak(const SString& sourcePath) const
{
    if (sourcePath.IsEmpty())
        return nullptr;
    const long slash = sourcePath.ReverseFind(u'/');
    // "src/ui/Panel.cpp" gives the key "Panel.cpp", so files of the same name in different folders
    // share one cached pack and one request count.
    const SString key = slash >= 0 ? sourcePath.Middle(static_cast<unsigned long>(slash + 1), 0) : sourcePath;
    if (key.IsEmpty())
        return nullptr;

    SStringPak& cached = m_PackCache.try_emplace(key, key, m_CommonPak.get()).first->second;
    cached.m_bCommonParent = true;
    if (cached.IsValid() && cached.IsPakLoaded())
        return std::make_unique<SStringPak>(cached);

    long& requests = m_RequestCounts[key];
    // A copy is needed because erasing the entry below ends the life of the reference. The first
    // five requests see 0 to 4 and get an unbound pack; the sixth sees 5 and loads the cached one.
    const long before = requests++;
    if (before >= 5 && IsOpen())
    {
        m_RequestCounts.erase(key);
        // A pack whose search found no package still counts as loaded, and LoadStringPak would
        // return at once; a fresh one searches again. As the count was erased, that takes another
        // six requests each time.
        cached = SStringPak(key, m_CommonPak.get());
        cached.m_bCommonParent = true;
        if (cached.LoadStringPak(key, m_CommonPak.get()))
            return std::make_unique<SStringPak>(cached);
    }
    auto pack = std::make_unique<SStringPak>(key, m_CommonPak.get());
    pack->m_bCommonParent = true;
    return pack;
}

std::unique_ptr<SStringPak> SText::GetStringPak(const char* sourcePath) const
{
    SString path;
    path.AssignCString(sourcePath);
    return GetStringPak(path);
}
