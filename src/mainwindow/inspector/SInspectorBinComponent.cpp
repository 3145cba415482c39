/*
 * Shows details of the files selected in the bin, switching between a view for one file and a list
 * for any other number. OnFileSelectionChanged picks the view by the size of the selection, then
 * fills just the one it shows. Both views lie on top of each other with the same bounds, so a
 * switch changes visibility without a new layout. They copy texts into their labels and keep no
 * reference to the files.
 */
#include "mainwindow/inspector/SInspectorBinComponent.h"

#include "foundation/time/STimeParser.h"
#include "sequence/sound/SSoundFile.h"
#include "ui/look/SColorMgr.h"

namespace
{
void StyleBinInspectorLabel(juce::Label& label, bool title)
{
    label.setColour(juce::Label::textColourId, title ? kBrightTextColor : kTextColor);
    label.setJustificationType(juce::Justification::centredLeft);
}
} // namespace

SInspectorBinComponent::SFileInfoView::SFileInfoView()
{
    // Styles titles and values in one pass; the path's own font and alignment have to follow the
    // loop, which would otherwise reset the alignment to centred left.
    for (juce::Label* label : {&m_NameTitle, &m_Name, &m_Path, &m_RateTitle, &m_Rate, &m_LengthTitle, &m_Length})
    {
        StyleBinInspectorLabel(*label, label == &m_NameTitle || label == &m_RateTitle || label == &m_LengthTitle);
        addAndMakeVisible(*label);
    }
    m_Path.setFont(juce::Font(14.0f));
    m_Path.setJustificationType(juce::Justification::topLeft);
}

void SInspectorBinComponent::SFileInfoView::Populate(const std::shared_ptr<SSoundFile>& file)
{
    // A null file leaves the labels with their previous texts.
    if (file == nullptr)
        return;
    m_Name.setText(file->GetDisplayName().GetJuceString(), juce::dontSendNotification);
    // For a file with blocking the path is emptied rather than skipped, so the path of the file
    // shown before doesn't linger.
    m_Path.setText(file->HasBlocking() ? juce::String() : file->GetFile().GetPath().GetJuceString(),
                   juce::dontSendNotification);
    m_Rate.setText(juce::String(file->GetSampleRate()) + " Hz", juce::dontSendNotification);
    m_Length.setText(
        STimeParser::GetString(file->GetFileLength(), eTimeParserConvActualFrameRate, false, false).GetJuceString(),
        juce::dontSendNotification);
}

void SInspectorBinComponent::SFileInfoView::resized()
{
    const int w = getWidth();
    m_NameTitle.setBounds(10, 10, 100, 18);
    m_Name.setBounds(20, 30, w - 30, 18);
    m_Path.setBounds(20, 50, w - 30, 40);
    m_RateTitle.setBounds(10, 80, 90, 18);
    m_Rate.setBounds(100, 80, 120, 18);
    m_LengthTitle.setBounds(10, 130, 60, 18);
    m_Length.setBounds(70, 130, 100, 18);
}

SInspectorBinComponent::SMultiFileView::SMultiFileView()
{
    StyleBinInspectorLabel(m_Title, true);
    StyleBinInspectorLabel(m_List, false);
    m_List.setJustificationType(juce::Justification::topLeft);
    addAndMakeVisible(m_Title);
    addAndMakeVisible(m_List);
}

void SInspectorBinComponent::SMultiFileView::Populate(const std::vector<std::shared_ptr<SSoundFile>>& files)
{
    // The title counts the entries as given, while the list passes over null ones: three entries
    // with one null read "3 files selected:" above two names. An empty selection reads "0 files
    // selected:".
    m_Title.setText(juce::String(static_cast<int>(files.size())) + " files selected:", juce::dontSendNotification);
    juce::String names;
    for (const std::shared_ptr<SSoundFile>& file : files)
        if (file != nullptr)
            names << file->GetDisplayName().GetJuceString() << "\n";
    m_List.setText(names, juce::dontSendNotification);
}

void SInspectorBinComponent::SMultiFileView::resized()
{
    m_Title.setBounds(10, 10, getWidth() - 20, 18);
    m_List.setBounds(20, 30, getWidth() - 30, getHeight() - 40);
}

SInspectorBinComponent::SInspectorBinComponent()
{
    // Added hidden, so the panel starts with the list view, the one an empty selection also uses.
    addChildComponent(m_Single);
    addAndMakeVisible(m_Multi);
    setSize(400, 300);
}

void SInspectorBinComponent::OnFileSelectionChanged(const std::vector<std::shared_ptr<SSoundFile>>& files)
{
    const bool one = files.size() == 1;
    m_Single.setVisible(one);
    m_Multi.setVisible(!one);
    if (one)
        m_Single.Populate(files.front());
    else
        m_Multi.Populate(files);
}

void SInspectorBinComponent::resized()
{
    // The hidden view is sized too, so it already fits when a selection change brings it up.
    m_Single.setBounds(getLocalBounds());
    m_Multi.setBounds(getLocalBounds());
}
