#pragma once
// The chooser of the classic Final Cut Pro project that receives the music: one of the projects
// the editor has open, or a project file.

#include <vector>

#include "foundation/text/SString.h"
#include "ui/dialogs/SCrossPlatformDlg.h"

/**
    A small modal dialog of two exclusive choices: "Use open project" with a pop-up of the open
    projects (each by its file name without folder and extension), and "Select project file"
    with a button that opens a file panel and a field that shows the chosen file. Without open
    projects the first choice and its pop-up are disabled. OK ends it with true, Cancel with
    false; the target is the chosen project's path.
*/
class MFinalCutProjectChooser : public SCrossPlatformDlg, public SQueryDlgBase, private juce::ComboBox::Listener
{
public:
    static constexpr int kWidth = 420;
    static constexpr int kHeight = 170;

    explicit MFinalCutProjectChooser(juce::Component* owner = nullptr);
    ~MFinalCutProjectChooser() override;

    /** Runs the chooser modally; true when it ended with OK. */
    bool show();

    /** The open projects' paths; the caller sets a valid selected index whenever it gives files. */
    void setProjectFiles(const std::vector<SString>& files) { m_ProjectFiles = files; }
    const std::vector<SString>& projectFiles() const { return m_ProjectFiles; }
    int selectedFileIndex() const { return m_nSelectedFileIndex; }
    void setSelectedFileIndex(int index) { m_nSelectedFileIndex = index; }
    void selectProjectFile(int index) { m_nSelectedFileIndex = index; }
    /** The chosen project's path; empty when none is chosen. */
    const SString& targetProject() const { return m_TargetProject; }
    void setTargetProject(const SString& path) { m_TargetProject = path; }

    // The actions of the controls.
    void chooseProjectFile();
    void chooseOpenProject();
    void selectProjectFileAction();
    void useOpenProjectAction();

    juce::ToggleButton& GetUseOpenProjectButton() { return m_UseOpenProject; }
    juce::ToggleButton& GetSelectProjectFileButton() { return m_SelectProjectFile; }
    juce::ComboBox& GetProjectPopUp() { return m_ProjectPopUp; }
    juce::TextButton& GetChooseFileButton() { return m_ChooseFile; }
    juce::Label& GetFileNameField() { return m_FileNameField; }
    juce::TextButton& GetOkButton() { return m_Ok; }
    juce::TextButton& GetCancelButton() { return m_Cancel; }

    void buttonClicked(juce::Button* button) override;

private:
    void comboBoxChanged(juce::ComboBox* box) override;
    /** Keeps the pair exclusive after the clicked one changed: the other takes the opposite state. */
    static void KeepExclusive(juce::ToggleButton& clicked, juce::ToggleButton& other);
    /** Fills the controls from the files and the index. */
    void Configure();

    std::vector<SString> m_ProjectFiles;
    SString m_TargetProject;
    int m_nSelectedFileIndex = -1;

    juce::ToggleButton m_UseOpenProject{"Use open project:"};
    juce::ComboBox m_ProjectPopUp;
    juce::ToggleButton m_SelectProjectFile{"Select project file:"};
    juce::TextButton m_ChooseFile;
    juce::Label m_FileNameField;
    juce::TextButton m_Cancel;
    juce::TextButton m_Ok;
};
