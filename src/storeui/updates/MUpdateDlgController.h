#pragma once
// The update window's content: the program picture and welcome text, the table of entries with
// their icon, title and status, the selected entry's description, the task and progress lines,
// the bar, the bytes line and the three buttons. It only shows and forwards: the window that
// drives the run (MUpdateDlg) fills it and hears its buttons.

#include <functional>
#include <memory>
#include <vector>

#include "JuceHeader.h"
#include "foundation/text/SString.h"

class SStringPak;
class SUpdateInfo;

class MUpdateDlgController : public juce::Component, private juce::Button::Listener
{
public:
    /** One row: an entry of the list as the window shows it. */
    struct Row
    {
        const void* node = nullptr; ///< the entry's element, which tells the rows of passes apart
        juce::String name;
        juce::String message;
        int icon = 1;
        int status = 0;
    };
    /** Which button was pressed. */
    enum class EButton
    {
        kUpdateNow,
        kStop,
        kRemove
    };

    static constexpr int kWidth = 540;
    static constexpr int kHeight = 450;

    explicit MUpdateDlgController(const SStringPak& strings);
    ~MUpdateDlgController() override;

    /** What a button press does (the window's handler). */
    void SetButtonHandler(std::function<void(EButton)> handler) { m_ButtonHandler = std::move(handler); }

    void SetMainText(const juce::String& text) { m_MainText.setText(text, juce::dontSendNotification); }
    void SetTaskText(const juce::String& text) { m_Task.setText(text, juce::dontSendNotification); }
    void SetProgressText(const juce::String& text) { m_Progress.setText(text, juce::dontSendNotification); }
    /** The bar: 0 to 1, or below 0 for a bar without a known end. */
    void SetProgress(double value);
    double GetProgress() const { return m_dProgress; }
    void SetBarShown(bool shown) { m_Bar.setVisible(shown); }
    void SetBytesText(const juce::String& text);
    void SetBytesShown(bool shown) { m_Bytes.setVisible(shown); }

    juce::TextButton& GetUpdateNowButton() { return m_UpdateNow; }
    juce::TextButton& GetStopButton() { return m_Stop; }
    juce::TextButton& GetRemoveButton() { return m_Remove; }

    /** The rows become the entries (each its status). */
    void SetRows(const std::vector<SUpdateInfo>& entries);
    /** Adds the entries not yet shown (a later pass's new entries); the rows already shown stay. */
    void AddRows(const std::vector<SUpdateInfo>& entries);
    void ClearRows();
    /** The row of the entry; -1 when it is not shown. */
    int FindRow(const SUpdateInfo& entry) const;
    void SetRowStatus(int row, int status);
    /** Selects the row, scrolls to it and shows its description. */
    void SelectRow(int row);
    /** The first row of the status; -1 when there is none. */
    int FirstRowWithStatus(int status) const;
    int GetRowCount() const { return static_cast<int>(m_Rows.size()); }
    const Row& GetRow(int row) const { return m_Rows[static_cast<size_t>(row)]; }
    /** A row's status text (the ready, installing, installed and failed texts; empty for others). */
    juce::String StatusText(int status) const;

    juce::TableListBox& GetTable() { return m_Table; }
    juce::String GetTaskText() const { return m_Task.getText(); }
    juce::String GetProgressText() const { return m_Progress.getText(); }
    juce::String GetBytesText() const { return m_Bytes.getText(); }
    bool IsBytesShown() const { return m_Bytes.isVisible(); }
    bool IsBarShown() const { return m_Bar.isVisible(); }
    juce::String GetMainText() const { return m_MainText.getText(); }
    juce::String GetDescription() const { return m_Description.getText(); }

    /** The image id of an entry's icon (0 information, 1 the program, 2 a library enabler,
        3 an update package, 4 playable music). */
    static int ImageOfIcon(int icon);

    void resized() override;

private:
    class Items;

    void buttonClicked(juce::Button* button) override;
    Row MakeRow(const SUpdateInfo& entry) const;

    const SStringPak& m_Strings;
    std::vector<Row> m_Rows;
    std::function<void(EButton)> m_ButtonHandler;
    juce::ImageComponent m_Image;
    juce::Label m_MainText;
    std::unique_ptr<Items> m_pItems;
    juce::TableListBox m_Table;
    juce::TextEditor m_Description;
    juce::Label m_Task, m_Progress, m_Bytes;
    double m_dProgress = 0.0;
    juce::ProgressBar m_Bar{m_dProgress};
    juce::TextButton m_Remove{"Remove Updates"}, m_Stop{"Later"}, m_UpdateNow{"Install Now"};
};
