#pragma once
// User data of movies and tracks: the items a movie file keeps in its 'udta' boxes, and the
// mixin through which movie and track objects read them.

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "foundation/text/SString.h"

class SAtomContainer;
class SBoxReader;
struct SBox;

/** One user-data item: its four-character type and its bytes. */
struct SUserDataItem
{
    uint32_t type = 0;
    std::vector<unsigned char> data;
};

/** The user-data items of a movie or a track, in stored order. */
class SUserData
{
public:
    /** User data larger than this is refused as damage (project containers are a few kilobytes). */
    static constexpr uint64_t kMaxSize = 64u << 20;

    /** Reads the items of a 'udta' box: each item is a box of its own; 0 or SBoxReader::kInvalidMovie. */
    static int Read(const SBoxReader& reader, const SBox& userDataBox, SUserData& userData);

    /** The index-th item (from 1) of the type, or null. */
    const SUserDataItem* Find(uint32_t type, long index = 1) const;
    /** The number of items of the type. */
    long Count(uint32_t type) const;
    const std::vector<SUserDataItem>& Items() const { return m_Items; }
    void Add(SUserDataItem item) { m_Items.push_back(std::move(item)); }

private:
    std::vector<SUserDataItem> m_Items;
};

/** Reading the user data of a movie or a track (TheUserData, given by the class that mixes it in). */
class SUserDataMixin
{
public:
    /** The item not being there, as a code of RetrieveContainer. */
    static constexpr int kUserDataItemNotFound = -2026;

    virtual ~SUserDataMixin() = default;
    /** The user data; null when there is none (no movie). */
    virtual const SUserData* TheUserData() const = 0;

    /** The first item of the type as a big-endian 32-bit value; 0 when there is none or it is not 4 bytes long. */
    long GetUserDataLong(uint32_t type) const;
    /** The first item of the type as Mac Roman text; false (text cleared) when there is none. */
    bool GetUserDataString(SString& text, uint32_t type) const;
    /**
        The first item of the type read as an atom container, which the caller then owns; null
        when there is none (error kUserDataItemNotFound) or it is no well-formed container
        (error SAtomContainer::kInvalidAtomContainerErr).
    */
    std::shared_ptr<SAtomContainer> RetrieveContainer(uint32_t type, int* error = nullptr) const;
};
