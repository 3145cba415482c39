#pragma once

#include <memory>
#include <vector>

#include "JuceHeader.h"
#include "foundation/messaging/SMessageListener.h"
#include "foundation/text/SText.h"
#include "library/records/SLibraryInfo.h"
#include "prefs/SPrefsPanelBase.h"

/**
    The "Albums" page of the preferences: the libraries the user owns with their availability
    on the drive, a search of the mounted volumes for new ones, the removal of one, and the
    properties window of a library or of the cues bought singly. It edits no preference; the
    list reloads on every showing and on library and disc messages while the page is shown.
*/
class SPrefsAlbums : public SPrefsPanelBase,
                     public SMessageListener,
                     public juce::Button::Listener,
                     public juce::TableListBoxModel
{
public:
    SPrefsAlbums();
    ~SPrefsAlbums() override;

    void PanelDisplayed() override;
    bool OnLibrariesChanged(const SBitFlags& flags) override;
    bool OnCDMounted() override;
    bool OnCDDismounted() override;
    void buttonClicked(juce::Button* button) override;
    void resized() override;
    void paint(juce::Graphics& g) override;

    int getNumRows() override;
    void paintRowBackground(juce::Graphics& g, int row, int width, int height, bool selected) override;
    void paintCell(juce::Graphics& g, int row, int column, int width, int height, bool selected) override;
    void sortOrderChanged(int column, bool ascending) override;
    void cellDoubleClicked(int row, int column, const juce::MouseEvent& event) override;
    void selectedRowsChanged(int row) override;

    const std::vector<SLibraryInfo>& GetLibraries() const { return m_Libraries; }
    /** How often the list was loaded (for tests of when it reloads). */
    int GetLoadCount() const { return m_iLoads; }
    juce::TableListBox& GetTable() { return m_Table; }
    juce::TextButton& GetAddButton() { return m_Add; }
    juce::TextButton& GetRemoveButton() { return m_Remove; }
    juce::TextButton& GetSinglesButton() { return m_Singles; }
    juce::TextButton& GetMoreInfoButton() { return m_MoreInfo; }

private:
    void LoadLibraryList();
    void SetButtonStates();
    void OnAddAlbum();
    void OnRemoveAlbum();
    void OnListSingles();
    void OnListAlbumTracks();
    void ShowProperties(const SLibraryInfo& library);
    bool IsShownInWindow() const;
    const SLibraryInfo* SelectedLibrary() const;

    std::vector<SLibraryInfo> m_Libraries;
    SLibraryInfo m_SinglesLibrary;
    std::unique_ptr<SStringPak> m_Strings;
    int m_iLoads = 0;
    juce::Label m_Title, m_Body;
    juce::TableListBox m_Table;
    juce::TextButton m_Add, m_Remove, m_Singles, m_MoreInfo;
};
