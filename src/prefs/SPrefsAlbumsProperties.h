#pragma once

#include <memory>
#include <vector>

#include "JuceHeader.h"
#include "foundation/messaging/SMessageListener.h"
#include "foundation/text/SText.h"
#include "library/records/SCueInfo.h"
#include "library/records/SLibraryInfo.h"
#include "ui/dialogs/SCrossPlatformDlg.h"

/**
    The modal window of one library (or of the cues bought singly): its name, description and
    cues with whether each is on the local drive; the local files of selected cues can be
    deleted, or selected cues copied from their disc to the drive. Library, disc and cart
    messages reload the cues while it shows.
*/
class SPrefsAlbumsProperties : public SMessageListener, public SQueryDlgBase, public juce::TableListBoxModel
{
public:
    SPrefsAlbumsProperties();
    ~SPrefsAlbumsProperties() override;

    void SetLibrary(const SLibraryInfo& library);
    void LoadSelections();
    /** Runs the window modally, centred over parent, until Done (or its close button) ends it. */
    void ShowModal(juce::Component* parent, const juce::String& title);

    bool OnLibrariesChanged(const SBitFlags& flags) override;
    bool OnCDMounted() override;
    bool OnCDDismounted() override;
    bool OnCartChanged() override;

    void resized() override;
    void paint(juce::Graphics& g) override;
    void buttonClicked(juce::Button* button) override;
    int getNumRows() override;
    void paintRowBackground(juce::Graphics& g, int row, int width, int height, bool selected) override;
    void paintCell(juce::Graphics& g, int row, int column, int width, int height, bool selected) override;
    juce::Component* refreshComponentForCell(int row, int column, bool selected, juce::Component* existing) override;
    void selectedRowsChanged(int lastRowSelected) override;

    const std::vector<SCueInfo>& GetSelections() const { return m_Selections; }
    juce::TableListBox& GetTable() { return m_Table; }
    juce::Label& GetStatusLabel() { return m_Status; }
    juce::Label& GetHeading() { return m_Heading; }
    juce::TextButton& GetRemoveButton() { return m_Remove; }
    juce::TextButton& GetCopyButton() { return m_Copy; }
    juce::TextButton& GetDoneButton() { return m_Done; }

private:
    void SetupItem(int row);
    void OnRemoveSelectionButton();
    void OnCopySelectionButton();

    SLibraryInfo m_Library;
    std::vector<SCueInfo> m_Selections;
    std::unique_ptr<SStringPak> m_Strings;
    juce::Label m_Heading, m_Caption, m_Description, m_Status;
    juce::TableListBox m_Table;
    juce::TextButton m_Remove, m_Copy, m_Done;
};
