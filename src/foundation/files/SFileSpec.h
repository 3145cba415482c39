#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "foundation/text/SString.h"

namespace juce
{
class File;
}

class SDateTime;
class SFileSpec;

/**
    The platform-neutral half of a file reference: the operations every reference offers, and
    the helpers built on them (valid names, unique names, the writability probe, folder tests).
*/
class SFileSpecBase
{
public:
    virtual ~SFileSpecBase() = default;

    /** Releases the lock and the URL; the reference becomes invalid. */
    virtual void Reset() = 0;
    /** The POSIX path ("" when invalid). */
    virtual SString GetPath() const = 0;
    /** Re-points the reference at HFS, POSIX or URL text; 0, or -37 when no URL can be made. */
    virtual int SetPath(const SString& text, bool isFolder = false) = 0;
    /** The absolute URL text ("" when invalid). */
    virtual SString GetURL() const = 0;
    /** The last path component of a file; "" for a folder. */
    virtual SString GetFileName() const = 0;
    /** The file name without an extension of 1 to 4 characters. */
    virtual SString GetFileNameNoExtension() const = 0;
    /** The extension of a file when it has 1 to 4 characters, else "". */
    virtual SString GetFileNameExtension() const = 0;
    /** The path of the folder: the containing folder of a file, a folder itself. */
    virtual SString GetPathNoFileName() const = 0;
    /** A reference to the folder of GetPathNoFileName. */
    virtual SFileSpec GetSpecNoFileName() const = 0;
    /** The last component of the folder of GetPathNoFileName. */
    virtual SString GetParentName() const = 0;
    /** The path of the parent of the folder of GetPathNoFileName. */
    virtual SString GetGrandparentPath() const = 0;
    /** Replaces a file's name, or adds the name below a folder; 0 or -37. */
    virtual int SetFileName(const SString& name) = 0;
    /** Replaces or appends a file's extension (see the extension rule); 0 or -37. */
    virtual int SetFileNameExtension(const SString& extension) = 0;
    /** SetPath(folder, true), then SetFileName(name); the first failure. */
    virtual int SetPathAndFileName(const SString& folder, const SString& name) = 0;
    /** Adds one component below a folder; -37 for no reference or an empty component, -50 on a file. */
    virtual int AppendToPath(const SString& component, bool isFolder = false) = 0;
    /** The folder that holds the program. */
    virtual int SetToApplicationPath() = 0;
    /** The program itself. */
    virtual int SetToApplicationLocation() = 0;
    /** The given name in this user's private temporary folder. */
    virtual int SetToTempFile(const SString& name) = 0;
    /** True when a URL is held. */
    virtual bool IsValid() const = 0;
    /** True for every remote reference, and for local objects that exist. */
    virtual bool Exists() const = 0;
    /** A file's size in bytes; 0 for folders and missing objects. */
    virtual int64_t Size() const = 0;
    /** The URL is an http, https or ftp URL (any letter case). */
    virtual bool IsRemote() const = 0;
    /** The URL is a file URL. */
    virtual bool IsLocal() const = 0;
    /** Not a folder: for a missing object, a URL without a trailing "/". */
    virtual bool IsFile() const = 0;
    /** The mirror of IsFile. */
    virtual bool IsFolder() const = 0;
    /** The object is immutable or lies on a read-only volume. */
    virtual bool IsLocked() const = 0;
    /** The object exists and can be written (a folder: objects can be made in it). */
    virtual bool IsWritable() const;
    /** Changes the file name to "base(N).ext", N = 2, 3, ..., until no object of that name exists. */
    virtual void MakeUnique();
    /** This reference holds the lock, or another holder locks the file (probed). */
    virtual bool IsExclusiveUse() const = 0;
    /** Takes the exclusive-use lock on the file; true when it is held. */
    virtual bool SetExclusiveUse() = 0;
    /** Releases a lock this reference holds. */
    virtual void ReleaseExclusiveUse() = 0;
    /** SetPath(text, false): how references are read from files and preferences. */
    virtual int ReadFromString(const SString& text) = 0;
    /** GetPath(): how references are stored. */
    virtual SString WriteToString() const = 0;
    /** Opens a folder in the file manager, or the folder that holds a file, through the
        desktop's address opener (a file: address; no shell). */
    virtual bool ShowLocation() const = 0;
    /** Renames the object in place and re-points the reference; -43 when it does not exist. */
    virtual int Rename(const SString& newName) = 0;
    /** The creation time of the object (invalid when missing or unknown). */
    virtual SDateTime GetTimeStamp() const = 0;

    /** The text with every backslash, "/" and ":" replaced by "-". */
    static SString String2ValidFileName(const SString& text);
    /** True when the folder is a folder and its path is a prefix of this reference's path. */
    bool IsInFolder(const SFileSpec& folder) const;
    /** Everything after the last "." of the file name, of any length. */
    SString GetLongExtension() const;
};

/**
    A reference to a file, a folder or a remote resource: one absolute URL, given as POSIX path
    text, a file URL or any other URL, HFS path text ("Disk:Folder:file", the disk name taken to
    the volume's mount point) or Windows path text. It answers name and extension questions (an
    extension counts when it has 1 to 4 characters), tests the object, and can hold an
    exclusive-use lock on the file: an advisory lock on an open descriptor, kept for as long as
    the reference points at that file.

    Copies take the URL but never the lock; a move takes both.
*/
class SFileSpec final : public SFileSpecBase
{
public:
    /** An invalid reference. */
    SFileSpec() = default;
    /**
        From path or URL text. The flag marks the URL as a folder's, which decides IsFile and
        IsFolder for objects that do not exist. Empty or unusable text gives an invalid reference.
    */
    explicit SFileSpec(const SString& text, bool isFolder = false);
    SFileSpec(const SFileSpec& other);
    SFileSpec(SFileSpec&& other) noexcept;
    ~SFileSpec() override;

    SFileSpec& operator=(const SFileSpec& other);
    SFileSpec& operator=(SFileSpec&& other) noexcept;
    /** Both invalid, or both valid with URLs equal ignoring letter case. */
    bool operator==(const SFileSpec& other) const;
    bool operator!=(const SFileSpec& other) const { return !(*this == other); }

    /** A reference to an absolute POSIX path given in UTF-8 (the file system's own form). */
    static SFileSpec FromNativePath(const std::string& path, bool isFolder = false);
    /** The POSIX path in UTF-8, for calls into the file system and libraries ("" when invalid). */
    std::string GetNativePath() const;
    /** The toolkit's file of the path (a default file when invalid or remote). */
    juce::File GetJuceFile() const;
    /** Points at the toolkit file's path (a folder URL when it is an existing folder). */
    int SetJuceFile(const juce::File& file);

    void Reset() override;
    SString GetPath() const override;
    int SetPath(const SString& text, bool isFolder = false) override;
    SString GetURL() const override;
    SString GetFileName() const override;
    SString GetFileNameNoExtension() const override;
    SString GetFileNameExtension() const override;
    SString GetPathNoFileName() const override;
    SFileSpec GetSpecNoFileName() const override;
    SString GetParentName() const override;
    SString GetGrandparentPath() const override;
    int SetFileName(const SString& name) override;
    int SetFileNameExtension(const SString& extension) override;
    int SetPathAndFileName(const SString& folder, const SString& name) override;
    int AppendToPath(const SString& component, bool isFolder = false) override;
    int SetToApplicationPath() override;
    int SetToApplicationLocation() override;
    int SetToTempFile(const SString& name) override;
    bool IsValid() const override { return !m_url.empty(); }
    bool Exists() const override;
    int64_t Size() const override;
    bool IsRemote() const override;
    bool IsLocal() const override;
    bool IsFile() const override;
    bool IsFolder() const override;
    bool IsLocked() const override;
    bool IsExclusiveUse() const override;
    bool SetExclusiveUse() override;
    void ReleaseExclusiveUse() override;
    int ReadFromString(const SString& text) override;
    SString WriteToString() const override;
    bool ShowLocation() const override;
    /**
        The same, and `done` is told on the message thread whether the desktop showed the folder
        (its opener program ended well; at once false for nothing there or a remote file).
        `done` may run after the caller has gone.
    */
    void ShowLocation(std::function<void(bool shown)> done) const;
    int Rename(const SString& newName) override;
    SDateTime GetTimeStamp() const override;

    /** Packages (folders shown as one file) do not exist on this platform: always false. */
    bool IsPackage() const { return false; }
    /** IsFolder, or a symbolic link whose final target is a folder. */
    bool IsFolderOrFolderAlias() const;
    /**
        The name inside the standard folder of a four-character type ("temp", "pref", "asup",
        ...), creating the folder when missing; -37 for an empty or invalid name.
    */
    int SetFolderAndFileName(unsigned long folderType, const SString& name);
    /** The "PlugIns" folder beside the program; -50 when there is none. */
    int SetToPluginsDirectory();
    /**
        The program's resources folder, the one place every user of the resources asks: "resources"
        beside the program, else "../share/tunewright" from the program's folder (an installed
        tree, and the build tree, which mirrors it), else the source tree's unless
        $TW_NO_SOURCE_RESOURCES is set; -50 when there is none.
    */
    int SetToResourcesDirectory();

private:
    // Stores an absolute URL (releasing the lock first); "" makes the reference invalid.
    void AssignURL(std::string url);
    // The URL of the folder that names are computed from: without the last component for a file.
    std::string BaseURL() const;
    bool NamesFile() const;

    std::string m_url; // UTF-8 URL text, "" when invalid
    int m_lockFd = -1; // descriptor that holds the exclusive-use lock, -1 for none
};
