#pragma once

#include <functional>

#include "curator/controller/SCuratorController.h"

class SCuratorHost;
class SQVRProjectController;
class SSeqElementSmart;

/**
    The Curator controller the program uses. Besides what the base does it previews with the
    timeline: while that option is on, the cue is not played in the private project alone but
    on a temporary preview track (usage 0x40) of the active timeline document, at its playhead,
    together with the rest of the document. Every change of the cue (length, variation, mix,
    tempo version) reaches both. Playback returns to where it started when the preview stops.

    Previewing is no edit of the document: the preview track is changed only through the
    command controller's own operations, which make no undo step, and each change runs in the
    project controller's ChangeOutsideHistory bracket, so the document's history and its
    modified state stay as they were. The project writer never saves the preview track.

    It reaches the main window only through SCuratorHost. Main thread.
*/
class SQVRCuratorController : public SCuratorController
{
public:
    /** Over the window's side of the Curator (not owned; may be null). */
    explicit SQVRCuratorController(SCuratorHost* host = nullptr);

    bool SetCueInfo(const SCueInfo& cue, const STime& length) override;
    bool InsertCueCurator(const SStretchSettings& settings, const STime& length, bool eitherKind) override;
    void SetLength(const STime& length) override;
    bool SetVariation(long index) override;
    bool SetVariationUsingBlockNumber(long block) override;
    void SetMixInfo(unsigned long index) override;
    void SetCustomMixInfo(const SLayerMix& mix) override;
    void SetLooping(bool on) override;
    void StartPlaying() override;
    void StopPlaying() override;
    float GetPlayPos() const override;
    STime GetPlayTime() const override;
    void LocatePlayPos(float fraction) override;
    void SetPreviewWithTimeline(bool on) override;
    void OnPeriodicalAction() override;

    /** The private project's track of the cue (usage group or audio); null without a cue or element. */
    SSeqTrack* GetMainTrack() const;
    /** The search panel took the focus: the preview track follows the cue, or goes without one. */
    void Focused();
    /** The active document's playhead when the preview with the timeline last started. */
    const STime& GetPreviewStart() const { return m_PreviewStart; }

    bool OnDocumentSwitchCurrent(SProjectController* controller) override;
    bool OnDocumentClosed(SProjectController* controller) override;

private:
    /** The private project's element and, with the timeline, the preview track's element take the length. */
    bool EditPreviewLength(const STime& length) override;
    /** The active timeline document's project controller; null without one. */
    static SQVRProjectController* ActiveProject();
    /** The assembled element of the project's preview track; null without one. */
    static SSeqElementSmart* PreviewElement(const SQVRProjectController& project);
    /** Runs the change on the project's command controller outside its history. */
    static void OutsideHistory(SQVRProjectController& project, const std::function<void(SCommandController&)>& change);
    /** The main track on the project's preview track; the track leaves the document that held it before. */
    bool PutOnPreviewTrack(SQVRProjectController& project);
    void DeletePreviewTrack(SQVRProjectController& project);
    /** A variation or mix change of the preview element, then the playhead to its start unless playing. */
    void ChangePreviewElement(const std::function<void(SCommandController&, SSeqElementSmart&)>& change);

    SCuratorHost* m_pHost;
    STime m_PreviewStart{0.0};
    /** The document whose preview track this controller filled last (not owned; null for none). */
    SQVRProjectController* m_pPreviewed = nullptr;
};
