// Atom containers of legacy projects: parsed, every atom walked as the project reader walks
// them (children by index, type and ID, data as numbers, ranges, strings and handles), the
// top-level children read as arrays, and the container flattened and parsed again.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "media/movie/SAtomArray.h"
#include "media/movie/SAtomBase.h"
#include "media/movie/SAtomContainer.h"
#include "foundation/types/SDataBlock.h"

namespace
{
void Walk(const std::shared_ptr<SAtomContainer>& container, SAtomContainer::Atom atom, int depth)
{
    if (depth > SAtomContainer::kMaxDepth + 1)
        std::abort(); // Parse refuses deeper nesting
    SAtomParams params;
    params.SetContainer(container, false);
    params.SetAtom(atom);
    SString say;
    params.GetSayString(say);
    const long count = container->CountChildren(atom);
    for (long i = 1; i <= count && i <= 256; ++i)
    {
        const SAtomContainer::Atom child = container->GetChild(atom, i);
        if (child == SAtomContainer::kNoAtom)
            std::abort(); // the count said it is there
        const uint32_t type = container->GetType(child);
        uint32_t id = 0;
        container->FindChildByIndex(atom, type, 1, &id);
        container->FindChildByID(atom, type, container->GetID(child));
        container->CountChildrenOfType(atom, type);
        params.GetLongParam(type, 1);
        params.GetRangeParam(type, 1);
        SString text;
        params.GetStringParam(type, 1, text);
        params.GetHandleParam(type, 1);
        long size = 0;
        params.GetParamData(type, 2, &size);
        if (container->IsLeaf(child))
            container->GetAtomData(child);
        else
            Walk(container, child, depth + 1);
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    std::shared_ptr<SAtomContainer> container;
    if (SAtomContainer::Parse(data, size, container) != SAtomContainer::kNoErr)
        return 0;
    Walk(container, SAtomContainer::kRoot, 0);

    const long count = container->CountChildren(SAtomContainer::kRoot);
    for (long i = 1; i <= count && i <= 16; ++i)
    {
        SAtomArray array(container->GetType(container->GetChild(SAtomContainer::kRoot, i)));
        array.SetContainer(container, false);
        array.SetAtom(container->GetChild(SAtomContainer::kRoot, i));
        const long elements = array.GetCount();
        for (long e = 1; e <= elements && e <= 64; ++e)
            array.SetCurrent(e).LogObject();
        array.LogObject();
    }

    const std::vector<unsigned char> flat = container->Flatten();
    std::shared_ptr<SAtomContainer> again;
    if (SAtomContainer::Parse(flat.data(), flat.size(), again) != SAtomContainer::kNoErr || again->Flatten() != flat)
        std::abort(); // what the container writes, it must read back the same
    if (count > 0)
    {
        container->RemoveAtom(container->GetChild(SAtomContainer::kRoot, 1));
        container->Flatten();
    }
    return 0;
}
