/*
 * Builds a candidate arrangement for each block that begins one and hands the results out by
 * index. GetVersions drops the old set, tries those blocks in order and stores the arrangements
 * that initialise. The two lookups read that set until the next rebuild.
 */
#include "assembly/kelo/KeloVersions.h"

#include "assembly/blocking/SBlockInfo.h"
#include "assembly/blocking/SCueBlockingInfo.h"

long KeloVersions::GetVersions(const SCueBlockingInfo* blocking, STime target, STime upper)
{
    // Pointers handed out earlier by ReturnVersion dangle from here on, and invalid blocking
    // leaves the set empty.
    KillVersions();
    if (blocking == nullptr || !blocking->IsValid())
        return 0;

    const long count = blocking->GetBlockCount();
    for (long n = 1; n <= count; ++n)
    {
        const SBlockInfo* block = blocking->Get(static_cast<unsigned long>(n));
        if (block == nullptr || !block->IsBeginning())
            continue;
        SKeloID id;
        id.blocking = blocking;
        id.startBlock = n;
        id.endBlock = 0;
        id.target = target;
        id.loop = m_Loop;
        auto version = std::make_unique<KELO>();
        if (version->Initialize(id, upper))
            m_Versions.push_back(std::move(version));
    }
    return GetCount();
}

KELO* KeloVersions::ReturnVersion(long i) const
{
    if (i < 0 || i >= GetCount())
        return nullptr;
    return m_Versions[static_cast<size_t>(i)].get();
}

SString KeloVersions::VersionName(long i) const
{
    KELO* version = ReturnVersion(i);
    return version == nullptr ? SString() : version->GetName();
}
