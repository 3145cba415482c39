#pragma once

#include <memory>
#include <vector>

#include "JuceHeader.h"
#include "foundation/files/SFileSpec.h"
#include "foundation/text/SText.h"
#include "library/records/SLocationInfo.h"
#include "prefs/SPrefsPanelBase.h"

/**
    The "Folders" page of the preferences: the common folder with a button that reveals it,
    and the library locations, to which the user adds a folder, from which one is removed, and
    one of which becomes the copy destination. Every change goes to the library manager at
    once; after additions or removals the working library database is rebuilt once, when the
    page hides.
*/
class SPrefsFolders : public SPrefsPanelBase, public juce::Button::Listener, public juce::TableListBoxModel
{
public:
    SPrefsFolders();
    ~SPrefsFolders() override;

    void PanelDisplayed() override;
    void PanelHidden() override;
    void buttonClicked(juce::Button* button) override;
    void resized() override;
    void paint(juce::Graphics& g) override;

    int getNumRows() override;
    void paintRowBackground(juce::Graphics& g, int row, int width, int height, bool selected) override;
    void paintCell(juce::Graphics& g, int row, int column, int width, int height, bool selected) override;
    juce::Component* refreshComponentForCell(int row, int column, bool selected, juce::Component* existing) override;
    juce::String getCellTooltip(int row, int column) override;
    void selectedRowsChanged(int row) override;
    void cellDoubleClicked(int row, int column, const juce::MouseEvent& event) override;

    const std::vector<SLocationInfo>& GetLocations() const { return m_Locations; }
    juce::TextEditor& GetPathField() { return m_Path; }
    juce::TextButton& GetBrowseButton() { return m_Browse; }
    juce::TableListBox& GetTable() { return m_Table; }
    juce::TextButton& GetAddButton() { return m_Add; }
    juce::TextButton& GetRemoveButton() { return m_Remove; }
    juce::TextButton& GetCopyDestinationButton() { return m_CopyDestination; }
    /** The image id column 1 shows for a row: missing, default or plain folder. */
    int GetRowImageId(int row) const;

private:
    void RefreshFolderTable();
    void OnAddClicked();
    void OnRemoveClicked();
    void OnSetCopyDestinationClicked();
    const SLocationInfo* SelectedLocation() const;

    SFileSpec m_CommonFolder;
    std::vector<SLocationInfo> m_Locations;
    bool m_bLocationsChanged = false;
    std::unique_ptr<SStringPak> m_Strings;
    juce::Label m_CommonSection, m_CommonBody, m_SoundSection, m_SoundBody;
    juce::TextEditor m_Path;
    juce::TextButton m_Browse;
    juce::TableListBox m_Table;
    juce::TextButton m_Add, m_Remove, m_CopyDestination;
};
