#pragma once

#include <memory>
#include <vector>

#include "foundation/messaging/SMessageListener.h"
#include "foundation/files/SFileSpec.h"
#include "foundation/time/STime.h"
#include "app/shell/windows/SCuratorDlg.h"
#include "app/shell/controller/SShellProjectCalls.h"

class SAppWindowHost;
class SElementBase;
class SExportSettings;
class SProjectData;
class SQVRCommandController;
class SSeqTrack;

/**
    What belongs to the whole application rather than to one project: the active project, the
    element clipboard, the view toggles every timeline shares (waveforms, auto scroll, auto
    snap, kept in the per-user preferences), the export settings made on first use and the
    Curator dialog. One instance, s_pInstance, made during start-up by the product's subclass
    and deleted first by the teardown at quit. Main thread.
*/
class SApplicationController : public SMessageListener
{
public:
    ~SApplicationController() override;
    SApplicationController(const SApplicationController&) = delete;
    SApplicationController& operator=(const SApplicationController&) = delete;

    static SApplicationController* s_pInstance;
    static SApplicationController* Get() { return s_pInstance; }
    /** Reads the track height type of the view settings from the preferences; answers true. */
    static bool Init();
    /** Deletes the instance. */
    static void Destroy();
    /** The track height type that Init read ("track_height_type", default 1). */
    static long GetTrackHeightType() { return s_lTrackHeightType; }

    /** The main window as the controllers ask it (not owned; null while there is none). */
    void SetWindowHost(SAppWindowHost* window) { m_pWindowHost = window; }
    SAppWindowHost* GetWindowHost() const { return m_pWindowHost; }
    /** The instance's window host, or null without either. */
    static SAppWindowHost* Window() { return s_pInstance != nullptr ? s_pInstance->m_pWindowHost : nullptr; }

    /** One tick of the periodic timer. */
    virtual void OnPeriodicalTimerAction() = 0;
    /** Brings the store panel to the front; nothing here. */
    virtual void FocusStoreWindow() {}
    /** A new document for the data (a new project when null); answers the active project. */
    virtual SShellProjectCalls* GetNewProject(SProjectData* data) = 0;
    /** Opens the file as a document; the active project when one was opened, else null. */
    virtual SShellProjectCalls* OpenProject(const SFileSpec& file) = 0;

    /**
        Makes p the active project: the project that was active goes to playback mode 0, p to
        mode 2; message 3 with p as sender (null when none), then for a project message 21 with
        its time and the recommended length there; the Curator controller learns whether a
        project is active. Nothing when p is already active.
    */
    void SetActiveProject(SShellProjectCalls* project);
    SShellProjectCalls* GetActiveProject() const { return m_pActiveProject; }
    /** The active project's command controller (a timeline document's), or null. */
    SQVRCommandController* GetActiveCommandController() const;
    /** The active project, or a new one when none is active. */
    SShellProjectCalls* GetOrOpenProject();

    SCuratorDlg* GetCurator() { return &m_Curator; }
    /** Default export settings made on first use; later calls answer the same object. */
    SExportSettings* GetExportSettings();

    /** Toggles the waveforms of every lane ("show_wave") and announces message 28. */
    void HideWaveForms();
    bool IsEnabledHideWaveForms() const { return true; }
    /** Whether waveforms show (the menu item is ticked while they do). */
    bool GetHideWaveformsState() const { return m_bShowWaveforms; }
    void OnAutoScroll();
    void OnAutoSnap();
    bool GetAutoScroll() const { return m_bAutoScroll; }
    bool GetAutoSnap() const { return m_bAutoSnap; }

    /** Empties the clipboard and makes a new empty clipboard track shaped like the source. */
    void PrepareElementClipboard(SSeqTrack* source);
    /** Adds the element to the clipboard track at the offset. */
    void AddClipboardElement(std::shared_ptr<SElementBase>& element, const STime& offset);
    /** Deletes the clipboard track; answers true. */
    bool ClearClipboard();
    SSeqTrack* GetClipboardTrack() const { return m_pClipboard.get(); }
    /**
        A new track holding copies of the elements, one after the other: a layered-cue track of
        the first element's file when that is a multi-layer parent file, else an audio track
        without a file. An empty list gives an empty audio track.
    */
    std::unique_ptr<SSeqTrack> CreateTrackForSameCueElements(const std::vector<std::shared_ptr<SElementBase>>& elements);

    /** Set by the start-up stage as its last step. */
    bool IsStarted() const { return m_bStarted; }
    void SetStarted(bool started) { m_bStarted = started; }

    /**
        A sound file closes (the bin closes what no project uses): the clipboard goes when it
        holds an element of the file or of one of its layers, which would outlive the file.
    */
    bool OnFileClosed(SSoundFile* file) override;

protected:
    SApplicationController();

private:
    bool m_bShowWaveforms;
    bool m_bAutoScroll;
    bool m_bAutoSnap;
    bool m_bStarted = false;
    SShellProjectCalls* m_pActiveProject = nullptr;
    SAppWindowHost* m_pWindowHost = nullptr;
    std::unique_ptr<SExportSettings> m_pExportSettings;
    SCuratorDlg m_Curator;
    std::unique_ptr<SSeqTrack> m_pClipboard;

    static long s_lTrackHeightType;
};
