/*
 * Builds drag payloads by kind and recovers them from a drag description. The For functions go
 * through Make, then set the one pointer that matches the kind, which the getters test before
 * handing it out.
 */
#include "app/shell/windows/SDragDropContainer.h"

SDragDropContainer::SDragDropContainer(long kind, bool flag, long cueId, juce::Component* source)
    : m_bFlag(flag), m_lCueId(cueId), m_lKind(kind), m_SourceWindow(source)
{
}

namespace
{
/** The reference count owns the container from its first line on. */
SDragDropContainer::Ptr Make(long kind, bool flag, long cueId, juce::Component* source)
{
    return SDragDropContainer::Ptr(new SDragDropContainer(kind, flag, cueId, source));
}
} // namespace

SDragDropContainer::Ptr SDragDropContainer::ForCue(SCueInfo* cue, juce::Component* source)
{
    Ptr container = Make(kKindCue, false, 0, source);
    container->SetCue(cue);
    return container;
}

SDragDropContainer::Ptr SDragDropContainer::ForSoundFile(SSoundFile* file, juce::Component* source)
{
    Ptr container = Make(kKindSoundFile, false, 0, source);
    container->SetSoundFile(file);
    return container;
}

SDragDropContainer::Ptr SDragDropContainer::ForTrack(SSeqTrack* track, long cueId, bool flag, juce::Component* source)
{
    Ptr container = Make(kKindTrack, flag, cueId, source);
    container->SetTrack(track);
    return container;
}

SDragDropContainer* SDragDropContainer::FromDescription(const juce::var& description)
{
    // A var without an object, or with one of another class, gives null. The raw pointer adds no
    // reference, so the description or another Ptr must keep the container alive.
    return dynamic_cast<SDragDropContainer*>(description.getObject());
}
