#pragma once
// The string database: every user-visible text, looked up by id in per-module packages.

#include <map>
#include <memory>

#include "foundation/text/SString.h"
#include "foundation/xml/SXMLDatabase.h"

namespace juce
{
class String;
}

/** The language of a string database or package. */
enum eLanguageType
{
    eLanguageNone = 0,
    eLanguageEnglish = 1,
    eLanguageGerman = 2,
    eLanguageFrench = 3,
    eLanguageJapanese = 4,
    eLanguageChinese = 5,
    eLanguageItalian = 6,
    eLanguageSpanish = 7,
    eLanguageBrazilianPortuguese = 8,
    eLanguageDutch = 9,
    eLanguageUpperCaseTest = 10,
    eLanguagePigLatinTest = 11
};

/** The language of a code ("en", "de", … "pig"), compared exactly; eLanguageNone for others. */
eLanguageType StringToLanguage(const SString& code);
/** The code of a language; the empty text for eLanguageNone and unknown values. */
SString LanguageToString(eLanguageType language);

/** A view on one Package element of the string database, with the language to read it in. */
class SStringPackage : public SXMLBase
{
public:
    SStringPackage(SXMLDatabase* database, DOMNode* package, eLanguageType language);

    void SetLanguage(eLanguageType language) { m_eLanguage = language; }
    eLanguageType GetLanguage() const { return m_eLanguage; }

private:
    eLanguageType m_eLanguage;
};

/**
    The texts of one source module: a view on the module's package of the string database.
    A lookup falls back to the parent pack (the common texts) and finally to the id itself, so
    a missing text shows its id. A pack binds itself to its package on its first lookup once
    the database is open.
*/
class SStringPak : public SXMLBase
{
public:
    /** An unbound, unloaded pack for the source file `name` (or "Common Strings"). */
    SStringPak(const SString& name, const SStringPak* parent);

    /**
        The text of the id (trimmed of blanks and line ends) in this pack's language, or the
        parent's, or the id. With a non-empty `first`, the text's "%s" take `first` and `second`.
        "#VERSION#", "#PRODUCT#" and "#PLATFORM#" are replaced.
    */
    SString GetString(const SString& id, const SString& first = SString(), const SString& second = SString()) const;
    /** The same for a Mac Roman id; the empty text for a null id. */
    SString GetString(const char* id, const SString& first = SString(), const SString& second = SString()) const;
    /** The same as a toolkit string. */
    juce::String GetJuceString(const char* id, const SString& first = SString(),
                               const SString& second = SString()) const;

    /** Whether a load was attempted with the database open (also when no package was found). */
    bool IsPakLoaded() const;
    /** Binds the pack to its package; a non-empty name renames it, a parent replaces its parent. */
    bool LoadStringPak(const SString& name = SString(), const SStringPak* parent = nullptr) const;
    /** The template with every "|LangScope|" replaced by the language code; empty without a language. */
    SString BuildStringQuery(const SString& templateText) const;
    /** Replaces the "#VERSION#", "#PRODUCT#" and "#PLATFORM#" tags. */
    SString ReplaceControlCodes(const SString& text) const;

    const SString& GetName() const { return m_Name; }
    eLanguageType GetLanguage() const { return m_eLanguage; }

private:
    friend class SText;

    /** The pack consulted for a missing id: the common pack of the string database now in use. */
    const SStringPak* Parent() const;

    mutable SString m_Name;
    mutable eLanguageType m_eLanguage = eLanguageNone;
    mutable bool m_bLoaded = false;
    mutable const SStringPak* m_pParent;
    // The parent is the common pack of whichever string database is in use, not of the one
    // that made this pack: that one may have been deleted since.
    mutable bool m_bCommonParent = false;
    // The database generation the pack was loaded in: a pack from before a reopening loads
    // again instead of reading nodes of a document that is gone.
    mutable unsigned long m_lGeneration = 0;
};

/**
    The string database singleton: the XML file "CuesmithPro.sxl" of the application's
    resources, divided into one package per source module and one of common texts.

    Until the database is open every lookup answers with its id. Modules ask once for the pack
    of their source file (GetStringPak(__FILE__)); a module asked for often is served from a
    cache of loaded packs from its sixth request on.
*/
class SText : public SXMLDatabase
{
public:
    /** The singleton, created (not opened) on first use. */
    static SText* Get();
    /** Deletes the singleton (at quit). */
    static void Delete();

    SText();
    ~SText() override;

    /**
        Opens `name` (extension set to "sxl"; the product name when empty) from the resources
        folder, and reads it in `language` (English when eLanguageNone).
    */
    bool OpenApplicationStringDatabase(eLanguageType language, SString name);
    /** Opens the file (the "sxl" file beside the application when null); the language is the root's. */
    bool Open(const SFileSpec* file = nullptr) override;
    void Close() override;

    eLanguageType GetLanguage() const { return m_eLanguage; }
    /** The first package whose File names the source file (ignoring case), or null. */
    std::unique_ptr<SStringPackage> GetPackageByFile(const SString& fileName) const;
    /** A pack for the source file of `sourcePath` (only its last component counts); null when empty. */
    std::unique_ptr<SStringPak> GetStringPak(const SString& sourcePath) const;
    /** The same for a Mac Roman C string, as modules pass __FILE__. */
    std::unique_ptr<SStringPak> GetStringPak(const char* sourcePath) const;

    /** The pack of the common texts, the parent of every module pack. */
    const SStringPak& GetCommonPak() const { return *m_CommonPak; }
    /**
        Counts openings, closings and string databases made, for the whole process; packs
        loaded in another generation load again, also packs of a string database deleted since.
    */
    static unsigned long GetGeneration();

private:
    void ForgetPacks();

    std::unique_ptr<SStringPak> m_CommonPak;
    mutable std::map<SString, SStringPak> m_PackCache;
    mutable std::map<SString, long> m_RequestCounts;
    eLanguageType m_eLanguage = eLanguageNone;
};
