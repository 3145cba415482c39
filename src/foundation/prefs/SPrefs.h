#pragma once
// The preference stores: typed values kept in a property-list file, written through at once.

#include <filesystem>
#include <map>
#include <optional>
#include <string>

#include "foundation/types/SColor.h"
#include "foundation/types/SDataBlock.h"
#include "foundation/xml/SPropertyList.h"
#include "foundation/types/SRect.h"
#include "foundation/text/SString.h"

/** Which store: the current user's own, or the one every user of the machine shares. */
enum ePrefDomain
{
    ePrefDomainUser = 0,
    ePrefDomainAllUsers = 1
};

/** What a getter gives for a key that is absent (or holds a value of another kind). */
namespace SPrefsMissing
{
constexpr long kInteger = 2147483647;
constexpr double kDouble = 1.7976931348623157e308;
constexpr short kBoolean = -1;
} // namespace SPrefsMissing

/** The store interface of both preference domains. */
class SPrefsBase
{
public:
    virtual ~SPrefsBase() = default;

    /** Brings the domain and its file in step; does nothing here. */
    virtual void Flush() {}
    virtual bool SetIntegerValue(const SString& key, long value) = 0;
    virtual long GetIntegerValue(const SString& key) = 0;
    virtual bool SetDoubleValue(const SString& key, double value) = 0;
    virtual double GetDoubleValue(const SString& key) = 0;
    virtual bool SetBooleanValue(const SString& key, bool value) = 0;
    /** 1 true, 0 false, -1 missing. */
    virtual short GetBooleanValue(const SString& key) = 0;
    virtual bool SetRectValue(const SString& key, const SRect& value) = 0;
    virtual SRect GetRectValue(const SString& key) = 0;
    virtual bool SetStringValue(const SString& key, const SString& value) = 0;
    virtual SString GetStringValue(const SString& key) = 0;
    virtual bool SetBinaryValue(const SString& key, const SDataBlock& value) = 0;
    virtual SDataBlock GetBinaryValue(const SString& key) = 0;
    virtual bool SetSColorValue(const SString& key, const SColor& value) = 0;
    virtual SColor GetSColorValue(const SString& key) = 0;
};

/**
    One preference domain over a property-list file whose root is a dictionary.

    Every get goes to the file and every set changes only its own key in the file as it is on
    disk, so a change another process made in between is neither hidden nor undone. The
    per-user domain keeps a copy of its dictionary only while the file is unchanged (the same
    file, size and modification time) and writes every set through at once, so a change is on
    disk when the setter returns. The all-users domain keeps nothing: every get reads the whole
    file, every set reads, changes and rewrites it; a key the shared file lacks is looked for in
    the user's own domain and, when found there, copied into the shared file. Files are
    replaced atomically (a temporary file renamed into place) with mode 0600. A file that does
    not parse counts as empty; before the first write replaces it, it is kept beside the new
    one as "<name>.bad" (or "<name>.bad2" ... when that is taken).

    Setters return whether the value reached the disk.
*/
class SPrefs : public SPrefsBase
{
public:
    /** The identifier of this application: the preference domain and the credential service. */
    static const SString kApplicationID;

    /**
        A store of `domain` kept in `file`. `userDomain` (all-users domain only, may be null) is
        the user's own store consulted for keys the shared file lacks.
    */
    SPrefs(ePrefDomain domain, std::filesystem::path file, SPrefs* userDomain = nullptr);

    ePrefDomain GetDomain() const { return m_eDomain; }
    const SString& GetApplicationID() const { return m_ApplicationID; }
    const std::filesystem::path& GetFile() const { return m_File; }

    /** Writes the per-user changes that have not reached the file yet (a batch, or a failed write). */
    void Flush() override;

    bool SetIntegerValue(const SString& key, long value) override;
    long GetIntegerValue(const SString& key) override;
    bool SetDoubleValue(const SString& key, double value) override;
    double GetDoubleValue(const SString& key) override;
    bool SetBooleanValue(const SString& key, bool value) override;
    short GetBooleanValue(const SString& key) override;
    /** Stored as the integers top, left, bottom, right. */
    bool SetRectValue(const SString& key, const SRect& value) override;
    SRect GetRectValue(const SString& key) override;
    bool SetStringValue(const SString& key, const SString& value) override;
    SString GetStringValue(const SString& key) override;
    bool SetBinaryValue(const SString& key, const SDataBlock& value) override;
    SDataBlock GetBinaryValue(const SString& key) override;
    /** Stored as the 32-bit floats red, green, blue, alpha; opaque white when missing. */
    bool SetSColorValue(const SString& key, const SColor& value) override;
    SColor GetSColorValue(const SString& key) override;

    /** The value stored under the key, of whatever kind. */
    std::optional<SPropertyValue> CopyValue(const SString& key);
    /** Stores the value under the key, or removes the key when `value` is null. */
    bool StoreValue(const SString& key, const SPropertyValue* value);
    /** Removes the key. */
    bool RemoveValue(const SString& key) { return StoreValue(key, nullptr); }

protected:
    /**
        While one lives, per-user sets change only the dictionary; the file is written once
        when the outermost batch ends. Used where many settings change together.
    */
    class WriteBatch
    {
    public:
        explicit WriteBatch(SPrefs& prefs) : m_Prefs(prefs) { ++m_Prefs.m_iBatchDepth; }
        ~WriteBatch();
        WriteBatch(const WriteBatch&) = delete;
        WriteBatch& operator=(const WriteBatch&) = delete;

    private:
        SPrefs& m_Prefs;
    };

    /** Whether every per-user change has reached the disk. */
    bool IsWritten() const { return m_Pending.empty(); }

private:
    /** What identifies one state of the file: its inode, size and modification time. */
    struct FileState
    {
        bool exists = false;
        unsigned long long device = 0, inode = 0, size = 0;
        long long seconds = 0, nanoseconds = 0;
        bool operator==(const FileState&) const = default;
    };
    FileState CurrentFileState() const;
    /** The per-user dictionary as the file holds it now (read again when the file changed). */
    const SPropertyValue::Dictionary& UserDictionary();
    /** Applies the pending per-user changes to the file as it is now; true when it was written. */
    bool WritePending();
    SPropertyValue::Dictionary ReadShared() const;
    bool WriteFile(const SPropertyValue::Dictionary& dictionary);
    /** Keeps a file that does not parse beside it as "<name>.bad" before a write replaces it. */
    void KeepUnreadableFile() const;

    ePrefDomain m_eDomain;
    SString m_ApplicationID;
    std::filesystem::path m_File;
    SPrefs* m_UserDomain;
    bool m_bCopyIn = true;

    // Per-user domain: the dictionary as last read or written with the file state it belongs
    // to, and the changes (a null value removes the key) that have not reached the file yet.
    std::optional<SPropertyValue::Dictionary> m_UserValues;
    FileState m_UserState;
    std::map<std::string, std::optional<SPropertyValue>> m_Pending;
    int m_iBatchDepth = 0;
};

/** The per-user configuration folder, $XDG_CONFIG_HOME/Tunewright (default ~/.config/Tunewright). */
std::filesystem::path UserPreferencesFolder();
/** The folder of the preferences every user shares: the common folder's "Preferences". */
std::filesystem::path SharedPreferencesFolder();
