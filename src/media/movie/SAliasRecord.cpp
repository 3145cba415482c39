/*
 * Reads a big-endian alias record into a target name and a POSIX path, then uses these to find an
 * existing file. Parse fills the members, and GetStoredLocation and Locate only read them. Locate
 * trusts the stored path first and falls back to the name, first made fit for this file system. An
 * alias that was never parsed has neither, so Locate reports kFileNotFound.
 */
#include "media/movie/SAliasRecord.h"

#include <string_view>

#include "foundation/text/STextCodec.h"
#include "foundation/types/SDataBlock.h"
#include "media/movie/SByteOrder.h"
#include "platform/files/MountTable.h"

namespace
{
// Fixed parts are measured from the start of the record, so the first tagged value begins at this
// offset.
constexpr std::size_t kFixedPartVersion2 = 150;
constexpr std::size_t kFixedPartVersion3 = 58;
constexpr std::size_t kVolumeNameAt = 10; // Pascal string of up to 27 bytes (version 2)
// Counts the length byte too: 1 + 27 bytes, so a length of 28 is already too long.
constexpr std::size_t kVolumeNameRoom = 28;
constexpr std::size_t kTargetNameAt = 50; // Pascal string of up to 63 bytes (version 2)
constexpr std::size_t kTargetNameRoom = 64;
constexpr uint16_t kEndTag = 0xFFFF;
constexpr uint16_t kUnicodeNameTag = 14;
constexpr uint16_t kPOSIXPathTag = 18;
constexpr const char* kVolumesPrefix = "/Volumes/";

// The file name the target has on this file system: a "/" inside a name is ":" here.
// Empty when it cannot be a file name.
SString LocalFileName(const SString& name)
{
    // Works on a copy, turning "Mix 1/2.wav" into "Mix 1:2.wav". A NUL is refused because it would
    // end the name early wherever it is read as a C string.
    std::u16string units = *name.GetNSString();
    for (char16_t& c : units)
        if (c == u'/')
            c = u':';
    if (units.empty() || units == u"." || units == u".." || units.find(u'\0') != std::u16string::npos)
        return SString();
    return SString(std::move(units));
}

bool IsExistingFile(const SFileSpec& file)
{
    return file.IsValid() && file.Exists();
}

// The candidate of that name in the folder of a file; invalid when there is no such folder.
SFileSpec BesideFile(const SFileSpec& file, const SString& name)
{
    // The result is only a candidate: callers must still pass it to IsExistingFile. A reference
    // file that is not local yields none.
    if (!file.IsValid() || !file.IsLocal() || name.IsEmpty())
        return SFileSpec();
    SFileSpec candidate = file.GetSpecNoFileName();
    if (!candidate.IsValid() || candidate.SetFileName(name) != 0)
        return SFileSpec();
    return candidate;
}
} // namespace

int SAliasRecord::Parse(const SDataBlock* block, SAliasRecord& alias)
{
    // Returns before alias is touched, whereas the overload below resets it first.
    if (block == nullptr || block->GetPtr() == nullptr)
        return kParamErr;
    return Parse(block->GetPtr(), block->GetSize(), alias);
}

int SAliasRecord::Parse(const void* bytes, std::size_t size, SAliasRecord& alias)
{
    alias = SAliasRecord();
    // Eight bytes cover the size at 4 and the version at 6. The kind at 8 is read only once the
    // fixed part is known to be there.
    if (bytes == nullptr || size < 8)
        return kParamErr;
    const auto* data = static_cast<const unsigned char*>(bytes);
    const std::size_t recordSize = bigendian::Get16(data + 4);
    const int version = bigendian::Get16(data + 6);
    // Zero marks a version that is not supported. Bytes beyond recordSize are allowed and ignored;
    // a record larger than the bytes given is refused.
    const std::size_t fixedPart = version == 2 ? kFixedPartVersion2 : version == 3 ? kFixedPartVersion3 : 0;
    if (fixedPart == 0 || recordSize < fixedPart || recordSize > size)
        return kParamErr;

    // Filled apart from alias, so a record that fails halfway leaves the caller an empty alias and
    // not a partial one.
    SAliasRecord parsed;
    parsed.m_Version = version;
    parsed.m_bFolder = bigendian::Get16(data + 8) == 1;
    if (version == 2)
    {
        const std::size_t volumeLength = data[kVolumeNameAt];
        const std::size_t nameLength = data[kTargetNameAt];
        // The volume name is checked but not kept.
        if (volumeLength >= kVolumeNameRoom || nameLength >= kTargetNameRoom)
            return kParamErr;
        // A name that cannot be converted stays empty without failing the record. A Unicode name
        // among the tagged values replaces this one.
        auto name = textcodec::MacRomanToUTF16(std::string_view(reinterpret_cast<const char*>(data + kTargetNameAt + 1), nameLength));
        if (name)
            parsed.m_TargetName = SString(std::move(*name));
    }

    std::size_t at = fixedPart;
    // Holds at <= recordSize, so the unsigned subtraction cannot wrap. Fewer than four bytes left
    // cannot form a tag and a length, and end the record even without an end tag.
    while (recordSize - at >= 4)
    {
        const uint16_t tag = bigendian::Get16(data + at);
        const std::size_t length = bigendian::Get16(data + at + 2);
        if (tag == kEndTag)
            break;
        const std::size_t valueAt = at + 4;
        // Compared with the bytes that remain, so nothing past the record is read.
        if (length > recordSize - valueAt)
            return kParamErr;
        const unsigned char* value = data + valueAt;
        if (tag == kUnicodeNameTag)
        {
            if (length < 2)
                return kParamErr;
            const std::size_t units = bigendian::Get16(value);
            // The count itself takes two bytes: a value of 12 bytes has room for 5 units at most.
            if (units > (length - 2) / 2)
                return kParamErr;
            std::u16string name;
            for (std::size_t i = 0; i < units; ++i)
                name += static_cast<char16_t>(bigendian::Get16(value + 2 + 2 * i));
            parsed.m_TargetName = SString(std::move(name));
        }
        else if (tag == kPOSIXPathTag)
        {
            std::string path(reinterpret_cast<const char*>(value), length);
            path.resize(path.find('\0') == std::string::npos ? path.size() : path.find('\0'));
            // A path that is not valid UTF-8 is dropped, and the rest of the record is still used.
            if (textcodec::UTF8ToUTF16(path))
                parsed.m_POSIXPath = std::move(path);
        }
        // The next value starts after a pad byte when this one has an odd length; a record
        // that ends right after the value, without its pad, ends here.
        at = valueAt + length + (length & 1);
        // A value at 62 with 5 bytes moves on to 68. In a record of 67 bytes that is one too far,
        // and the loop condition would wrap.
        if (at > recordSize)
            break;
    }
    alias = std::move(parsed);
    return kNoErr;
}

SFileSpec SAliasRecord::GetStoredLocation() const
{
    if (m_POSIXPath.empty() || m_POSIXPath[0] != '/')
        return SFileSpec();
    std::string path = m_POSIXPath;
    if (path.rfind(kVolumesPrefix, 0) == 0)
    {
        // A path inside another volume: the volume of that name, when it is mounted.
        const std::string inside = path.substr(std::string_view(kVolumesPrefix).size());
        // "Audio/a.wav" splits into the volume name "Audio" and the rest "/a.wav". Without a slash
        // the whole text is the name, and the path becomes the mount point itself.
        const std::size_t slash = inside.find('/');
        const std::string name = inside.substr(0, slash);
        std::string mounted;
        if (!name.empty() && name != "." && name != "..")
            for (const platform::MountPoint& mount : platform::CurrentMountTable()->Mounts())
                if (mount.path != "/" && platform::VolumeNameOfMountPoint(mount.path) == name)
                {
                    mounted = mount.path;
                    break;
                }
        // The volume is not mounted. The original path is not tried, since a plain folder could
        // stand in its place.
        if (mounted.empty())
            return SFileSpec();
        path = mounted + (slash == std::string::npos ? std::string() : inside.substr(slash));
    }
    // Looking at a path under an automounter would mount what it names.
    if (platform::MountOfPath(path).fsType == "autofs")
        return SFileSpec();
    return SFileSpec::FromNativePath(path, m_bFolder);
}

int SAliasRecord::Locate(const SAliasSearchPlaces& places, SFileSpec& found, ePlace* where) const
{
    // Set at the start, so a failed search reports none; found is then left untouched.
    if (where != nullptr)
        *where = ePlace::none;
    const auto take = [&](const SFileSpec& file, ePlace place) {
        found = file;
        if (where != nullptr)
            *where = place;
        return kNoErr;
    };
    if (const SFileSpec stored = GetStoredLocation(); IsExistingFile(stored))
        return take(stored, ePlace::storedPath);
    const SString name = LocalFileName(m_TargetName);
    if (name.IsEmpty())
        return kFileNotFound;
    if (const SFileSpec beside = BesideFile(places.referenceFile, name); IsExistingFile(beside))
        return take(beside, ePlace::besideReference);
    if (const SFileSpec chosen = BesideFile(places.lastChosenFile, name); IsExistingFile(chosen))
        return take(chosen, ePlace::lastChosenFolder);
    // The library gets the name as stored, with any "/" intact, since it is no file name there.
    // What it gives back must still exist.
    if (places.libraryLookup)
    {
        SFileSpec library;
        if (places.libraryLookup(m_TargetName, library) && IsExistingFile(library))
            return take(library, ePlace::library);
    }
    return kFileNotFound;
}
