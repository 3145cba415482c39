// Alias records of legacy projects: parsed, and the stored path turned into a place on this
// machine (which never mounts anything).

#include <cstddef>
#include <cstdint>

#include "foundation/files/SFileSpec.h"
#include "foundation/types/SDataBlock.h"
#include "media/movie/SAliasRecord.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    SAliasRecord alias;
    if (SAliasRecord::Parse(data, size, alias) != SAliasRecord::kNoErr)
        return 0;
    alias.GetTargetName().GetMultiByteString();
    alias.GetPOSIXPath();
    alias.GetStoredLocation().GetPath();

    const SDataBlock block(data, static_cast<unsigned long>(size));
    SAliasRecord again;
    SAliasRecord::Parse(&block, again);
    return 0;
}
