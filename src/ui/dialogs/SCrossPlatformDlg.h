#pragma once
// The two halves of every small modal dialog: the platform-neutral dialog object that a caller
// fills with inputs, shows and reads results from, and the toolkit content component that the
// object runs modally in a dialog window.

#include <functional>

#include "JuceHeader.h"
#include "foundation/text/SString.h"
#include "ui/dialogs/SDialogKeys.h"

/**
    The base of a dialog's content component: a toolkit component that listens to its own
    buttons and ends the dialog with a result.
*/
class SQueryDlgBase : public juce::Component, public juce::Button::Listener
{
public:
    /** Records the result and ends the modal run of the dialog window that holds this content. */
    void EndWith(int result);
    /** The result the content ended the dialog with; -1 while it has not ended it. */
    int GetEndResult() const { return m_nEndResult; }
    /** Forgets the result of an earlier run. */
    void ClearEndResult() { m_nEndResult = -1; }

protected:
    /**
        A text of the string pack with its "%s" filled with the value, also when the value is
        empty (a lookup with an empty argument would show the placeholder itself).
    */
    static juce::String FillIn(const SString& text, const SString& value);
    /** Shows the program icon (image 39) at the bounds. */
    void AddIcon(juce::ImageComponent& icon, juce::Rectangle<int> bounds);
    /**
        A visible label at the bounds with the text, the justification and the least horizontal
        scale that long text is squeezed to (the toolkit's own default 0.7 unless given).
    */
    void AddLabel(juce::Label& label, juce::Rectangle<int> bounds, const juce::String& text,
                  juce::Justification justification, float minimumHorizontalScale = 0.7f);
    /** A visible text button at the bounds that this content listens to. */
    void AddButton(juce::TextButton& button, juce::Rectangle<int> bounds, const juce::String& text);
    /** A check box of the prepared check-box images at the bounds that this content listens to. */
    void AddCheckbox(juce::DrawableButton& checkbox, juce::Rectangle<int> bounds);
    /**
        The buttons Return and Escape press (SDialogKeys); null where the key does nothing (a
        dialog that Escape must not end).
    */
    void SetKeyButtons(juce::Button* defaultButton, juce::Button* cancelButton)
    {
        m_Keys.SetButtons(defaultButton, cancelButton);
    }
    /** The field that has the keyboard focus when the dialog opens (SDialogKeys). */
    void SetFocusField(juce::Component* field) { m_Keys.SetFocusField(field); }

private:
    int m_nEndResult = -1;
    SDialogKeys m_Keys{*this};
};

/**
    The root of the dialog objects. It holds the parent window (may be null) and runs content
    components modally.

    Tests answer dialogs through SetAnswerer. Where no box may open (SModalBox::CanShow: no
    display, a caller that is not the main thread, or boxes silenced), a dialog never blocks:
    the answerer, when set, answers the content directly, and without one the dialog answers 0,
    as if its window were closed.
*/
class SCrossPlatformDlg
{
public:
    /**
        Answers an open dialog instead of the user: it receives the content component, may tick
        and click what it wants, and returns the result to end the dialog with, or -1 to leave
        the ending to what it clicked. For tests.
    */
    using Answerer = std::function<int(juce::Component& content)>;
    /** Answers every dialog shortly after it opened; an empty function stops it. */
    static void SetAnswerer(Answerer answerer);
    /**
        The answer to a dialog of this content, for a dialog that opens its own window (the
        answer SModalBox::Run takes): empty without an answerer. It holds its own copy of the
        answerer, so it may come after the dialog ended, and touches the content only while the
        content is still there.
    */
    static std::function<int()> AnswerFor(juce::Component& content);

    explicit SCrossPlatformDlg(juce::Component* parent);
    SCrossPlatformDlg(const SCrossPlatformDlg&) = delete;
    SCrossPlatformDlg& operator=(const SCrossPlatformDlg&) = delete;
    virtual ~SCrossPlatformDlg();

    juce::Component* GetParentWindow() const { return m_pParentWindow; }

    /**
        Runs the content modally in a dialog window (SModalBox::Run): the title, the dialog
        background colour, a native title bar, not resizable, the escape key not closing it, the
        content not owned by the window, centred around centreAround (the toolkit's default
        place when null), the program icon (image 39) 100 ms after it opens. Returns what the
        content ended the run with; 0 when the window was closed.
    */
    static int RunModal(SQueryDlgBase& content, const juce::String& title, juce::Component* centreAround);

private:
    juce::Component* m_pParentWindow;
};
