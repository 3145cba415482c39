#pragma once

#include <memory>
#include <vector>

#include "JuceHeader.h"
#include "ui/controls/buttons/SMenuItemInfo.h"

class SElementBase;
class SQVRProjectController;

/**
    The selection inspector's page of one sound-effect hit: which hit of which hit set it plays,
    and its volume on a square-root slider that snaps to unity near it. Every edit goes to the
    project's command controller as one undo step; filling the page makes none. Main thread.
*/
class SSelectionInfoHitFileDlg : public juce::Component,
                                 public juce::ComboBox::Listener,
                                 public juce::Slider::Listener,
                                 public juce::ListBoxModel
{
public:
    SSelectionInfoHitFileDlg();
    ~SSelectionInfoHitFileDlg() override;

    /** Shows a hit; anything but a library block, or no controller, clears element and controller. */
    void Populate(const std::shared_ptr<SElementBase>& element, SQVRProjectController* controller);
    void PopulateHitGroups(const juce::String& set);
    void PopulateHits(const juce::String& set, const juce::String& hit);
    void ResetData();

    void OnHitGroupChanged();
    void OnVolumeChanged();
    void OnVolumeReleased();
    /** The slider's value snapped to unity strictly between 0.98 and 1.02. */
    static double SnapVolume(double position);

    juce::ComboBox& GetSets() { return m_Sets; }
    juce::ListBox& GetHits() { return m_Hits; }
    juce::Slider& GetVolume() { return m_Volume; }
    juce::Label& GetLevel() { return m_Level; }
    juce::String GetRowName(int row) const;

    int getNumRows() override { return static_cast<int>(m_Items.size()); }
    void paintListBoxItem(int row, juce::Graphics& g, int width, int height, bool selected) override;
    void selectedRowsChanged(int row) override;
    void comboBoxChanged(juce::ComboBox* box) override;
    void sliderValueChanged(juce::Slider* slider) override;
    void sliderDragEnded(juce::Slider* slider) override;
    void resized() override;

private:
    std::shared_ptr<SElementBase> m_pElement;
    SQVRProjectController* m_pController = nullptr;
    std::vector<SMenuItemInfo> m_Items;
    bool m_bBusy = false;
    juce::Label m_Caption{{}, "Hit File"};
    juce::ComboBox m_Sets;
    juce::ListBox m_Hits;
    juce::Label m_VolumeLabel{{}, "Volume"};
    juce::Slider m_Volume;
    juce::Label m_Level{{}, "0.0 dB"};
};
