/*
 * Splits a user-data box into typed items held in memory and decodes single items on request. Read
 * fills the list; the mixin's getters reach it through TheUserData, take the first item of a type
 * with Find, and treat missing user data just like a missing item.
 */
#include "media/movie/SUserData.h"

#include <algorithm>
#include <string_view>

#include "foundation/text/STextCodec.h"
#include "media/movie/SAtomContainer.h"
#include "media/movie/SBoxReader.h"
#include "media/movie/SByteOrder.h"

int SUserData::Read(const SBoxReader& reader, const SBox& userDataBox, SUserData& userData)
{
    // Cleared before anything can fail, so an error leaves the list empty instead of holding the
    // items of an earlier read.
    userData.m_Items.clear();
    // Read the whole box once and walk its items in memory: every item is checked against
    // the box's own bytes, and none is read twice.
    std::vector<unsigned char> bytes;
    int error = reader.ReadData(userDataBox, bytes, kMaxSize);
    if (error != 0)
        return error;
    const SMemoryBoxSource source(bytes);
    const SBoxReader items(source);
    std::vector<SBox> boxes;
    error = items.ReadBoxes(0, source.Size(), boxes);
    if (error != 0)
        return error;
    for (const SBox& box : boxes)
    {
        SUserDataItem item;
        item.type = box.type;
        // These boxes were read from the memory source, so their offsets count from the start of
        // bytes, not of the file.
        item.data.assign(bytes.begin() + static_cast<std::ptrdiff_t>(box.DataOffset()),
                         bytes.begin() + static_cast<std::ptrdiff_t>(box.End()));
        userData.m_Items.push_back(std::move(item));
    }
    return 0;
}

const SUserDataItem* SUserData::Find(uint32_t type, long index) const
{
    long seen = 0;
    // Only items of the type are counted: in the order A, B, A, index 2 of A is the third item. An
    // index below 1 finds nothing. The pointer returned goes stale when the list changes.
    for (const SUserDataItem& item : m_Items)
        if (item.type == type && ++seen == index)
            return &item;
    return nullptr;
}

long SUserData::Count(uint32_t type) const
{
    return static_cast<long>(std::count_if(m_Items.begin(), m_Items.end(), [&](const SUserDataItem& item) { return item.type == type; }));
}

long SUserDataMixin::GetUserDataLong(uint32_t type) const
{
    const SUserData* userData = TheUserData();
    const SUserDataItem* item = userData != nullptr ? userData->Find(type) : nullptr;
    if (item == nullptr || item->data.size() != 4)
        return 0;
    // The cast keeps the sign where long has 64 bits: FF FF FF FE gives -2.
    return static_cast<int32_t>(bigendian::Get32(item->data.data()));
}

bool SUserDataMixin::GetUserDataString(SString& text, uint32_t type) const
{
    text.Clear();
    const SUserData* userData = TheUserData();
    const SUserDataItem* item = userData != nullptr ? userData->Find(type) : nullptr;
    if (item == nullptr)
        return false;
    auto units = textcodec::MacRomanToUTF16(std::string_view(reinterpret_cast<const char*>(item->data.data()), item->data.size()));
    // If the conversion yields nothing, the text stays empty but the result is still true, because
    // the item exists.
    if (units)
        text = SString(std::move(*units));
    return true;
}

std::shared_ptr<SAtomContainer> SUserDataMixin::RetrieveContainer(uint32_t type, int* error) const
{
    const SUserData* userData = TheUserData();
    const SUserDataItem* item = userData != nullptr ? userData->Find(type) : nullptr;
    std::shared_ptr<SAtomContainer> container;
    const int code = item == nullptr ? kUserDataItemNotFound : SAtomContainer::Parse(item->data.data(), item->data.size(), container);
    if (error != nullptr)
        *error = code;
    return container;
}
