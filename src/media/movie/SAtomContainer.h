#pragma once
// Atom containers: the byte format in which projects of the previous product generation kept
// their files, elements and markers inside a movie's user data.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

/**
    A tree of atoms, read from and written in the atom-container byte format (every number
    big-endian):

        container:  10 reserved bytes, a 16-bit lock count, then the root atom
        atom:       32-bit size (this header included), 32-bit type, 32-bit ID,
                    2 reserved bytes, 16-bit count of children, 4 reserved bytes,
                    then either the children one after the other or, for a leaf, its data

    The root atom has the type 'sean' and the ID 1. An atom holds children or data, never
    both; a leaf without data may still take children.

    Atoms are named by handles: kRoot for the root, others as InsertChild or the lookups give
    them. A handle stays good while its atom is in the container; a removed atom's handle
    names no atom, and every lookup through it finds nothing. Children of a parent are found
    by type and index (counted from 1, in stored order) or by type and ID.

    Parse checks every size against the bytes that are left before it reads: a truncated
    container, a child running past its parent or a child count that does not fit is an
    error, never a read past the end.
*/
class SAtomContainer
{
public:
    /** A handle of an atom in one container; kRoot is the root, kNoAtom none. */
    using Atom = long;
    static constexpr Atom kRoot = 0;
    static constexpr Atom kNoAtom = -1;

    /** The root atom's type 'sean'. */
    static constexpr uint32_t kRootType = 0x7365616E;
    /** The container header (10 reserved bytes and the lock count) and the atom header. */
    static constexpr std::size_t kContainerHeaderSize = 12;
    static constexpr std::size_t kAtomHeaderSize = 20;
    /** Nesting deeper than this is refused when reading. */
    static constexpr int kMaxDepth = 64;

    /** The error codes of the container operations. */
    enum eError : int
    {
        kNoErr = 0,
        kAtomIndexInvalidErr = -2104,      ///< an insertion index beyond the children of its type + 1
        kDuplicateAtomTypeAndIDErr = -2105,
        kInvalidAtomErr = -2106,           ///< the handle names no atom of this container
        kInvalidAtomContainerErr = -2107,  ///< the bytes are no well-formed container
        kInvalidAtomTypeErr = -2108,       ///< type 0
        kCannotBeLeafAtomErr = -2109,      ///< a child for an atom that holds data
    };

    /** An empty container: the root alone. */
    SAtomContainer();

    /**
        Reads a container from its bytes. No bytes at all make an empty container (as an empty
        handle does); anything else must hold the header and a 'sean' root whose atoms all fit.
        Returns 0 and the container, or kInvalidAtomContainerErr and null.
    */
    static int Parse(const void* bytes, std::size_t size, std::shared_ptr<SAtomContainer>& container);

    /** The container in its byte format, for storing it in a movie's user data. */
    std::vector<unsigned char> Flatten() const;

    /** Whether the handle names an atom of this container (kRoot always does). */
    bool IsAtom(Atom atom) const;
    /** The atom's type and ID; 0 for a handle that names no atom. */
    uint32_t GetType(Atom atom) const;
    uint32_t GetID(Atom atom) const;
    /** The atom's parent; kNoAtom for the root and for no atom. */
    Atom GetParent(Atom atom) const;

    /** The number of children of the parent, of any type; 0 for no atom. */
    long CountChildren(Atom parent) const;
    /** The number of children of the parent that have the type. */
    long CountChildrenOfType(Atom parent, uint32_t type) const;
    /** The index-th child (from 1) of any type, or kNoAtom. */
    Atom GetChild(Atom parent, long index) const;
    /** The index-th child (from 1) of the type, or kNoAtom; id receives its ID when found. */
    Atom FindChildByIndex(Atom parent, uint32_t type, long index, uint32_t* id = nullptr) const;
    /** The child of the type with the ID, or kNoAtom. */
    Atom FindChildByID(Atom parent, uint32_t type, uint32_t id) const;

    /** Whether the atom holds no children (a leaf, possibly without data). */
    bool IsLeaf(Atom atom) const;
    /** A leaf's data; null for a parent or no atom. An empty leaf gives an empty vector. */
    const std::vector<unsigned char>* GetAtomData(Atom atom) const;

    /**
        Adds a child of the type under the parent, holding a copy of the data (size bytes; none
        when size is 0). ID 0 picks one above every ID of that type under the parent; index 0
        (or one past the last child of the type) appends, another index inserts before the
        child of the type that has it now. newAtom receives the child (kNoAtom on error).
    */
    int InsertChild(Atom parent, uint32_t type, uint32_t id, long index, const void* data, std::size_t size,
                    Atom* newAtom = nullptr);
    /** Removes an atom and everything under it; the root cannot be removed. */
    int RemoveAtom(Atom atom);
    /** Removes every child of the atom (its data too when it is a leaf). */
    int RemoveChildren(Atom atom);

private:
    struct Node
    {
        uint32_t type = 0;
        uint32_t id = 0;
        Atom parent = kNoAtom;
        std::vector<Atom> children;
        std::vector<unsigned char> data;
        bool alive = true;
    };

    const Node* NodeOf(Atom atom) const;
    Node* NodeOf(Atom atom);
    Atom NewNode(uint32_t type, uint32_t id, Atom parent);
    void Kill(Atom atom);
    int ParseContents(const unsigned char* bytes, std::size_t start, std::size_t size, Atom node, int depth);
    std::size_t FlattenedSize(Atom atom) const;
    void FlattenAtom(Atom atom, std::vector<unsigned char>& out) const;

    std::vector<Node> m_Nodes; // index = handle; node 0 is the root
    std::size_t m_Size = kAtomHeaderSize; // the flattened size of the root atom
};
