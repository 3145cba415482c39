/*
 * Links an object to one atom of a container and turns the raw bytes of that atom's children into
 * typed values and back. The typed getters read through GetParamData and check the byte count; the
 * adders encode their value and go through AddParamData, which appends to the container. Both
 * start from GetContainer, which locks a weak reference, so a container its owner has dropped
 * gives absent values or an error code. A container has to be set before anything can be added,
 * and setting a different one moves the atom back to the root.
 */
#include "media/movie/SAtomBase.h"

#include <string>

#include "foundation/text/STextCodec.h"
#include "foundation/time/STime.h"
#include "foundation/types/SDataBlock.h"
#include "media/movie/SByteOrder.h"
#include "platform/files/FolderTypes.h"

namespace
{
constexpr uint32_t kAppVersionType = platform::FourCC("VrsA");
constexpr uint32_t kContainerVersionType = platform::FourCC("VrsC");
constexpr int kParamErr = -50;

long SamplePosition(const STime& time)
{
    return time.GetNearestSample(SAtomParams::kSampleRate);
}
} // namespace

// ---- SAtomBase

SAtomBase::~SAtomBase() = default;

// Passing the container already held keeps the current atom and changes only the ownership. With
// owns false the strong reference is dropped, so the container lives on only if another object
// holds it.
void SAtomBase::SetContainer(std::shared_ptr<SAtomContainer> container, bool owns)
{
    if (container != GetContainer())
    {
        m_pOwned.reset();
        m_pContainer = container;
        m_Atom = SAtomContainer::kRoot;
    }
    // Has to be worked out before the next line moves the pointer out of container.
    m_bOwnsContainer = owns && container != nullptr;
    m_pOwned = m_bOwnsContainer ? std::move(container) : nullptr;
}

void SAtomBase::SetAtom(SAtomContainer::Atom atom)
{
    m_Atom = atom;
}

void SAtomBase::Set(const SAtomBase& other)
{
    // Going on would share the object's own container with itself without owning it, and so
    // release it.
    if (&other == this)
        return;
    // The container goes first, because changing it resets the atom to the root and would undo
    // SetAtom.
    SetContainer(other.GetContainer(), false);
    SetAtom(other.m_Atom);
}

int SAtomBase::NewContainer()
{
    SetContainer(std::make_shared<SAtomContainer>(), true);
    return 0;
}

void SAtomBase::DisposeContainer()
{
    m_pOwned.reset();
    m_pContainer.reset();
    m_Atom = SAtomContainer::kRoot;
    m_bOwnsContainer = false;
}

std::shared_ptr<SAtomContainer> SAtomBase::GetContainer() const
{
    return m_pContainer.lock();
}

// ---- SAtomParams

SString SAtomParams::LogObject()
{
    SString text;
    GetSayString(text);
    return text;
}

// The pointer leads into the container's own storage, and the lock taken here ends on return: use
// it only while the owner keeps the container and the atom's data is unchanged.
const unsigned char* SAtomParams::GetData(long* size) const
{
    if (size != nullptr)
        *size = 0;
    const auto container = GetContainer();
    const std::vector<unsigned char>* data = container ? container->GetAtomData(GetAtom()) : nullptr;
    if (data == nullptr)
        return nullptr;
    if (size != nullptr)
        *size = static_cast<long>(data->size());
    // An empty leaf still has data, of no bytes: give a pointer that is not null.
    static const unsigned char kNoBytes = 0;
    return data->empty() ? &kNoBytes : data->data();
}

const unsigned char* SAtomParams::GetParamData(uint32_t type, long index, long* size) const
{
    if (size != nullptr)
        *size = 0;
    const auto container = GetContainer();
    if (!container)
        return nullptr;
    // An index below 1 or beyond the last child of the type finds kNoAtom, for which GetAtomData
    // gives null, as it does for a child that has children itself.
    const std::vector<unsigned char>* data = container->GetAtomData(container->FindChildByIndex(GetAtom(), type, index));
    if (data == nullptr)
        return nullptr;
    if (size != nullptr)
        *size = static_cast<long>(data->size());
    static const unsigned char kNoBytes = 0;
    return data->empty() ? &kNoBytes : data->data();
}

int SAtomParams::AddParamData(uint32_t type, const void* data, long size)
{
    const auto container = GetContainer();
    if (!container)
        return SAtomContainer::kInvalidAtomContainerErr;
    // Checked before the cast, which would turn -1 into a huge unsigned size.
    if (size < 0)
        return kParamErr;
    return container->InsertChild(GetAtom(), type, 0, 0, data, static_cast<std::size_t>(size));
}

long SAtomParams::GetLongParam(uint32_t type, long index) const
{
    long size = 0;
    const unsigned char* data = GetParamData(type, index, &size);
    if (data == nullptr || size != 4)
        return 0;
    // The cast to int32_t brings back the sign: FF FF FF FF reads as -1, not 4294967295.
    return static_cast<int32_t>(bigendian::Get32(data));
}

SRangeTime SAtomParams::GetRangeParam(uint32_t type, long index) const
{
    long size = 0;
    const unsigned char* data = GetParamData(type, index, &size);
    if (data == nullptr || size != 8)
        return SRangeTime(0.0, 0.0);
    // A start of 44100 and an end of 88200 give 1.0 to 2.0 seconds.
    const auto start = static_cast<int32_t>(bigendian::Get32(data));
    const auto end = static_cast<int32_t>(bigendian::Get32(data + 4));
    return SRangeTime(STime::Value2Seconds(start, STime::eTimeSamples, kSampleRate),
                      STime::Value2Seconds(end, STime::eTimeSamples, kSampleRate));
}

void SAtomParams::GetStringParam(uint32_t type, long index, SString& text) const
{
    long size = 0;
    const unsigned char* data = GetParamData(type, index, &size);
    if (data == nullptr || size == 0)
    {
        text.Clear();
        return;
    }
    auto units = textcodec::MacRomanToUTF16(std::string_view(reinterpret_cast<const char*>(data), static_cast<std::size_t>(size)));
    text = SString(units ? std::move(*units) : std::u16string());
}

std::unique_ptr<SDataBlock> SAtomParams::GetHandleParam(uint32_t type, long index) const
{
    long size = 0;
    const unsigned char* data = GetParamData(type, index, &size);
    if (data == nullptr || size == 0)
        return nullptr;
    return std::make_unique<SDataBlock>(data, static_cast<unsigned long>(size));
}

int SAtomParams::AddLongParam(uint32_t type, long value)
{
    unsigned char bytes[4];
    bigendian::Put32(bytes, static_cast<uint32_t>(static_cast<int32_t>(value)));
    return AddParamData(type, bytes, sizeof bytes);
}

int SAtomParams::AddRangeParam(uint32_t type, const SRangeTime& range)
{
    unsigned char bytes[8];
    // Each position has 32 signed bits, which hold up to 2147483647 samples, about 13.5 hours.
    bigendian::Put32(bytes, static_cast<uint32_t>(static_cast<int32_t>(SamplePosition(range.GetStart()))));
    bigendian::Put32(bytes + 4, static_cast<uint32_t>(static_cast<int32_t>(SamplePosition(range.GetEnd()))));
    return AddParamData(type, bytes, sizeof bytes);
}

int SAtomParams::AddStringParam(uint32_t type, const SString& text)
{
    const SStringRef units = text.GetNSString();
    const auto bytes = textcodec::UTF16ToMacRoman(*units);
    if (!bytes)
        return kParamErr;
    return AddParamData(type, bytes->data(), static_cast<long>(bytes->size()));
}

// The new child goes behind all its siblings, not into the old one's place. Without a container
// nothing is removed and AddLongParam returns the error.
int SAtomParams::ReplaceLongParam(uint32_t type, long value)
{
    if (const auto container = GetContainer())
    {
        const SAtomContainer::Atom existing = container->FindChildByIndex(GetAtom(), type, 1);
        if (existing != SAtomContainer::kNoAtom)
            container->RemoveAtom(existing);
    }
    return AddLongParam(type, value);
}

int SAtomParams::AddAppVersionTag()
{
    return ReplaceLongParam(kAppVersionType, kAppVersion);
}

int SAtomParams::AddContainerVersionTag(long version)
{
    return ReplaceLongParam(kContainerVersionType, version);
}

void SAtomParams::GetSayString(SString& text) const
{
    std::u16string say;
    const auto container = GetContainer();
    if (container)
    {
        // GetAtomData is null for an atom with children, so at most one of the two words appears.
        const std::vector<unsigned char>* data = container->GetAtomData(GetAtom());
        if (data != nullptr && !data->empty())
            say += u"HasData ";
        if (container->CountChildren(GetAtom()) > 0)
            say += u"HasParams ";
    }
    text = SString(std::move(say));
}
