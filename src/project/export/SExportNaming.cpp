/*
 * Builds export file names from track, element, marker and project texts, and makes the names of a
 * list distinct. The suggestion methods gather their texts, join them through a template or as
 * base and version, and pass the result through CleanUpName, which leaves the length to
 * CutToBytes. The strict-naming prefixes are a separate path: the soundtrack's prefix is derived
 * from those of its child tracks. The class keeps no state between calls; preferences, the
 * application's prefix and the desktop folder are read when needed.
 */
#include "project/export/SExportNaming.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "foundation/prefs/SAppPrefs.h"
#include "foundation/system/SAppInfo.h"
#include "foundation/system/SLocation.h"
#include "foundation/time/STimeParser.h"
#include "project/export/SExportFileSegmentNaming.h"
#include "sequence/elements/SElementBase.h"
#include "sequence/sound/SSoundFile.h"
#include "sequence/tracks/SSeqTrack.h"

namespace
{
// The topmost track above this one.
const SSeqTrackBase* RootOf(const SSeqTrackBase& track)
{
    const SSeqTrackBase* root = &track;
    // A track without a parent is its own root, so the result is never null.
    while (root->GetParentTrack() != nullptr)
        root = root->GetParentTrack();
    return root;
}

// Bytes of one UTF-16 unit sequence starting at i, and how many units it takes.
unsigned long Utf8Bytes(const std::u16string& text, std::size_t i, std::size_t& units)
{
    const char16_t c = text[i];
    units = 1;
    if (c < 0x80)
        return 1;
    if (c < 0x800)
        return 2;
    // Both halves of a surrogate pair must be present to count as two units and four bytes. A lone
    // half falls through to one unit and three bytes, and the size test keeps a half at the end of
    // the text from reading past it.
    if (c >= 0xD800 && c < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000)
    {
        units = 2;
        return 4;
    }
    return 3;
}
} // namespace

SString SExportNaming::CutToBytes(const SString& text, unsigned long maxBytes)
{
    const std::u16string& units = text.GetStringRef();
    unsigned long bytes = 0;
    std::size_t i = 0;
    while (i < units.size())
    {
        std::size_t count = 1;
        const unsigned long size = Utf8Bytes(units, i, count);
        // The test comes before the character is added, so the loop stops on a character boundary.
        // With a limit of 4, "aéé" takes 1 + 2 bytes; the second "é" would make 5, so "aé"
        // remains.
        if (bytes + size > maxBytes)
            break;
        bytes += size;
        i += count;
    }
    return i == units.size() ? text : SString(units.substr(0, i));
}

SString SExportNaming::CleanUpName(const SString& name)
{
    SString cleaned(name);
    cleaned.ReplaceAll(SString(u"."), SString(u"_"));
    cleaned = SFileSpecBase::String2ValidFileName(cleaned);
    // The cut comes last because it must measure the text after the replacements. 255 - 16 leaves
    // 239 bytes for the base name.
    return CutToBytes(cleaned, kMaxFileNameBytes - kReservedNameBytes);
}

SString SExportNaming::TrackDisplayName(const SSeqTrackBase& track)
{
    SString name = track.GetName();
    if (name.IsEmpty())
    {
        unsigned long counter = 0;
        // The search starts at the topmost track, so the number counts through the whole tree and
        // not just the siblings. A counter of 3 gives "Track 2".
        RootOf(track)->FindTrackIndex(&track, counter);
        name.Format(SString(u"Track %d"), static_cast<long>(counter) - 1, 0L, 0L, 0L, 0L);
    }
    const SSeqTrack* parent = track.GetParentTrack();
    // Only the direct parent is asked, and an unnamed one adds nothing. An unnamed layer with
    // counter 4 under "Strings" becomes "Strings Track 3".
    if (parent != nullptr && !parent->GetName().IsEmpty())
        name = parent->GetName() + SString(u" ") + name;
    return name;
}

SString SExportNaming::SuggestedTrackFileName(const SSeqTrackBase& track)
{
    SExportFileSegmentNaming naming(SString(u"#TN"));
    naming.SetTrackName(TrackDisplayName(track));
    return CleanUpName(naming.GetFormattedFilename(SString(), false));
}

SString SExportNaming::SuggestedBlockFileName(const SElementBase* element, const SString& formatString,
                                              const SSeqTrackEdit* markerTrack)
{
    // Every later step reads the element, so null has to leave here.
    if (element == nullptr)
        return SString();
    SExportFileSegmentNaming naming(formatString);
    if (element->GetSourceFile() != nullptr)
        naming.SetSourceName(element->GetSourceFile()->GetDisplayName());
    if (element->GetTrack() != nullptr)
    {
        // Unlike TrackDisplayName, this leaves out the parent's name: a block's file name carries
        // only its own track's name or number.
        SString trackName = element->GetTrack()->GetName();
        if (trackName.IsEmpty())
        {
            unsigned long counter = 0;
            RootOf(*element->GetTrack())->FindTrackIndex(element->GetTrack(), counter);
            trackName.Format(SString(u"Track %d"), static_cast<long>(counter) - 1, 0L, 0L, 0L, 0L);
        }
        naming.SetTrackName(trackName);
    }
    naming.SetBlockName(element->GetName(false));

    // Start and duration share one conversion, so their frame numbers count at the same rate.
    const eTimeParserConv frames = eTimeParserConvActualFrameRate;
    const STimeParser start(element->GetStart());
    naming.SetStartTimes(start.GetMinutes(), start.GetSeconds(), start.GetFrames(frames));
    const STimeParser duration(element->GetDuration());
    naming.SetDurationTimes(duration.GetMinutes(), duration.GetSeconds(), duration.GetFrames(frames));

    if (markerTrack != nullptr)
    {
        const double at = element->GetStart().GetSeconds();
        // The window is clamped at the timeline's start: a block at 10 s looks from 0 to 40 s, one
        // at 100 s from 70 to 130 s. Markers exactly on either end still count.
        const double from = std::max(0.0, at - s_tMarkerNamingOffset);
        const double to = at + s_tMarkerNamingOffset;
        SElementList markers;
        markerTrack->GetElements(markers, SElementBase::eElementMarker, SElementBase::eSearchAny);
        const SElementBase* nearest = nullptr;
        for (const SElementPtr& marker : markers)
        {
            const double t = marker->GetStart().GetSeconds();
            if (t < from || t > to)
                continue;
            // The earlier marker keeps a tie: the list runs in start order.
            if (nearest == nullptr || std::fabs(t - at) < std::fabs(nearest->GetStart().GetSeconds() - at))
                nearest = marker.get();
        }
        // Without a marker in the window the name is not set at all, and the template is formatted
        // without one.
        if (nearest != nullptr)
            naming.SetMarkerName(nearest->GetName(false));
    }
    return CleanUpName(naming.GetFormattedFilename(SString(), false));
}

SString SExportNaming::ElementBaseText(const SElementBase& element)
{
    SString base;
    if (element.GetSourceFile() != nullptr)
        base = element.GetSourceFile()->GetDisplayName();
    // This also catches a source file whose display name is empty, not only a missing file.
    if (base.IsEmpty())
        base = element.GetName(false);
    return base;
}

SString SExportNaming::JoinBaseAndVersion(const SString& base, const SString& version, unsigned long maxLength)
{
    // A base alone needs no separator, so it may use the full maxLength.
    if (version.IsEmpty())
        return base.Length() > maxLength ? base.Left(maxLength) : base;
    SString head(base);
    SString tail(version);
    const unsigned long formatLength = 7; // "%s - %s"
    // The sum is made in the wider type so that long texts cannot wrap it before the comparison
    // with the limit.
    const unsigned long long needed = formatLength + static_cast<unsigned long long>(head.Length()) + tail.Length();
    if (needed > maxLength)
    {
        const unsigned long long excess = needed - maxLength;
        // With base 20, version 10 and limit 30, 37 are needed and the excess is 7: the base loses
        // 4 and the version 3. The caps keep the subtractions below from wrapping when a text is
        // shorter than its share.
        const unsigned long fromBase = static_cast<unsigned long>(std::min<unsigned long long>((excess + 1) / 2, head.Length()));
        const unsigned long fromVersion = static_cast<unsigned long>(std::min<unsigned long long>(excess / 2, tail.Length()));
        head = head.Left(head.Length() - fromBase);
        tail = tail.Left(tail.Length() - fromVersion);
    }
    SString joined;
    joined.Format(SString(u"%s - %s"), head, tail);
    return joined;
}

SString SExportNaming::SuggestedClipFileName(const SElementBase& element, const SString& versionName)
{
    // The largest unsigned long switches off the character limit; the byte limit of CleanUpName
    // still applies.
    return CleanUpName(JoinBaseAndVersion(ElementBaseText(element), versionName, static_cast<unsigned long>(-1)));
}

SFileSpec SExportNaming::SuggestedSingleFile(const SingleFileInputs& inputs)
{
    SString name;
    // The name comes from the first source that yields one: the last export target, the project
    // file, then the element. An export without a dialog skips the last target's name, though its
    // folder may still be used below.
    if (!inputs.noDialog && inputs.exportSpec.IsValid())
        name = inputs.exportSpec.GetFileNameNoExtension();
    if (name.IsEmpty() && inputs.projectFile.IsValid())
    {
        name = inputs.projectFile.GetFileNameNoExtension();
        if (name.Length() > inputs.maxLength)
            name = name.Left(inputs.maxLength);
    }
    if (name.IsEmpty() && inputs.element != nullptr)
        name = JoinBaseAndVersion(ElementBaseText(*inputs.element), inputs.versionName, inputs.maxLength);
    name = CleanUpName(name);

    SFileSpec folder;
    // The folder is chosen independently of the name. The last export folder must still exist to
    // be taken; otherwise the project's folder is next, and the desktop serves a project without a
    // file.
    if (inputs.exportSpec.IsValid() && inputs.exportSpec.GetSpecNoFileName().Exists())
        folder = inputs.exportSpec.GetSpecNoFileName();
    else if (inputs.projectFile.IsValid())
        folder = inputs.projectFile.GetSpecNoFileName();
    else
        folder = SLocation::Get()->GetFolder(eDesktopFolder);
    SFileSpec target(folder);
    // With no name from any source, the result is the folder alone.
    if (!name.IsEmpty())
        target.SetFileName(name);
    return target;
}

bool SExportNaming::StrictNamingEnabled()
{
    return SAppPrefs::Get()->GetStrictExportNaming();
}

namespace
{
SString PrefixForCue(long cueID)
{
    SString number;
    number.Format(SString(u"%d"), cueID, 0L, 0L, 0L, 0L);
    return SAppInfo::Get()->GetExportFilePrefix() + number;
}
} // namespace

SString SExportNaming::StrictNamingPrefixForTrack(const SSeqTrack& track, bool strict)
{
    if (!strict)
        return SString();
    // A layer is judged by its parent's first audio element alone; the layer's own elements and
    // the parent's later ones are not looked at.
    if (track.IsLayerTrack())
    {
        const SSeqTrack* parent = track.GetParentTrack();
        if (parent == nullptr)
            return SString();
        SElementList elements;
        parent->GetElements(elements, SElementBase::eElementAudio, SElementBase::eSearchAny);
        if (elements.empty() || elements.front()->GetSourceFile() == nullptr)
            return SString();
        const long id = elements.front()->GetSourceFile()->GetCueID();
        return id > 0 ? PrefixForCue(id) : SString();
    }

    SElementList elements;
    track.GetElements(elements, SElementBase::eElementAudio, SElementBase::eSearchAny);
    // Zero means no id has been seen yet, which works because only positive ids are accepted.
    long found = 0;
    for (const SElementPtr& element : elements)
    {
        const SSoundFile* file = element->GetSourceFile();
        if (file == nullptr)
            continue;
        const long id = file->GetCueID();
        // One element without a valid id, or with a second id, empties the result for the whole
        // track: ids 12 and 12 give the prefix for 12, ids 12 and 15 give none. Elements without a
        // source file were skipped above and do not count against it.
        if (id <= 0 || (found != 0 && id != found))
            return SString();
        found = id;
    }
    return found > 0 ? PrefixForCue(found) : SString();
}

SString SExportNaming::StrictNamingPrefixForFullSoundTrack(const SSeqTrack& root, bool strict)
{
    if (!strict)
        return SString();
    SString prefix;
    for (const auto& child : root.GetChildTrackList())
    {
        const auto* track = dynamic_cast<const SSeqTrack*>(child.get());
        // Tracks of another usage and tracks without elements have no say, so an empty audio track
        // does not spoil the agreement of the others.
        if (track == nullptr || !track->IsUsage(SSeqTrackBase::eUsageGroup | SSeqTrackBase::eUsageAudio) ||
            track->GetUsage() == SSeqTrackBase::eUsageNone || track->GetNumElements() == 0)
            continue;
        const SString own = StrictNamingPrefixForTrack(*track, true);
        // A track that holds elements but has no prefix of its own counts as disagreement, not as
        // a track to skip.
        if (own.IsEmpty() || (!prefix.IsEmpty() && own != prefix))
            return SString();
        prefix = own;
    }
    return prefix;
}

void SExportNaming::MakeNamesUnique(std::vector<SString>& fileNames)
{
    // Looks only at the entries in front of the given index, so the first holder of a name keeps
    // it and later repeats are renamed.
    auto taken = [&fileNames](const SString& name, std::size_t before) {
        for (std::size_t i = 0; i < before; ++i)
            if (fileNames[i].CompareIgnoreCase(name) == 0)
                return true;
        return false;
    };
    for (std::size_t i = 1; i < fileNames.size(); ++i)
    {
        if (!taken(fileNames[i], i))
            continue;
        const SString original = fileNames[i];
        const long dot = original.ReverseFind(u'.');
        // A dot in first position does not start an extension, so such a name is kept whole as the
        // base. Otherwise the extension includes its dot, and the number lands in front of it.
        const SString base = dot > 0 ? original.Left(static_cast<unsigned long>(dot)) : original;
        const SString extension = dot > 0 ? original.Middle(static_cast<unsigned long>(dot), original.Length()) : SString();
        // For "A.wav", "a.wav", "A(2).wav" the second entry tries "a(2).wav", meets the third and
        // becomes "a(3).wav". The search ends because a finite list can block only finitely many
        // numbers.
        for (long n = 2;; ++n)
        {
            SString candidate;
            candidate.Format(SString(u"%s(%s)%s"), base, SString(n), extension);
            // Later names must not collide either, so check the whole list.
            bool inUse = false;
            for (std::size_t j = 0; j < fileNames.size() && !inUse; ++j)
                inUse = j != i && fileNames[j].CompareIgnoreCase(candidate) == 0;
            if (!inUse)
            {
                fileNames[i] = candidate;
                break;
            }
        }
    }
}
