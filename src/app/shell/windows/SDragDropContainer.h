#pragma once
// The payload of drags between windows: what is dragged (a library cue, a sound file of the
// bin or a track of the Curator), the flag and cue id its maker sets, the payload kind and the
// window the drag came from. It is a reference-counted object carried in the drag
// description var of juce::DragAndDropContainer::startDragging; the timeline's drop targets
// read it back with FromDescription; a drag from another window asks startDragging for
// dragging to other windows, or the toolkit keeps it inside its own. The dragged object is borrowed: the window that starts
// the drag keeps it for as long as the drag lasts, or hands the container a share in it.

#include <memory>

#include "JuceHeader.h"

class SCueInfo;
class SSeqTrack;
class SSoundFile;

class SDragDropContainer : public juce::ReferenceCountedObject
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<SDragDropContainer>;

    /** The payload kinds. */
    enum eKind : long
    {
        kKindCue = 0,
        kKindSoundFile = 1,
        kKindTrack = 2
    };

    /** A library cue (kind 0); cue id 0. */
    static Ptr ForCue(SCueInfo* cue, juce::Component* source = nullptr);
    /** A sound file (kind 1); the bin's file drags clear the flag. */
    static Ptr ForSoundFile(SSoundFile* file, juce::Component* source = nullptr);
    /** A track (kind 2) with the id of its first element's cue; the Curator's track drags set the flag. */
    static Ptr ForTrack(SSeqTrack* track, long cueId, bool flag, juce::Component* source = nullptr);
    /** Any kind, as a drag source builds it field by field; a kind other than 0, 1 and 2 is carried but refused by the targets. */
    SDragDropContainer(long kind, bool flag, long cueId, juce::Component* source);

    /** The container of a drag description, or null when it carries none. */
    static SDragDropContainer* FromDescription(const juce::var& description);
    /** The description to pass to startDragging. */
    juce::var ToDescription() { return juce::var(this); }

    /** The dragged object for its kind; null when the payload is of another kind. */
    SCueInfo* GetCue() const noexcept { return m_lKind == kKindCue ? m_pCue : nullptr; }
    SSoundFile* GetSoundFile() const noexcept { return m_lKind == kKindSoundFile ? m_pSoundFile : nullptr; }
    SSeqTrack* GetTrack() const noexcept { return m_lKind == kKindTrack ? m_pTrack : nullptr; }
    bool GetFlag() const noexcept { return m_bFlag; }
    long GetCueId() const noexcept { return m_lCueId; }
    long GetKind() const noexcept { return m_lKind; }
    /** The window the drag started in; null when it has gone or none was given. */
    juce::Component* GetSourceWindow() const noexcept { return m_SourceWindow.getComponent(); }

    void SetCue(SCueInfo* cue) noexcept { m_pCue = cue; }
    void SetSoundFile(SSoundFile* file) noexcept { m_pSoundFile = file; }
    void SetTrack(SSeqTrack* track) noexcept { m_pTrack = track; }
    /** Keeps the dragged object alive for as long as the container lives. */
    void KeepAlive(std::shared_ptr<const void> owner) { m_KeepAlive = std::move(owner); }

private:
    SCueInfo* m_pCue = nullptr;
    SSoundFile* m_pSoundFile = nullptr;
    SSeqTrack* m_pTrack = nullptr;
    bool m_bFlag = false;
    long m_lCueId = 0;
    long m_lKind = kKindCue;
    juce::Component::SafePointer<juce::Component> m_SourceWindow;
    std::shared_ptr<const void> m_KeepAlive;
};
