#pragma once

#include <vector>

#include "foundation/files/SFileSpec.h"
#include "foundation/text/SString.h"

namespace juce
{
class Component;
}

/**
    The platform-neutral half of a folder view: the folder, a filter text, lookups by index and
    by name, and the budgeted recursive delete.

    Listings append to the list they are given (they do not clear it) and return its size
    afterwards. Names beginning with "." are hidden: listings skip them unless they include
    hidden names; a recursive listing still enters hidden folders.
*/
class SFolderBase
{
public:
    explicit SFolderBase(const SFileSpec& folder) : m_folder(folder) {}
    virtual ~SFolderBase() = default;

    /** Stores a filter text; no listing applies it. */
    virtual void SetFilter(const SString& filter) { m_filter = filter; }
    /** The number of items GetEntries would give. */
    virtual unsigned long CountEntries(bool recursive) = 0;
    /** The number of items GetFolders would give. */
    virtual unsigned long CountFolders(bool recursive) = 0;
    /** The number of items GetFiles would give. */
    virtual unsigned long CountFiles(bool recursive) = 0;
    /** Files and folders, hidden names skipped. */
    virtual unsigned long GetEntries(std::vector<SFileSpec>& list, bool recursive) = 0;
    /** Everything that is not a folder (files, symbolic links, others), hidden names skipped. */
    virtual unsigned long GetFiles(std::vector<SFileSpec>& list, bool recursive) = 0;
    /** Like GetFiles, with hidden names. */
    virtual unsigned long GetAllFiles(std::vector<SFileSpec>& list, bool recursive);
    /** Folders only, hidden names skipped. */
    virtual unsigned long GetFolders(std::vector<SFileSpec>& list, bool recursive) = 0;
    /** The item at the index of the direct listing of entries; false when there is none. */
    virtual bool GetEntry(SFileSpec& entry, unsigned long index);
    /** The item at the index of the direct listing of files; false when there is none. */
    virtual bool GetFile(SFileSpec& file, unsigned long index);
    /** The item at the index of the direct listing of folders; false when there is none. */
    virtual bool GetFolder(SFileSpec& folder, unsigned long index);
    /** True when an entry equals the reference (URLs compared ignoring case). */
    virtual bool Contains(SFileSpec& entry, bool recursive);
    /** The first file whose name equals the name ignoring case; an invalid reference when none. */
    virtual SFileSpec Contains(const SString& name, bool recursive);
    /**
        Creates every missing folder of the path; true when the folder exists afterwards. Nothing
        is created inside a volume that is not mounted.
    */
    virtual bool CreatePathToFolder() = 0;

    /**
        Deletes the folder's tree bottom-up within a budget of items (updated in place): folders
        are entered while the budget, less their count, stays above 0, and their files deleted
        likewise; the folder itself goes too when deleteFolder is set. Hidden sub-folders are not
        entered. Returns -50 for a file or a missing folder, or when an item turns out to lie
        outside the folder; else the result of the last delete step (the number of files when
        the budget ran out before them).
    */
    static int DeleteAllRecursive(const SFileSpec& folder, long& budget, bool deleteFolder,
                                  juce::Component* window = nullptr);

    const SFileSpec& GetFolderSpec() const { return m_folder; }
    const SString& GetFilter() const { return m_filter; }

protected:
    SFileSpec m_folder;
    SString m_filter;
};

/** A folder view on the POSIX file system; listings are sorted by name and read afresh each time. */
class SFolder : public SFolderBase
{
public:
    explicit SFolder(const SFileSpec& folder) : SFolderBase(folder) {}

    unsigned long CountEntries(bool recursive) override;
    unsigned long CountFolders(bool recursive) override;
    unsigned long CountFiles(bool recursive) override;
    unsigned long GetEntries(std::vector<SFileSpec>& list, bool recursive) override;
    unsigned long GetFiles(std::vector<SFileSpec>& list, bool recursive) override;
    unsigned long GetAllFiles(std::vector<SFileSpec>& list, bool recursive) override;
    unsigned long GetFolders(std::vector<SFileSpec>& list, bool recursive) override;
    bool CreatePathToFolder() override;
};

/** Narrows a list of references. */
class SFileSpecFilter
{
public:
    virtual ~SFileSpecFilter() = default;
    /** Removes the references that do not pass, keeping the order of the rest. */
    virtual void Filter(std::vector<SFileSpec>& list) = 0;
    /** The same with other criteria. */
    virtual void Filter(const std::vector<SString>& criteria, std::vector<SFileSpec>& list) = 0;
};

/**
    Keeps the references whose extension (1 to 4 characters) is one of the given extensions,
    compared ignoring case. An empty extension list keeps nothing.
*/
class SFileSpecExtensionFilter : protected SFileSpecFilter
{
public:
    explicit SFileSpecExtensionFilter(std::vector<SString> extensions) : m_extensions(std::move(extensions)) {}

    void Filter(std::vector<SFileSpec>& list) override;
    void Filter(const std::vector<SString>& extensions, std::vector<SFileSpec>& list) override;

private:
    std::vector<SString> m_extensions;
};
