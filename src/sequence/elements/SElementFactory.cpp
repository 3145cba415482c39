/*
 * Builds elements of a given kind and fills them from records of the legacy project format. A
 * legacy code is first translated to a kind and then goes through the same switch, so both ways
 * yield the same default element. Restoring works on an element that already exists: it sets the
 * values common to the kinds, then uses the element's dynamic type to choose which further values
 * to read. The order matters, since the fades depend on the duration.
 */
#include "sequence/elements/SElementFactory.h"

#include "sequence/cues/SSeqElementBlock.h"
#include "sequence/cues/SSeqElementFile.h"
#include "sequence/cues/SSeqElementSmart.h"
#include "sequence/elements/SLegacyAtomValues.h"
#include "sequence/markers/SElementMarker.h"
#include "sequence/mix/SElementMixLegacy.h"

namespace
{
// Packs the characters with the first in the highest byte: "eSMT" gives 0x65534D54. The casts to
// unsigned char keep a character above 0x7F from sign-extending over the others. The array
// parameter accepts only literals of exactly four characters plus the terminator.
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

constexpr std::uint32_t kLeftFadeFlag = 0x200;
constexpr std::uint32_t kRightFadeFlag = 0x100;

using Values = SLegacyAtomValues;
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

// Overload choice matters: the enum value eElementSmart builds an assembled cue, while the long 1
// matches no code and gives null. Only 16 means the same in both.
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

bool SElementFactory::RestoreFromQVR3Atom_static(const SElementPtr& element, const SLegacyAtomValues& atom,
                                                 const SSoundFileMap& files)
{
    if (element == nullptr)
        return false;
    element->SetName(atom.GetText(Values::Code("Enam")));
    const SRangeTime range = atom.GetRange(Values::Code("Erng"));
    element->SetStart(range.GetStart());
    element->SetLength(range.GetEnd() - range.GetStart());
    // Must come before the fades, whose setters clamp into 0..duration. With a duration of 4 s a
    // stored fade of 6 s becomes 4 s; with the default duration of 0 it would be lost.
    element->SetDuration(atom.GetSamplesAsTime(Values::Code("Edur")));

    const auto flags = static_cast<std::uint32_t>(atom.GetLong(Values::Code("Eflg")));
    element->SetFlags(flags);
    // Both the flag bit and the value are needed; otherwise the fade is not touched. A flag word
    // of 0x300 asks for both fades.
    if ((flags & kLeftFadeFlag) != 0 && atom.HasValue(Values::Code("Elfd")))
        element->SetLeftFadeLength(atom.GetSamplesAsTime(Values::Code("Elfd")));
    if ((flags & kRightFadeFlag) != 0 && atom.HasValue(Values::Code("Erfd")))
        element->SetRightFadeLength(atom.GetSamplesAsTime(Values::Code("Erfd")));

    SString key;
    // The map is keyed by text, so the number is converted first. Using find leaves the const map
    // unchanged, and an unknown number sets a null source.
    key.AssignLong(atom.GetLong(Values::Code("Esrc")));
    const auto file = files.find(key);
    element->SetSourceFile(file != files.end() ? file->second : nullptr);

    // A stored version of 1 becomes index 0, and a stored 0 becomes -1.
    if (auto* smart = dynamic_cast<SSeqElementSmart*>(element.get()))
        smart->SetVersionIndex(atom.GetLong(Values::Code("Evsi")) - 1);
    else if (auto* block = dynamic_cast<SSeqElementBlock*>(element.get()))
    {
        const SRangeTime source = atom.GetRange(Values::Code("Esrn"));
        block->SetSourceRange(source.GetStart(), source.GetEnd());
        block->SetBlockNum(static_cast<std::int32_t>(atom.GetLong(Values::Code("Esmi"))));
    }
    else if (auto* clip = dynamic_cast<SSeqElementFile*>(element.get()))
    {
        // A clip's duration is bounded by its file, which it has only now.
        clip->SetDuration(atom.GetSamplesAsTime(Values::Code("Edur")));
        clip->SetCrossfadeTime(atom.GetSamplesAsTime(Values::Code("Ecrs")));
        clip->SetCrossfadeLength(atom.GetSamplesAsTime(Values::Code("Ecrl")));
        clip->SetClipStart(atom.GetSamplesAsTime(Values::Code("Etrs")));
        clip->SetClipEnd(atom.GetSamplesAsTime(Values::Code("Etre")));
    }
    else
        return false;
    // Runs the kind's follow-up work at once, with its values in place, rather than waiting for
    // HandleChange, which calls it again when a queued timing or content change is delivered.
    element->PerformElementChangedTasks();
    return true;
}
