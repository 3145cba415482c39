#pragma once
// References to atoms of an atom container and the typed values of their children.

#include <cstdint>
#include <memory>

#include "foundation/text/SString.h"
#include "foundation/time/SRangeTime.h"
#include "media/movie/SAtomContainer.h"

class SDataBlock;

/**
    A reference to one atom of an atom container. The object owns its container when it made
    it (NewContainer) or was given it with owns = true; a container it only shares (Set, or
    SetContainer with owns = false) stays its owner's: once the owner disposes of it, this
    object sees no container and every atom reads as absent.
*/
class SAtomBase
{
public:
    SAtomBase() = default;
    SAtomBase(const SAtomBase&) = delete;
    SAtomBase& operator=(const SAtomBase&) = delete;
    /** Disposes of an owned container. */
    virtual ~SAtomBase();

    /**
        Takes the container: when it differs from the current one, the current one is disposed
        of (when owned) and the atom goes back to the root; then `owns` is recorded.
    */
    virtual void SetContainer(std::shared_ptr<SAtomContainer> container, bool owns);
    /** Points at another atom of the same container. */
    virtual void SetAtom(SAtomContainer::Atom atom);
    /** Shares the other's container without owning it and takes its atom. */
    virtual void Set(const SAtomBase& other);

    /** A new empty container that this object owns; 0. */
    int NewContainer();
    /** Disposes of the container when owned and forgets it; the atom goes back to the root. */
    void DisposeContainer();

    /** The container, or null (none, or its owner disposed of it). */
    std::shared_ptr<SAtomContainer> GetContainer() const;
    SAtomContainer::Atom GetAtom() const { return m_Atom; }
    bool OwnsContainer() const { return m_bOwnsContainer; }

private:
    std::shared_ptr<SAtomContainer> m_pOwned; // set while this object owns the container
    std::weak_ptr<SAtomContainer> m_pContainer;
    SAtomContainer::Atom m_Atom = SAtomContainer::kRoot;
    bool m_bOwnsContainer = false;
};

/**
    An atom whose children hold typed values, each addressed by the child's type and its index
    among the children of that type (from 1). Values are stored in the legacy project's own
    encodings, all numbers big-endian: a long is a signed 32-bit integer; a range is two
    signed 32-bit sample positions at 44100 samples per second (start, end); a string is its
    Mac Roman bytes without a terminator; a handle is raw bytes (alias records are kept so).

    A value that is absent, or whose child does not have the size of its kind, reads as 0, the
    empty text, the empty range or no handle.
*/
class SAtomParams : public SAtomBase
{
public:
    /** The rate of the sample positions of ranges. */
    static constexpr long kSampleRate = 44100;
    /** The application version written as 'VrsA'. */
    static constexpr long kAppVersion = 512;

    /** A short description of the atom (GetSayString). */
    virtual SString LogObject();

    /** This atom's own data (null for a parent or no atom); size receives its length. */
    const unsigned char* GetData(long* size) const;
    /** The data of the child (type, index), or null when absent; size receives its length. */
    const unsigned char* GetParamData(uint32_t type, long index, long* size) const;
    /** Appends a child of the type holding the bytes (its ID picked above the others); 0 or an atom error. */
    int AddParamData(uint32_t type, const void* data, long size);

    /** The long value of the child, 0 when absent or not 4 bytes long. */
    long GetLongParam(uint32_t type, long index) const;
    /** The range in seconds (sample positions ÷ 44100); 0 to 0 when absent or not 8 bytes long. */
    SRangeTime GetRangeParam(uint32_t type, long index) const;
    /** The text of the child; cleared when the child is absent or empty. */
    void GetStringParam(uint32_t type, long index, SString& text) const;
    /** A new block with the child's bytes; null when absent or empty. */
    std::unique_ptr<SDataBlock> GetHandleParam(uint32_t type, long index) const;

    /** Appends a long child. */
    int AddLongParam(uint32_t type, long value);
    /** Appends a range child: both times as the nearest sample positions at 44100 Hz. */
    int AddRangeParam(uint32_t type, const SRangeTime& range);
    /** Appends a string child in Mac Roman; -50 for text that Mac Roman cannot hold. */
    int AddStringParam(uint32_t type, const SString& text);

    /** Replaces the 'VrsA' child (index 1) by one holding 512. */
    int AddAppVersionTag();
    /** Replaces the 'VrsC' child (index 1) by one holding the version. */
    int AddContainerVersionTag(long version);

    /** "HasData " when the atom holds data, then "HasParams " when it has children. */
    void GetSayString(SString& text) const;

private:
    int ReplaceLongParam(uint32_t type, long value);
};
