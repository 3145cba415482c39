#include "sequence/elements/SElementFactory.h"

#include "sequence/cues/SSeqElementBlock.h"
#include "sequence/cues/SSeqElementFile.h"
#include "sequence/cues/SSeqElementSmart.h"
#include "sequence/markers/SElementMarker.h"
#include "sequence/mix/SElementMixLegacy.h"

namespace
{
constexpr long FourCharCode(const char (&code)[5])
{
    return (static_cast<long>(static_cast<unsigned char>(code[0])) << 24)
         | (static_cast<long>(static_cast<unsigned char>(code[1])) << 16)
         | (static_cast<long>(static_cast<unsigned char>(code[2])) << 8)
         | static_cast<long>(static_cast<unsigned char>(code[3]));
}

constexpr long kLegacySmartCode = FourCharCode("eSMT");
constexpr long kLegacyFileCode = FourCharCode("eFIL");
constexpr long kLegacyBlockCode = FourCharCode("eDBL");
constexpr long kLegacyMixCode = 16;
} // namespace

SElementPtr SElementFactory::Create_static(SElementBase::eElementType type)
{
    switch (type)
    {
    case SElementBase::eElementSmart: return std::make_shared<SSeqElementSmart>();
    case SElementBase::eElementFile: return std::make_shared<SSeqElementFile>();
    case SElementBase::eElementBlock: return std::make_shared<SSeqElementBlock>();
    case SElementBase::eElementMarker: return std::make_shared<SElementMarker>();
    case SElementBase::eElementMixLegacy: return std::make_shared<SElementMixLegacy>();
    default: return nullptr;
    }
}

SElementPtr SElementFactory::Create_static(long code)
{
    switch (code)
    {
    case kLegacySmartCode: return Create_static(SElementBase::eElementSmart);
    case kLegacyFileCode: return Create_static(SElementBase::eElementFile);
    case kLegacyBlockCode: return Create_static(SElementBase::eElementBlock);
    case kLegacyMixCode: return Create_static(SElementBase::eElementMixLegacy);
    default: return nullptr;
    }
}
