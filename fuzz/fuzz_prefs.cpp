// Preference files (property lists whose root is a dictionary) as the preference stores read
// and change them: parsed (SPropertyList), every key read with every getter of the per-user
// store and of the all-users store over it (SPrefs), then one key set and one removed.
//
// A parsed list written out must parse to the same values, and a set or a removal changes only
// its own key: every other value reads back as it was.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "FuzzSupport.h"
#include "FuzzText.h"
#include "foundation/prefs/SPrefs.h"
#include "foundation/xml/SPropertyList.h"

namespace fs = std::filesystem;

namespace
{
bool Same(const SPropertyValue::Dictionary& a, const SPropertyValue::Dictionary& b);

/** Equal values, a NaN being the same as a NaN (a list may hold "nan" as a real). */
bool Same(const SPropertyValue& a, const SPropertyValue& b)
{
    if (a.GetKind() != b.GetKind())
        return false;
    if (a.GetKind() == SPropertyValue::Kind::real && std::isnan(*a.AsReal()) && std::isnan(*b.AsReal()))
        return true;
    if (const SPropertyValue::Array* items = a.AsArray())
    {
        const SPropertyValue::Array& others = *b.AsArray();
        if (items->size() != others.size())
            return false;
        for (std::size_t i = 0; i < items->size(); ++i)
            if (!Same((*items)[i], others[i]))
                return false;
        return true;
    }
    if (const SPropertyValue::Dictionary* entries = a.AsDictionary())
        return Same(*entries, *b.AsDictionary());
    return a == b;
}

bool Same(const SPropertyValue::Dictionary& a, const SPropertyValue::Dictionary& b)
{
    if (a.size() != b.size())
        return false;
    for (auto i = a.begin(), j = b.begin(); i != a.end(); ++i, ++j)
        if (i->first != j->first || !Same(i->second, j->second))
            return false;
    return true;
}

void ReadEveryWay(SPrefs& prefs, const SString& key)
{
    prefs.GetIntegerValue(key);
    prefs.GetDoubleValue(key);
    prefs.GetBooleanValue(key);
    prefs.GetRectValue(key);
    prefs.GetStringValue(key);
    prefs.GetBinaryValue(key);
    prefs.GetSColorValue(key);
    prefs.CopyValue(key);
}

/** Every other key still holds what the list held. */
void CheckOthersKept(SPrefs& prefs, const SPropertyValue::Dictionary& before, const std::string& changed)
{
    for (const auto& [key, value] : before)
    {
        if (key == changed)
            continue;
        const std::optional<SPropertyValue> now = prefs.CopyValue(fuzz::Utf8(key));
        if (!now || !Same(*now, value))
            std::abort(); // a change of one key lost or altered another
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    fuzz::ClearScratchFolder();
    const std::string text(reinterpret_cast<const char*>(data), size);
    const std::optional<SPropertyValue::Dictionary> parsed = SPropertyList::Parse(text);
    if (parsed)
    {
        const std::optional<SPropertyValue::Dictionary> again = SPropertyList::Parse(SPropertyList::Serialize(*parsed));
        if (!again || !Same(*again, *parsed))
            std::abort(); // what the stores write does not read back
    }

    const fs::path userFile = fuzz::WriteScratchFile("user.plist", data, size);
    const fs::path sharedFile = fuzz::WriteScratchFile("shared.plist", data, size);
    SPrefs user(ePrefDomainUser, userFile);
    SPrefs shared(ePrefDomainAllUsers, sharedFile, &user);
    // The per-user store reads its copy; the all-users store reads the file on every get, so
    // it is asked once a key and for the first keys only.
    if (parsed)
    {
        std::size_t asked = 0;
        for (const auto& entry : *parsed)
        {
            ReadEveryWay(user, fuzz::Utf8(entry.first));
            if (asked++ < 4)
                shared.CopyValue(fuzz::Utf8(entry.first));
        }
    }
    ReadEveryWay(user, SString(u"absent"));
    ReadEveryWay(shared, SString(u"absent"));

    if (!parsed)
    {
        user.SetStringValue(SString(u"fuzz added key"), SString(u"value"));
        shared.SetIntegerValue(SString(u"fuzz added number"), 7);
        return 0;
    }
    // What the file should hold after each change, the list's other values untouched.
    SPropertyValue::Dictionary expected = *parsed;
    const std::string added = "fuzz added key";
    if (user.SetStringValue(fuzz::Utf8(added), SString(u"value")))
    {
        expected.insert_or_assign(added, SPropertyValue::String("value"));
        CheckOthersKept(user, expected, added);
    }
    if (!expected.empty())
    {
        const std::string first = expected.begin()->first;
        if (user.RemoveValue(fuzz::Utf8(first)))
        {
            expected.erase(first);
            CheckOthersKept(user, expected, first);
        }
    }
    shared.SetIntegerValue(SString(u"fuzz added number"), 7);
    return 0;
}
