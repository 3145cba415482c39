#pragma once

#include "JuceHeader.h"

/** The rows of the toolkit form of the update window: five sample rows. */
class SUpdateDialogModel : public juce::TableListBoxModel
{
public:
    static constexpr int kRows = 5;

    explicit SUpdateDialogModel(juce::TextEditor& details) : m_Details(details) {}

    int getNumRows() override { return kRows; }
    void paintRowBackground(juce::Graphics& g, int row, int width, int height, bool selected) override;
    void paintCell(juce::Graphics& g, int row, int column, int width, int height, bool selected) override;
    juce::Component* refreshComponentForCell(int row, int column, bool selected, juce::Component* existing) override;
    void selectedRowsChanged(int lastRowSelected) override;

    /** The image id of a row's type picture. */
    static int ImageOfRow(int row);

private:
    juce::TextEditor& m_Details;
};

/**
    The toolkit form of the update window, 500 x 410: the program picture, the directions, the
    table of updates, their details, the progress lines and bar, Cancel and OK. The main window
    makes one and keeps it; no operation shows it. Its buttons write to the log and end the
    modal state that holds it with 1. Its picture is read when it is first on the screen, so a
    form that is only kept costs no file read.
*/
class SUpdateDialog : public juce::Component, private juce::Button::Listener
{
public:
    static constexpr int kWidth = 500;
    static constexpr int kHeight = 410;

    SUpdateDialog();
    ~SUpdateDialog() override;

    void resized() override;
    void visibilityChanged() override;
    void parentHierarchyChanged() override;

    /** Whether the program picture has been read (once the form was on the screen). */
    bool HasPicture() const { return m_Image.getImage().isValid(); }

    juce::TableListBox& GetTable() { return m_Table; }
    juce::TextEditor& GetDetails() { return m_Details; }
    juce::TextButton& GetOkButton() { return m_Ok; }
    juce::TextButton& GetCancelButton() { return m_Cancel; }

private:
    void buttonClicked(juce::Button* button) override;
    void ShowPictureOnceShowing();

    bool m_PictureRead = false;

    juce::ImageComponent m_Image;
    juce::Label m_Directions;
    juce::TextEditor m_Details;
    SUpdateDialogModel m_Model{m_Details};
    juce::TableListBox m_Table{"updates", &m_Model};
    juce::Label m_Performing, m_Doing, m_Transferred;
    double m_Progress = 0.4;
    juce::ProgressBar m_Bar{m_Progress};
    juce::TextButton m_Cancel{"Cancel"}, m_Ok{"OK"};
};
