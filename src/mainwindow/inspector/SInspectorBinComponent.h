#pragma once

#include <memory>
#include <vector>

#include "JuceHeader.h"

class SSoundFile;

/**
    The inspector page of the sound-file bin: facts about the selected files, editing nothing.
    One file shows its name, place, sample rate and length; any other number a count and the
    list of their names. The bin reports every change of its selection, also while the page is
    hidden. Main thread.
*/
class SInspectorBinComponent : public juce::Component
{
public:
    /** One file's name, path (none for a library cue), sample rate and length. */
    class SFileInfoView : public juce::Component
    {
    public:
        SFileInfoView();
        void Populate(const std::shared_ptr<SSoundFile>& file);
        void resized() override;

        juce::Label m_NameTitle{{}, "Name:"};
        juce::Label m_Name{{}, "--"};
        juce::Label m_Path{{}, "--"};
        juce::Label m_RateTitle{{}, "Sample Rate:"};
        juce::Label m_Rate{{}, "--"};
        juce::Label m_LengthTitle{{}, "Length:"};
        juce::Label m_Length{{}, "--"};
    };

    /** A count of the selected files and their names, one a line. */
    class SMultiFileView : public juce::Component
    {
    public:
        SMultiFileView();
        void Populate(const std::vector<std::shared_ptr<SSoundFile>>& files);
        void resized() override;

        juce::Label m_Title{{}, "0 files selected"};
        juce::Label m_List{{}, "--"};
    };

    SInspectorBinComponent();

    /** The bin's selection, in table order. */
    void OnFileSelectionChanged(const std::vector<std::shared_ptr<SSoundFile>>& files);

    SFileInfoView& GetFileInfoView() { return m_Single; }
    SMultiFileView& GetMultiFileView() { return m_Multi; }

    void resized() override;

private:
    SFileInfoView m_Single;
    SMultiFileView m_Multi;
};
