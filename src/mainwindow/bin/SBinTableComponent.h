#pragma once
// The bin's file list: one row per open sound file shown in the bin, five buttons, three
// context menus of commands, and the bin's preview player, which plays the selected file from a
// private scratch project of its own through the control bar. It answers the bin's own commands
// (its command rows) and passes the others on to the target its host names.

#include <memory>
#include <vector>

#include "JuceHeader.h"
#include "app/controllers/SScratchProject.h"
#include "ui/commands/SCommandRow.h"
#include "ui/controls/tables/MTableViewSpaceKey.h"
#include "ui/focus/STransportInterface.h"

class SBinBlocksComponent;
class SBinHost;
class SProjectController;
class SSoundFile;

class SBinTableComponent final : public STransportInterface,
                                 public juce::Component,
                                 public juce::TableListBoxModel,
                                 public juce::Button::Listener,
                                 public juce::ApplicationCommandTarget
{
public:
    /** One of the bin's commands. */
    using CommandRow = SCommandRow<SBinTableComponent>;
    /** Which context menu. */
    enum EBinMenu
    {
        kMenuFiles = 0,
        kMenuBlocks = 1,
        kMenuNothing = 2
    };
    /** A value strictly inside this distance of 1 counts as 1 (the gain sliders' snap). */
    static constexpr float kUnitySnap = 0.02f;

    /** The cells' font height. */
    static constexpr float kCellFontHeight = 14.0f;
    /** The Length column's least width: the widest length text (hours shown) within the cell's margins. */
    static int GetLengthColumnWidth();

    /** Reaches the inspector, the tab's text and the command manager through the host. */
    SBinTableComponent(SBinBlocksComponent& blocks, SBinHost& host);
    ~SBinTableComponent() override;

    /** The list anew from the registry, nothing selected; buttons and tab text (the host's) follow. */
    void Populate();
    void UpdateButtons();
    void UpdateTabText();
    const juce::String& GetTabText() const { return m_sTabText; }
    /** Selects the file's row alone when it is listed. */
    void SelectFile(const SSoundFile* file);
    int GetNumSelected() const;
    SSoundFile* GetSelectedFile() const;
    /** The selected rows' files in row order; true when any. */
    bool GetSelectedFiles(std::vector<std::shared_ptr<SSoundFile>>& files) const;
    bool HaveRowsSelected() const { return GetNumSelected() > 0; }
    int GetNumSoundFiles() const { return static_cast<int>(m_Files.size()); }
    const std::vector<std::shared_ptr<SSoundFile>>& GetFiles() const { return m_Files; }
    void OnSelectAll();
    bool CanSelectAll() const { return !m_Files.empty(); }
    /** Rows are selected, or else the blocks panel has a block range: Insert To Timeline has something to insert. */
    bool CanInsertIntoTimeline() const;
    /** A file the registry closes leaves the rows (and the grids) at once, whoever closed it. */
    void ForgetFile(const SSoundFile* file);
    /** Stops and empties the preview, closes the file with the bin's usage only and rebuilds the list. */
    bool CloseSoundFile(SSoundFile* file);

    // the buttons' and menu items' actions
    void OnAddFileButton();
    void OnRemoveFileButton();
    void OnShowFileButton();
    void OnSelectUnusedButton();
    void OnInsertButton();
    void OnEditFile();
    /** Opens a context menu of the kind; the command manager performs the chosen command. */
    void OnContextMenu(EBinMenu kind);
    /** The menu of a kind: commands of the host's manager, each enabled and ticked as its target answers it. */
    juce::PopupMenu MakeContextMenu(EBinMenu kind) const;
    /** The commands a menu of the kind holds, in its order. */
    static std::vector<juce::CommandID> CommandsOf(EBinMenu kind);

    /** Plays the selected file (a library cue from the first selected block). */
    void StartPlaying();
    /** The preview project's one audio track rebuilt for the selection. */
    void PreparePreviewTrack();
    SProjectData& GetPreviewProject() { return m_Scratch.GetProject(); }
    SProjectController* GetPreviewController() const { return m_Scratch.GetController(); }
    MTableViewSpaceKey& GetTable() { return m_Table; }
    juce::DrawableButton& GetButton(int index) { return *m_Buttons.at(static_cast<size_t>(index)); }
    /** The preview engine's periodic action. */
    void OnPeriodicalAction();

    /**
        The bin's commands: Close File(s), Select Unused Files, Show File, Insert To Timeline,
        Edit File, and Select All, which the bin answers only while it has the focus.
    */
    static const std::vector<CommandRow>& GetCommandRows();
    /** The bin has the application focus (its Select All comes before the window's). */
    void SetFocused(bool focused) { m_bFocused = focused; }
    bool IsFocused() const { return m_bFocused; }

    // juce::ApplicationCommandTarget
    /** The target the host's command chain names after the table (the chain ends at the main window). */
    juce::ApplicationCommandTarget* getNextCommandTarget() override;
    void getAllCommands(juce::Array<juce::CommandID>& commands) override;
    void getCommandInfo(juce::CommandID command, juce::ApplicationCommandInfo& info) override;
    bool perform(const InvocationInfo& info) override;

    // STransportInterface
    void OnPlay(bool fromStart) override;
    void OnPlayPressed(bool fromStart) override;
    void OnStop() override;
    void OnRewindPressed() override;
    void OnFastForwardPressed() override;
    void OnVolumeChanged(float value) override;
    void GetPlaybackState(bool& playing, bool& enabled, STime& position) override;
    float GetPlaybackVolume() override;
    SJuceSoundEngine* GetSoundEngine() override;

    // juce::TableListBoxModel
    int getNumRows() override { return GetNumSoundFiles(); }
    void paintRowBackground(juce::Graphics& g, int row, int width, int height, bool selected) override;
    void paintCell(juce::Graphics& g, int row, int column, int width, int height, bool selected) override;
    juce::Component* refreshComponentForCell(int row, int column, bool selected, juce::Component* existing) override;
    void cellClicked(int row, int column, const juce::MouseEvent& e) override;
    void backgroundClicked(const juce::MouseEvent& e) override;
    void selectedRowsChanged(int lastRow) override;
    juce::var getDragSourceDescription(const juce::SparseSet<int>& rows) override;

    void buttonClicked(juce::Button* button) override;
    void resized() override;
    void paint(juce::Graphics& g) override;

private:
    void StopPreview();
    /** The selected rows' files in row order, not held. */
    std::vector<SSoundFile*> SelectedFilePointers() const;
    /** The selection told to the inspector's bin page. */
    void ReportSelectionToInspector() const;
    /** Selects the row alone and scrolls to it. */
    void SelectOnly(int row);

    SBinBlocksComponent& m_Blocks;
    SBinHost& m_Host;
    /** The rows' files, shared with the registry until its message 9 says one closes. */
    std::vector<std::shared_ptr<SSoundFile>> m_Files;
    SScratchProject m_Scratch;
    MTableViewSpaceKey m_Table;
    std::vector<std::unique_ptr<juce::DrawableButton>> m_Buttons;
    juce::String m_sTabText{"Bin"};
    bool m_bFocused = false;
};
