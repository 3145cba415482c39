#include "foundation/prefs/SPrefs.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdlib>
#include <limits>

#include "foundation/system/SLocation.h"

const SString SPrefs::kApplicationID(u"com.tunewright.CuesmithPro");

namespace
{
/** The home folder: $HOME, or the password database's entry when it is unset. */
std::filesystem::path HomeFolder()
{
    if (const char* home = std::getenv("HOME"); home != nullptr && *home == '/')
        return home;
    if (const passwd* entry = ::getpwuid(::getuid()); entry != nullptr && entry->pw_dir != nullptr)
        return entry->pw_dir;
    return "/tmp";
}

/** An XDG base folder: the variable when it holds an absolute path, else the default under home. */
std::filesystem::path XdgFolder(const char* variable, const char* defaultUnderHome)
{
    if (const char* value = std::getenv(variable); value != nullptr && *value == '/')
        return value;
    return HomeFolder() / defaultUnderHome;
}

/** The number as a 32-bit integer; nothing when it is not a number or does not fit. */
std::optional<long> Int32Of(const SPropertyValue& value)
{
    const auto number = value.AsInteger();
    if (!number || *number < std::numeric_limits<int32_t>::min() || *number > std::numeric_limits<int32_t>::max())
        return std::nullopt;
    return static_cast<long>(*number);
}

/** The first four elements of an array, as numbers; nothing when there are fewer than four. */
template <typename Convert>
std::optional<std::array<double, 4>> FourNumbers(const std::optional<SPropertyValue>& value, Convert convert)
{
    const SPropertyValue::Array* array = value ? value->AsArray() : nullptr;
    if (array == nullptr || array->size() < 4)
        return std::nullopt;
    std::array<double, 4> numbers{};
    for (size_t i = 0; i < 4; ++i)
        numbers[i] = convert((*array)[i]); // an element that does not convert counts as 0
    return numbers;
}
} // namespace

std::filesystem::path UserPreferencesFolder()
{
    return XdgFolder("XDG_CONFIG_HOME", ".config") / "Tunewright";
}

std::filesystem::path SharedPreferencesFolder()
{
    // The registered Preferences folder; before the folders are registered, the same folder
    // below the common one.
    const SLocation* location = SLocation::Get();
    SFileSpec folder = location->GetFolder(ePreferencesFolder);
    if (!folder.IsValid())
    {
        folder = location->GetFolder(eCommonFolder);
        folder.AppendToPath(SString(u"Preferences"), true);
    }
    return folder.GetNativePath();
}

SPrefs::SPrefs(ePrefDomain domain, std::filesystem::path file, SPrefs* userDomain)
    : m_eDomain(domain), m_ApplicationID(kApplicationID), m_File(std::move(file)),
      m_UserDomain(domain == ePrefDomainAllUsers ? userDomain : nullptr)
{
    // What writes killed part way (a crash, a power cut) left beside the file goes at start.
    if (!m_File.empty())
        SPropertyList::RemoveStaleTemporaries(m_File);
}

SPrefs::WriteBatch::~WriteBatch()
{
    if (--m_Prefs.m_iBatchDepth == 0)
        m_Prefs.Flush();
}

void SPrefs::Flush()
{
    if (m_eDomain == ePrefDomainUser && !m_Pending.empty())
        WritePending();
}

SPrefs::FileState SPrefs::CurrentFileState() const
{
    FileState state;
    struct stat st {};
    if (::stat(m_File.c_str(), &st) != 0)
        return state;
    state.exists = true;
    state.device = static_cast<unsigned long long>(st.st_dev);
    state.inode = static_cast<unsigned long long>(st.st_ino);
    state.size = static_cast<unsigned long long>(st.st_size);
    state.seconds = static_cast<long long>(st.st_mtim.tv_sec);
    state.nanoseconds = static_cast<long long>(st.st_mtim.tv_nsec);
    return state;
}

const SPropertyValue::Dictionary& SPrefs::UserDictionary()
{
    // Another process (or another store object) may have written the file since: a copy is
    // only good for the file state it was read in.
    const FileState state = CurrentFileState();
    if (!m_UserValues || !(state == m_UserState))
    {
        m_UserValues = SPropertyList::ReadFile(m_File).value_or(SPropertyValue::Dictionary());
        m_UserState = state;
    }
    return *m_UserValues;
}

bool SPrefs::WritePending()
{
    // Only the keys set here change; every other key stays as the file holds it now.
    SPropertyValue::Dictionary values = SPropertyList::ReadFile(m_File).value_or(SPropertyValue::Dictionary());
    for (const auto& [name, value] : m_Pending)
    {
        if (value)
            values[name] = *value;
        else
            values.erase(name);
    }
    if (!WriteFile(values))
        return false;
    m_Pending.clear();
    m_UserValues = std::move(values);
    m_UserState = CurrentFileState();
    return true;
}

SPropertyValue::Dictionary SPrefs::ReadShared() const
{
    // A file that is missing, unreadable or not a dictionary counts as empty.
    return SPropertyList::ReadFile(m_File).value_or(SPropertyValue::Dictionary());
}

bool SPrefs::WriteFile(const SPropertyValue::Dictionary& dictionary)
{
    KeepUnreadableFile();
    return SPropertyList::WriteFile(m_File, dictionary) == 0;
}

void SPrefs::KeepUnreadableFile() const
{
    // A file that does not parse counts as empty, so the write would lose whatever it held:
    // it stays beside the new one under the first free ".bad" name (a hard link, so the
    // rename that writes the new file leaves it whole).
    struct stat st {};
    if (::lstat(m_File.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size == 0)
        return;
    if (SPropertyList::ReadFile(m_File))
        return;
    for (int n = 1; n < 100; ++n)
    {
        std::filesystem::path kept = m_File;
        kept += n == 1 ? std::string(".bad") : ".bad" + std::to_string(n);
        if (::link(m_File.c_str(), kept.c_str()) == 0)
            return;
        if (errno != EEXIST)
            break;
    }
}

std::optional<SPropertyValue> SPrefs::CopyValue(const SString& key)
{
    const std::string name = Utf8(key);
    if (m_eDomain == ePrefDomainUser)
    {
        // A change not yet written is what this store holds for the key.
        if (const auto pending = m_Pending.find(name); pending != m_Pending.end())
            return pending->second;
        const auto& values = UserDictionary();
        const auto found = values.find(name);
        if (found == values.end())
            return std::nullopt;
        return found->second;
    }

    const auto shared = ReadShared();
    if (const auto found = shared.find(name); found != shared.end())
        return found->second;
    // A setting the user's own preferences hold from an earlier version moves into the shared file.
    std::optional<SPropertyValue> own = m_UserDomain != nullptr ? m_UserDomain->CopyValue(key) : std::nullopt;
    if (own && m_bCopyIn)
        StoreValue(key, &*own);
    return own;
}

bool SPrefs::StoreValue(const SString& key, const SPropertyValue* value)
{
    const std::string name = Utf8(key);
    if (name.empty())
        return false;
    if (m_eDomain == ePrefDomainUser)
    {
        m_Pending[name] = value != nullptr ? std::optional<SPropertyValue>(*value) : std::nullopt;
        if (m_iBatchDepth > 0)
            return true;
        return WritePending();
    }

    SPropertyValue::Dictionary shared = ReadShared();
    // The file already holds that value: it is not written again (nor synced to disk).
    if (const auto found = shared.find(name); value != nullptr && found != shared.end() && found->second == *value)
        return true;
    if (value != nullptr)
        shared[name] = *value;
    else
        shared.erase(name);
    return WriteFile(shared);
}

bool SPrefs::SetIntegerValue(const SString& key, long value)
{
    const SPropertyValue stored = SPropertyValue::Integer(value);
    return StoreValue(key, &stored);
}

long SPrefs::GetIntegerValue(const SString& key)
{
    const auto value = CopyValue(key);
    const auto number = value ? Int32Of(*value) : std::nullopt;
    return number.value_or(SPrefsMissing::kInteger);
}

bool SPrefs::SetDoubleValue(const SString& key, double value)
{
    const SPropertyValue stored = SPropertyValue::Real(value);
    return StoreValue(key, &stored);
}

double SPrefs::GetDoubleValue(const SString& key)
{
    const auto value = CopyValue(key);
    const auto number = value ? value->AsReal() : std::nullopt;
    return number.value_or(SPrefsMissing::kDouble);
}

bool SPrefs::SetBooleanValue(const SString& key, bool value)
{
    const SPropertyValue stored = SPropertyValue::Boolean(value);
    return StoreValue(key, &stored);
}

short SPrefs::GetBooleanValue(const SString& key)
{
    const auto value = CopyValue(key);
    const auto flag = value ? value->AsBoolean() : std::nullopt;
    return flag ? static_cast<short>(*flag ? 1 : 0) : SPrefsMissing::kBoolean;
}

bool SPrefs::SetRectValue(const SString& key, const SRect& value)
{
    const SPropertyValue stored = SPropertyValue::MakeArray(
        {SPropertyValue::Integer(value.Top()), SPropertyValue::Integer(value.Left()),
         SPropertyValue::Integer(value.Bottom()), SPropertyValue::Integer(value.Right())});
    return StoreValue(key, &stored);
}

SRect SPrefs::GetRectValue(const SString& key)
{
    SRect rect;
    const auto edges = FourNumbers(CopyValue(key), [](const SPropertyValue& v) {
        return static_cast<double>(Int32Of(v).value_or(0));
    });
    if (edges)
        rect.Set(static_cast<long>((*edges)[1]), static_cast<long>((*edges)[0]), static_cast<long>((*edges)[3]),
                 static_cast<long>((*edges)[2]));
    else
        rect.Empty();
    return rect;
}

bool SPrefs::SetStringValue(const SString& key, const SString& value)
{
    const SPropertyValue stored = SPropertyValue::String(Utf8(value));
    return StoreValue(key, &stored);
}

SString SPrefs::GetStringValue(const SString& key)
{
    const auto value = CopyValue(key);
    const std::string* text = value ? value->AsString() : nullptr;
    return text != nullptr ? FromUtf8(*text) : SString();
}

bool SPrefs::SetBinaryValue(const SString& key, const SDataBlock& value)
{
    const auto* bytes = static_cast<const std::uint8_t*>(value.GetPtr());
    const SPropertyValue stored = SPropertyValue::Data(
        bytes != nullptr ? SPropertyValue::Bytes(bytes, bytes + value.GetSize()) : SPropertyValue::Bytes());
    return StoreValue(key, &stored);
}

SDataBlock SPrefs::GetBinaryValue(const SString& key)
{
    const auto value = CopyValue(key);
    const SPropertyValue::Bytes* bytes = value ? value->AsData() : nullptr;
    if (bytes == nullptr || bytes->empty())
        return SDataBlock();
    return SDataBlock(bytes->data(), static_cast<unsigned long>(bytes->size()), 0);
}

bool SPrefs::SetSColorValue(const SString& key, const SColor& value)
{
    // Components are kept at float precision, as the colour holds them.
    const SPropertyValue stored = SPropertyValue::MakeArray(
        {SPropertyValue::Real(static_cast<float>(value.red)), SPropertyValue::Real(static_cast<float>(value.green)),
         SPropertyValue::Real(static_cast<float>(value.blue)),
         SPropertyValue::Real(static_cast<float>(value.alpha))});
    return StoreValue(key, &stored);
}

SColor SPrefs::GetSColorValue(const SString& key)
{
    const auto parts = FourNumbers(CopyValue(key), [](const SPropertyValue& v) { return v.AsReal().value_or(0.0); });
    if (!parts)
        return SColor(1.0f, 1.0f, 1.0f, 1.0f);
    return SColor(static_cast<float>((*parts)[0]), static_cast<float>((*parts)[1]), static_cast<float>((*parts)[2]),
                  static_cast<float>((*parts)[3]));
}
