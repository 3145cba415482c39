/*
 * Lets the user pick a project from a pop-up of open ones or through a file panel, and keeps the
 * choice as a path in m_TargetProject. show fills the controls through Configure before it runs
 * the dialog, which OK ends with 1 and Cancel with 0. The two toggles form a pair that the code
 * itself keeps opposite. Pop-up items follow the order of m_ProjectFiles, so an item's index finds
 * its path.
 */
#include "project/fcp/MFinalCutProjectChooser.h"

#include "foundation/files/SFileSpec.h"
#include "ui/dialogs/SFileChooser.h"
#include "ui/look/SColorMgr.h"

MFinalCutProjectChooser::MFinalCutProjectChooser(juce::Component* owner) : SCrossPlatformDlg(owner)
{
    setSize(kWidth, kHeight);
    for (juce::ToggleButton* choice : {&m_UseOpenProject, &m_SelectProjectFile})
    {
        choice->setColour(juce::ToggleButton::textColourId, kTextColor);
        choice->addListener(this);
        addAndMakeVisible(*choice);
    }
    m_UseOpenProject.setBounds(20, 18, 150, 24);
    m_ProjectPopUp.setBounds(175, 18, 225, 24);
    m_ProjectPopUp.addListener(this);
    addAndMakeVisible(m_ProjectPopUp);
    m_SelectProjectFile.setBounds(20, 58, 150, 24);
    AddButton(m_ChooseFile, {175, 58, 90, 24}, "Choose...");
    m_FileNameField.setBounds(20, 88, 380, 20);
    m_FileNameField.setColour(juce::Label::textColourId, kTextColor);
    // A long path may be squeezed to 70 % of its width before the label shortens it.
    m_FileNameField.setMinimumHorizontalScale(0.7f);
    addAndMakeVisible(m_FileNameField);
    AddButton(m_Cancel, {220, 128, 80, 25}, "Cancel");
    AddButton(m_Ok, {320, 128, 80, 25}, "OK");
    SetKeyButtons(&m_Ok, &m_Cancel);
}

MFinalCutProjectChooser::~MFinalCutProjectChooser()
{
    m_ProjectPopUp.removeListener(this);
    for (juce::Button* button : std::initializer_list<juce::Button*>{&m_UseOpenProject, &m_SelectProjectFile,
                                                                     &m_ChooseFile, &m_Cancel, &m_Ok})
        button->removeListener(this);
}

void MFinalCutProjectChooser::Configure()
{
    // Silent on purpose: a change notice would reach chooseOpenProject, which overwrites
    // m_nSelectedFileIndex and the target while they are still needed below.
    m_ProjectPopUp.clear(juce::dontSendNotification);
    const bool haveFiles = !m_ProjectFiles.empty();
    if (haveFiles)
    {
        for (size_t i = 0; i < m_ProjectFiles.size(); ++i)
        {
            const SFileSpec file = SFileSpec::FromNativePath(m_ProjectFiles[i].GetJuceString().toStdString());
            // Item ids start at 1 because a combo box keeps 0 for "nothing selected". Only the
            // bare name is shown; the full path stays in m_ProjectFiles.
            m_ProjectPopUp.addItem(file.GetFileNameNoExtension().GetJuceString(), static_cast<int>(i) + 1);
        }
        m_UseOpenProject.setToggleState(true, juce::dontSendNotification);
        m_SelectProjectFile.setToggleState(false, juce::dontSendNotification);
        // The remembered index may not fit the present list; outside its range, nothing is
        // preselected.
        if (m_nSelectedFileIndex >= 0 && m_nSelectedFileIndex < static_cast<int>(m_ProjectFiles.size()))
        {
            m_ProjectPopUp.setSelectedItemIndex(m_nSelectedFileIndex, juce::dontSendNotification);
            m_TargetProject = m_ProjectFiles[static_cast<size_t>(m_nSelectedFileIndex)];
        }
    }
    else
    {
        m_UseOpenProject.setToggleState(false, juce::dontSendNotification);
        m_SelectProjectFile.setToggleState(true, juce::dontSendNotification);
    }
    m_UseOpenProject.setEnabled(haveFiles);
    m_ProjectPopUp.setEnabled(haveFiles);
    m_FileNameField.setText(juce::String(), juce::dontSendNotification);
}

bool MFinalCutProjectChooser::show()
{
    Configure();
    return RunModal(*this, "Choose Final Cut Pro Project", GetParentWindow()) == 1;
}

void MFinalCutProjectChooser::chooseProjectFile()
{
    // The toggles switch before the panel opens, so they show the file choice even if the panel is
    // cancelled.
    m_SelectProjectFile.setToggleState(true, juce::dontSendNotification);
    m_UseOpenProject.setToggleState(false, juce::dontSendNotification);
    SFileChooser panel;
    const SFileSpec chosen = panel.ChooseFinalCutProject(this);
    // Without a valid file the earlier target and the shown name stay.
    if (!chosen.IsValid())
        return;
    m_TargetProject = SString(juce::String(chosen.GetNativePath()));
    m_FileNameField.setText(m_TargetProject.GetJuceString(), juce::dontSendNotification);
}

void MFinalCutProjectChooser::chooseOpenProject()
{
    m_UseOpenProject.setToggleState(true, juce::dontSendNotification);
    m_SelectProjectFile.setToggleState(false, juce::dontSendNotification);
    // This is the position, not the id: the second project has index 1 and id 2. With nothing
    // selected it is -1, and the target becomes empty.
    const int index = m_ProjectPopUp.getSelectedItemIndex();
    m_nSelectedFileIndex = index;
    m_TargetProject = index >= 0 && index < static_cast<int>(m_ProjectFiles.size())
                          ? m_ProjectFiles[static_cast<size_t>(index)]
                          : SString();
}

// The clicked toggle has already flipped itself when this runs. Equal states therefore mean the
// other must change: clicking the one that is off leaves both on, so the other goes off; clicking
// the one that is on leaves both off, so the other goes on.
void MFinalCutProjectChooser::KeepExclusive(juce::ToggleButton& clicked, juce::ToggleButton& other)
{
    if (clicked.getToggleState() == other.getToggleState())
        other.setToggleState(!clicked.getToggleState(), juce::dontSendNotification);
}

void MFinalCutProjectChooser::selectProjectFileAction()
{
    KeepExclusive(m_SelectProjectFile, m_UseOpenProject);
}

void MFinalCutProjectChooser::useOpenProjectAction()
{
    KeepExclusive(m_UseOpenProject, m_SelectProjectFile);
}

void MFinalCutProjectChooser::comboBoxChanged(juce::ComboBox* box)
{
    // Picking an item also turns on the open-project toggle, so the user need not click it first.
    if (box == &m_ProjectPopUp)
        chooseOpenProject();
}

void MFinalCutProjectChooser::buttonClicked(juce::Button* button)
{
    if (button == &m_Ok)
        EndWith(1);
    else if (button == &m_Cancel)
        EndWith(0);
    else if (button == &m_ChooseFile)
        chooseProjectFile();
    else if (button == &m_SelectProjectFile)
        selectProjectFileAction();
    else if (button == &m_UseOpenProject)
        useOpenProjectAction();
}
