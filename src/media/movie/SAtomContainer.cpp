/*
 * Stores the atom tree in one growing vector in which an atom's handle is its index. Removal marks
 * nodes dead and leaves them in place, so the handles of other atoms stay good and a number is not
 * given out again. Parse fills the vector by recursive descent, and Flatten writes the live tree
 * back as bytes. Public methods check a handle through NodeOf; the private helpers index directly
 * and rely on a live one. m_Size follows the root's flattened size, so whatever adds or removes
 * atoms has to keep it in step.
 */
#include "media/movie/SAtomContainer.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <utility>

#include "media/movie/SByteOrder.h"

namespace
{
// The ID of the root atom.
constexpr uint32_t kRootID = 1;
// A 16-bit child count limits the children of one atom, a 32-bit size every atom.
constexpr std::size_t kMaxChildren = 0xFFFF;
constexpr std::size_t kMaxAtomSize = 0xFFFFFFFFu;
} // namespace

SAtomContainer::SAtomContainer()
{
    m_Nodes.push_back(Node{kRootType, kRootID, kNoAtom, {}, {}, true});
}

const SAtomContainer::Node* SAtomContainer::NodeOf(Atom atom) const
{
    if (atom < 0 || static_cast<std::size_t>(atom) >= m_Nodes.size() || !m_Nodes[static_cast<std::size_t>(atom)].alive)
        return nullptr;
    return &m_Nodes[static_cast<std::size_t>(atom)];
}

SAtomContainer::Node* SAtomContainer::NodeOf(Atom atom)
{
    return const_cast<Node*>(std::as_const(*this).NodeOf(atom));
}

// The push can move the nodes, so Node pointers and references a caller holds may be stale
// afterwards; handles stay good. Updating m_Size is left to the caller.
SAtomContainer::Atom SAtomContainer::NewNode(uint32_t type, uint32_t id, Atom parent)
{
    const Atom atom = static_cast<Atom>(m_Nodes.size());
    m_Nodes.push_back(Node{type, id, parent, {}, {}, true});
    m_Nodes[static_cast<std::size_t>(parent)].children.push_back(atom);
    return atom;
}

// Builds a separate object and hands it over only at the end, so a failed read leaves container
// null and shows no half-built tree.
int SAtomContainer::Parse(const void* bytes, std::size_t size, std::shared_ptr<SAtomContainer>& container)
{
    container.reset();
    auto parsed = std::make_shared<SAtomContainer>();
    if (size == 0)
    {
        container = std::move(parsed);
        return kNoErr;
    }
    // The smallest input is 12 + 20 = 32 bytes; past this test the subtraction in the root check
    // cannot wrap.
    if (bytes == nullptr || size < kContainerHeaderSize + kAtomHeaderSize)
        return kInvalidAtomContainerErr;
    const auto* data = static_cast<const unsigned char*>(bytes);
    const unsigned char* root = data + kContainerHeaderSize;
    const uint32_t rootSize = bigendian::Get32(root);
    if (bigendian::Get32(root + 4) != kRootType || rootSize < kAtomHeaderSize || rootSize > size - kContainerHeaderSize)
        return kInvalidAtomContainerErr;
    const int error = parsed->ParseContents(data, kContainerHeaderSize, rootSize, kRoot, 0);
    if (error != kNoErr)
        return error;
    // Counted from the nodes, because NewNode does not count and the stored root size may include
    // padding that was not kept.
    parsed->m_Size = parsed->FlattenedSize(kRoot);
    container = std::move(parsed);
    return kNoErr;
}

// Reads the children or the data of the atom whose header starts at `start` and whose size
// (already checked to lie inside the bytes) is `size`.
int SAtomContainer::ParseContents(const unsigned char* bytes, std::size_t start, std::size_t size, Atom node, int depth)
{
    const std::size_t childCount = bigendian::Get16(bytes + start + 14);
    const std::size_t end = start + size;
    std::size_t at = start + kAtomHeaderSize;
    if (childCount == 0)
    {
        m_Nodes[static_cast<std::size_t>(node)].data.assign(bytes + at, bytes + end);
        return kNoErr;
    }
    // Bounds the recursion: the root has depth 0, so a leaf at depth 64 is still read, but an atom
    // with children there is refused.
    if (depth >= kMaxDepth)
        return kInvalidAtomContainerErr;
    for (std::size_t k = 0; k < childCount; ++k)
    {
        if (end - at < kAtomHeaderSize)
            return kInvalidAtomContainerErr;
        const uint32_t childSize = bigendian::Get32(bytes + at);
        // A size under 20 would let the recursion read a header that runs outside the child, and
        // size 0 would not move the position forward.
        if (childSize < kAtomHeaderSize || childSize > end - at)
            return kInvalidAtomContainerErr;
        const Atom child = NewNode(bigendian::Get32(bytes + at + 4), bigendian::Get32(bytes + at + 8), node);
        const int error = ParseContents(bytes, at, childSize, child, depth + 1);
        if (error != kNoErr)
            return error;
        at += childSize;
    }
    // Bytes after the last child inside the parent's size are ignored, as padding.
    return kNoErr;
}

// A leaf with 4 bytes of data counts 24, and a parent of two such leaves 20 + 24 + 24 = 68.
std::size_t SAtomContainer::FlattenedSize(Atom atom) const
{
    const Node& node = m_Nodes[static_cast<std::size_t>(atom)];
    std::size_t size = kAtomHeaderSize + node.data.size();
    for (Atom child : node.children)
        size += FlattenedSize(child);
    return size;
}

// An atom's size comes before its contents, so each level measures its whole subtree before
// writing it. Data and children are not both filled, so at most one of the two follows the header.
void SAtomContainer::FlattenAtom(Atom atom, std::vector<unsigned char>& out) const
{
    const Node& node = m_Nodes[static_cast<std::size_t>(atom)];
    bigendian::Append32(out, static_cast<uint32_t>(FlattenedSize(atom)));
    bigendian::Append32(out, node.type);
    bigendian::Append32(out, node.id);
    bigendian::Append16(out, 0);
    bigendian::Append16(out, static_cast<uint16_t>(node.children.size()));
    bigendian::Append32(out, 0);
    out.insert(out.end(), node.data.begin(), node.data.end());
    for (Atom child : node.children)
        FlattenAtom(child, out);
}

std::vector<unsigned char> SAtomContainer::Flatten() const
{
    std::vector<unsigned char> out(kContainerHeaderSize, 0);
    out.reserve(kContainerHeaderSize + m_Size);
    FlattenAtom(kRoot, out);
    return out;
}

bool SAtomContainer::IsAtom(Atom atom) const
{
    return NodeOf(atom) != nullptr;
}

uint32_t SAtomContainer::GetType(Atom atom) const
{
    const Node* node = NodeOf(atom);
    return node != nullptr ? node->type : 0;
}

uint32_t SAtomContainer::GetID(Atom atom) const
{
    const Node* node = NodeOf(atom);
    return node != nullptr ? node->id : 0;
}

SAtomContainer::Atom SAtomContainer::GetParent(Atom atom) const
{
    const Node* node = NodeOf(atom);
    return node != nullptr ? node->parent : kNoAtom;
}

long SAtomContainer::CountChildren(Atom parent) const
{
    const Node* node = NodeOf(parent);
    return node != nullptr ? static_cast<long>(node->children.size()) : 0;
}

long SAtomContainer::CountChildrenOfType(Atom parent, uint32_t type) const
{
    const Node* node = NodeOf(parent);
    if (node == nullptr)
        return 0;
    // Child lists hold only live handles, because removal also takes the atom out of its parent's
    // list, so no NodeOf check is needed here.
    return static_cast<long>(std::count_if(node->children.begin(), node->children.end(),
                                           [&](Atom child) { return m_Nodes[static_cast<std::size_t>(child)].type == type; }));
}

SAtomContainer::Atom SAtomContainer::GetChild(Atom parent, long index) const
{
    const Node* node = NodeOf(parent);
    if (node == nullptr || index < 1 || static_cast<std::size_t>(index) > node->children.size())
        return kNoAtom;
    return node->children[static_cast<std::size_t>(index - 1)];
}

SAtomContainer::Atom SAtomContainer::FindChildByIndex(Atom parent, uint32_t type, long index, uint32_t* id) const
{
    const Node* node = NodeOf(parent);
    if (node == nullptr || index < 1)
        return kNoAtom;
    long seen = 0;
    // The count goes up only on a matching type: among children of types A, B, A, index 2 of A is
    // the third child.
    for (Atom child : node->children)
        if (m_Nodes[static_cast<std::size_t>(child)].type == type && ++seen == index)
        {
            if (id != nullptr)
                *id = m_Nodes[static_cast<std::size_t>(child)].id;
            return child;
        }
    return kNoAtom;
}

SAtomContainer::Atom SAtomContainer::FindChildByID(Atom parent, uint32_t type, uint32_t id) const
{
    const Node* node = NodeOf(parent);
    if (node == nullptr)
        return kNoAtom;
    for (Atom child : node->children)
    {
        const Node& c = m_Nodes[static_cast<std::size_t>(child)];
        if (c.type == type && c.id == id)
            return child;
    }
    return kNoAtom;
}

bool SAtomContainer::IsLeaf(Atom atom) const
{
    const Node* node = NodeOf(atom);
    return node != nullptr && node->children.empty();
}

// The pointer leads into the node itself, so an InsertChild that makes m_Nodes grow can leave it
// stale.
const std::vector<unsigned char>* SAtomContainer::GetAtomData(Atom atom) const
{
    const Node* node = NodeOf(atom);
    return node != nullptr && node->children.empty() ? &node->data : nullptr;
}

// The checks all come before NewNode, so an error leaves the tree as it was.
int SAtomContainer::InsertChild(Atom parent, uint32_t type, uint32_t id, long index, const void* data, std::size_t size,
                                Atom* newAtom)
{
    if (newAtom != nullptr)
        *newAtom = kNoAtom;
    Node* node = NodeOf(parent);
    if (node == nullptr)
        return kInvalidAtomErr;
    if (!node->data.empty())
        return kCannotBeLeafAtomErr;
    if (type == 0)
        return kInvalidAtomTypeErr;
    // The 16-bit count holds 65535 children. In a new container m_Size is 20, so the data may have
    // up to 4294967295 - 20 - 20 = 4294967255 bytes.
    if (node->children.size() >= kMaxChildren || size > kMaxAtomSize - kAtomHeaderSize - m_Size)
        return kInvalidAtomErr;
    // One pass finds both a duplicate and the highest ID, within the type only. When an ID is to
    // be picked, siblings with 2 and 5 give 6, and no sibling of the type gives 1.
    uint32_t highest = 0;
    for (Atom child : node->children)
    {
        const Node& c = m_Nodes[static_cast<std::size_t>(child)];
        if (c.type != type)
            continue;
        if (id != 0 && c.id == id)
            return kDuplicateAtomTypeAndIDErr;
        highest = std::max(highest, c.id);
    }
    if (id == 0)
    {
        if (highest == std::numeric_limits<uint32_t>::max())
            return kInvalidAtomErr;
        id = highest + 1;
    }
    const long ofType = CountChildrenOfType(parent, type);
    // With two children of the type, 0 and 3 append, 1 and 2 insert, and 4 is an error. Appending
    // goes behind the siblings of all types.
    if (index < 0 || index > ofType + 1)
        return kAtomIndexInvalidErr;
    const Atom before = index == 0 || index == ofType + 1 ? kNoAtom : FindChildByIndex(parent, type, index);

    const Atom atom = NewNode(type, id, parent); // may move m_Nodes: look the parent up again
    Node& added = m_Nodes[static_cast<std::size_t>(atom)];
    // Null data gives an empty leaf whatever size says, which is why m_Size below grows by the
    // stored length.
    if (size > 0 && data != nullptr)
        added.data.assign(static_cast<const unsigned char*>(data), static_cast<const unsigned char*>(data) + size);
    if (before != kNoAtom)
    {
        // NewNode has put the new handle last, so it is taken off and set before its successor:
        // with children 1, 2 and the new atom 3 going before 2, the list becomes 1, 3, 2.
        std::vector<Atom>& children = m_Nodes[static_cast<std::size_t>(parent)].children;
        children.pop_back();
        children.insert(std::find(children.begin(), children.end(), before), atom);
    }
    m_Size += kAtomHeaderSize + added.data.size();
    if (newAtom != nullptr)
        *newAtom = atom;
    return kNoErr;
}

// Marks the whole subtree dead. Unlinking it from the parent and lowering m_Size are the caller's
// part.
void SAtomContainer::Kill(Atom atom)
{
    Node& node = m_Nodes[static_cast<std::size_t>(atom)];
    node.alive = false;
    for (Atom child : node.children)
        Kill(child);
    node.children.clear();
    node.data.clear();
}

int SAtomContainer::RemoveAtom(Atom atom)
{
    const Node* node = NodeOf(atom);
    if (node == nullptr || atom == kRoot)
        return kInvalidAtomErr;
    // Measured before Kill, which empties the nodes this size is counted from.
    m_Size -= FlattenedSize(atom);
    std::vector<Atom>& siblings = m_Nodes[static_cast<std::size_t>(node->parent)].children;
    siblings.erase(std::find(siblings.begin(), siblings.end(), atom));
    Kill(atom);
    return kNoErr;
}

int SAtomContainer::RemoveChildren(Atom atom)
{
    Node* node = NodeOf(atom);
    if (node == nullptr)
        return kInvalidAtomErr;
    // The atom itself stays, so its 20-byte header still counts: a leaf with 4 bytes of data takes
    // off 24 - 20 = 4.
    m_Size -= FlattenedSize(atom) - kAtomHeaderSize;
    const std::vector<Atom> children = std::move(node->children);
    node->children.clear();
    node->data.clear();
    for (Atom child : children)
        Kill(child);
    return kNoErr;
}
