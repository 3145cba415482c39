#pragma once
// The Markers panel: the current project's markers in an editable table, buttons that add
// and remove markers, and the tempo calculator, which rates every tempo of a speed band
// against the selected markers and can start a Curator tempo search for the chosen tempo, on
// request or automatically. Every edit goes through its own spotting tools.

#include <functional>

#include "JuceHeader.h"
#include "app/controllers/SProjectMessageListener.h"
#include "app/spotting/SSpottingTools.h"
#include "mainwindow/markers/SMarkersTableModel.h"
#include "mainwindow/markers/STempoTableModel.h"
#include "ui/focus/SFocusable.h"

class SMarkersComponent final : public juce::Component,
                                public juce::Button::Listener,
                                public juce::ComboBox::Listener,
                                public SFocusable,
                                public SProjectMessageListener
{
public:
    SMarkersComponent();
    ~SMarkersComponent() override;

    void Initialize() {}
    /** The search the tempo searches go to (the search panel's); null before that panel goes. */
    void SetSpottingSearch(SSpottingSearch* search) { m_Tools.SetSearch(search); }
    /** What switching auto-show off runs: the search panel's search text emptied. */
    void SetSearchTextClearer(std::function<void()> clear) { m_ClearSearchText = std::move(clear); }

    // asked by the search panel
    bool AutoShow() const { return m_bAutoShow; }
    bool IsValidTempoSelected() const;
    /** The selected tempo and the scoring range; nothing changed without a selected tempo. */
    void GetTempoSearchParams(float& tempo, STime& start, STime& length) const;

    SSpottingTools& GetTools() { return m_Tools; }
    SElementPtr GetMarkerAt(int row) const;
    void OnMarkerSelectionChanged();
    void SelectMarker();
    void UpdateButtons();
    void OnRemoveMarker();
    void OnShowInStoreToggle(bool on);
    /** The selected-tempo label's text is set by the tempo table. */
    void SetSelectedTempoText(const juce::String& text) { m_SelectedTempo.setText(text, juce::dontSendNotification); }

    juce::TableListBox& GetMarkerTable() { return m_MarkerTable; }
    juce::TableListBox& GetTempoTable() { return m_TempoTable; }
    SMarkersTableModel& GetMarkerModel() { return m_MarkerModel; }
    STempoTableModel& GetTempoModel() { return m_TempoModel; }
    juce::ComboBox& GetSpeedCombo() { return m_Speed; }
    juce::TextButton& GetOnButton() { return m_On; }
    juce::TextButton& GetOffButton() { return m_Off; }
    juce::TextButton& GetShowButton() { return m_Show; }
    juce::DrawableButton& GetAddButton() { return m_Add; }
    juce::DrawableButton& GetRemoveButton() { return m_Remove; }
    juce::Label& GetSelectedTempoLabel() { return m_SelectedTempo; }
    juce::Label& GetHintLabel() { return m_Hint; }
    juce::Label& GetAutoShowLabel() { return m_AutoShowLabel; }

    void resized() override;
    void paint(juce::Graphics& g) override;
    void GotFocused() override {}
    void GotUnfocused() override {}
    void buttonClicked(juce::Button* button) override;
    void comboBoxChanged(juce::ComboBox* box) override;

    bool OnDocumentOpened(SProjectController* controller) override;
    bool OnDocumentClosed(SProjectController* controller) override;
    bool OnDocumentSwitchCurrent(SProjectController* controller) override;
    bool OnTrackChanged(SProjectController* controller, SSeqTrackBase* track, SBitFlags& flags) override;
    bool OnPlayheadLocate(SProjectController* controller, const STime* position) override;
    bool OnPlayStateChanged() override;

    /** The change flags of a marker track that reload the table and recalculate the tempos. */
    static constexpr unsigned long kReloadChanges = SElementBase::kChangeLeftTrack | SElementBase::kChangeAdded |
                                                    SElementBase::kChangeTiming | SElementBase::kChangeName;

private:
    /** Keeps the controller when it is a product project controller; both tables anew. */
    void SwitchTo(SProjectController* controller);
    bool IsCurrent(const SProjectController* controller) const;

    SSpottingTools m_Tools;
    bool m_bAutoShow = false;
    std::function<void()> m_ClearSearchText;
    juce::Label m_Title{{}, "Markers"};
    SMarkersTableModel m_MarkerModel{*this};
    juce::TableListBox m_MarkerTable{"Markers", &m_MarkerModel};
    juce::DrawableButton m_Add{"Add Marker", juce::DrawableButton::ImageFitted};
    juce::DrawableButton m_Remove{"Remove Marker", juce::DrawableButton::ImageFitted};
    juce::Label m_Hint{{}, "Select markers to define spotting range for Tempo Calculator"};
    juce::Label m_TempoTitle{{}, "Tempo Calculator"};
    juce::Label m_SelectedTempo{{}, "--"};
    juce::ComboBox m_Speed;
    STempoTableModel m_TempoModel{*this};
    juce::TableListBox m_TempoTable{"Tempos", &m_TempoModel};
    juce::TextButton m_On{"ON"};
    juce::TextButton m_Off{"OFF"};
    juce::Label m_AutoShowLabel{{}, "Show cues with selected tempo in Search automatically"};
    juce::TextButton m_Show{"Show"};
};
