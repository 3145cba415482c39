#pragma once

#include <memory>

#include "JuceHeader.h"
#include "app/shell/SShellProjectCalls.h"
#include "foundation/files/SFileSpec.h"
#include "ui/focus/SFocusable.h"
#include "ui/focus/STransportInterface.h"

class SJuceTimelineView;
class SProjectData;
class SQVRCommandController;
class SQVRProjectController;
class SSoundController;

/**
    The document tab of the stand-in main window: it owns one open project under the product's
    project controller (its command, sound, undo and export controllers), shows the project in
    the timeline (SJuceTimelineView: ruler, headers and lanes), plays it as the transport's player
    (panel id 4) and answers the application controller's calls of a project: insertions are
    undo steps of the document. Focusing it makes it the active project and the focused
    player. Main thread.
*/
class SStandInDocument final : public juce::Component,
                               public SShellProjectCalls,
                               public STransportInterface,
                               public SFocusable
{
public:
    /** The tab owns the project (a new empty one when null). */
    explicit SStandInDocument(std::unique_ptr<SProjectData> project);
    ~SStandInDocument() override;

    SProjectData& GetProject() { return *m_pProject; }
    /** The tab's title: the project file's name, or "Untitled". */
    juce::String GetTitle() const;
    /** Saves the project to the file; 0 on success. */
    int SaveAs(const SFileSpec& file);
    /** The document's controllers. */
    SQVRProjectController& GetController() { return *m_pController; }
    SQVRCommandController* GetCommandController() const;
    /** The last step undone or redone; false when there was none. */
    bool Undo();
    bool Redo();
    bool CanUndo() const;
    bool CanRedo() const;

    // SShellProjectCalls
    SMessageId* GetMessageId() override;
    void SetPlaybackMode(int mode) override;
    int GetPlaybackMode() const;
    STime GetTime() override;
    STime GetRecommendedElementLength(const STime& time) override;
    SJuceSoundEngine* GetSoundEngine() override;
    SQVRProjectController* GetProjectController() override { return m_pController.get(); }
    /** The cue over the range, on the track the landing rules choose. */
    bool InsertCue(SCueInfo* cue, const SRangeTime& range) override;
    /** The track's elements at the time (-1 s: the playhead). */
    bool InsertTrack(SSeqTrack* track, const STime& time) override;

    // STransportInterface
    void OnPlay(bool fromStart) override;
    void OnPlayPressed(bool fromStart) override;
    void OnStop() override;
    void OnRewindPressed() override {}
    void OnFastForwardPressed() override {}
    void OnVolumeChanged(float position) override { m_fVolume = position; }
    void GetPlaybackState(bool& playing, bool& canPlay, STime& time) override;
    float GetPlaybackVolume() override { return m_fVolume; }

    // SFocusable
    void GotFocused() override;
    void GotUnfocused() override {}

    void paint(juce::Graphics& g) override;
    void resized() override;
    /** The timeline that shows the project. */
    SJuceTimelineView& GetTimeline() { return *m_pTimeline; }

private:
    SSoundController* GetSoundController() const;

    // The controller goes before the project it works on.
    std::unique_ptr<SProjectData> m_pProject;
    std::unique_ptr<SQVRProjectController> m_pController;
    // The timeline goes before the controller its panes are registered with.
    std::unique_ptr<SJuceTimelineView> m_pTimeline;
    float m_fVolume = 1.0f;
    bool m_bShown = false;
};
