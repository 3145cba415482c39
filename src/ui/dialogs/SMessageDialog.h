#pragma once
// The one modal message box of the program: messages by string key, errors by code, and the
// messages the user asked not to see again.

#include <functional>
#include <memory>

#include "JuceHeader.h"
#include "foundation/types/SResult.h"
#include "foundation/text/SString.h"
#include "foundation/text/SText.h"
#include "ui/dialogs/SDialogKeys.h"

/**
    What every message box offers: showing a message by its string key, the mapping from error
    codes to string keys, and the tell-once flags kept in the per-user preference
    "tell_user_once" (flag n is bit n - 1; a set bit means the user asked not to see that
    message again).
*/
class SMessageDialogBase
{
public:
    /** 0 shows OK and Cancel; any other value (1 for errors) shows OK only. */
    enum EErrType
    {
        kErrTypeOkCancel = 0,
        kErrTypeOk = 1
    };

    /** The tell-once flags in use (1 to 32 are possible). */
    enum EErrorBitFlag : int
    {
        kTellScreenResolution = 1,     ///< "ERR_SCREEN_RESOLUTION" at start-up
        kTellEnableInternet = 3,       ///< "SMO_ENABLE_INTERNET_MAC" when a cue preview opens
        kTellMixTrackReset = 4,        ///< "WARN_MIX_TRACK_RESET"
        kTellPreviewNeedsInternet = 8, ///< "PREVIEW_NEEDS_INTERNET"; cleared at every start
        kTellOncePerRun9 = 9,          ///< "PREVIEW_OPEN_FAILURE" when a cue preview fails; cleared at every start
        kTellImportVideoInfo = 10,     ///< the import-video information dialog
        kTellVideoAudioImport = 11,    ///< the video audio import notice
        kTellVideoAudioLocation = 12,  ///< the video audio location notice
    };

    SMessageDialogBase();
    virtual ~SMessageDialogBase();

    /**
        Whether a box may be asked for from here at all; when not (a call off the main thread),
        every message is dropped before any text is looked up. True here.
    */
    virtual bool MayAskFromHere() const { return true; }

    /**
        The error box of a code: the text of the code's key with the text of "TEXT_ERROR_TAG"
        appended, formatted with the converted code, a blank and the context text (a four-letter
        code of the failing operation). A user's cancel (-128) shows nothing. Returns true.
    */
    virtual bool ShowError(long code, const SString& text);
    /**
        The message of key, formatted with the text of the code's key (itself formatted with the
        code) and text. A user's cancel (-128) shows nothing. Returns true.
    */
    virtual bool ShowError(const char* key, long code, const SString& text);
    /**
        The error box of a code in its caller's own words: the text of key, whose first
        placeholder takes about (a file or folder name), with the text of "TEXT_ERROR_TAG"
        appended and filled as ShowError fills it (the converted code, a blank and text). A
        user's cancel (-128) shows nothing. Returns true.
    */
    bool ShowErrorAbout(const char* key, long code, const SString& text, const SString& about);
    /**
        The text of key with c appended, formatted with a and b (they fill the first two
        placeholders); OK, and Cancel for type 0. True when OK was pressed. Outside text (a file
        name, an error text) is never read as a format: a and b fill placeholders, and c is
        appended as it stands, its "%" escaped.
    */
    virtual bool ShowMessage(const char* key, EErrType type, const SString& a = SString(),
                             const SString& b = SString(), const SString& c = SString()) = 0;
    /** The text with every "%" doubled, so that a format shows it as it stands. */
    static SString EscapeFormat(const SString& text);
    /**
        The text of key formatted with a and b, with OK and a "don't show again" check box, unless
        the user ticked that box for this flag before: then nothing is shown and the answer is
        false. Ticking the box sets the flag. True when OK was pressed.
    */
    virtual bool ShowMessageOnce(const char* key, EErrorBitFlag flag, const SString& a = SString(),
                                 const SString& b = SString()) = 0;
    /** The message "SM_DEBUG" naming key and the two texts. */
    virtual bool ShowMessageDebug(const SString& key, EErrType type, const SString& a, const SString& b);
    /** The code an error box shows for a code. */
    virtual long ConvertErrorCode(long code) = 0;

    /** The string key of an error code; "ERR_GENERIC" for codes without one of their own. */
    static SString GetErrorKey(long code);

    /** Clears the flags that last one run (8 and 9); the core services' start calls it. */
    static void ClearOncePerRunFlags();
    /** Whether the user asked not to see the flag's message again. */
    static bool IsDontShowSet(EErrorBitFlag flag);
    /** Sets (true) or clears (false) the flag and stores the preference. */
    static void SetDontShow(EErrorBitFlag flag, bool dontShow);
    /** Clears the flag and stores the preference. */
    static void SetShow(EErrorBitFlag flag);

    /** The texts of this module. */
    const SStringPak& GetStringPak() const { return *m_StringPak; }

protected:
    /**
        As ShowMessage, but the suffix is part of the format: only a text of the string
        database, whose placeholders a and b fill (the error tag of ShowError).
    */
    virtual bool ShowMessageWithFormatSuffix(const char* key, EErrType type, const SString& a, const SString& b,
                                             const SString& suffixFormat)
    {
        return ShowMessage(key, type, a, b, suffixFormat);
    }
    /** A box of the given string pack (the stand-in of other threads has an empty one). */
    explicit SMessageDialogBase(std::unique_ptr<SStringPak> strings);

    /** The formatted text of a key: the key's text with appended appended, formatted with a and b. */
    SString MessageText(const char* key, const SString& a, const SString& b, const SString& appended) const;

    std::unique_ptr<SStringPak> m_StringPak;
};

/**
    The message box: an icon, the message, an optional "don't show again" check box, OK and
    Cancel. It runs modally in a dialog window. When the run mode forbids message boxes, there
    is no display or the caller is not the main thread, nothing is shown (the message goes to
    the log) and the box answers as if cancelled.

    Return presses OK (or Yes). Escape presses Cancel, and so closes the box as Cancel does;
    in a box whose only button is OK it presses OK; a question without Cancel ignores it.

    The box is a toolkit component, which only the main thread may make and use: asked for from
    another thread, Get gives a stand-in that answers every message as not shown at once, without
    looking up any text, and the box itself is not made there. A test answerer also answers
    where no window can open (no display), on the main thread; it then gets the box laid out
    for the message but in no window.
*/
class SMessageDialog : public SMessageDialogBase, public juce::Component, public juce::Button::Listener
{
public:
    /** A function that answers an open box instead of the user (1 OK, 0 Cancel); for tests. */
    using Answerer = std::function<int(SMessageDialog&)>;

    /** The singleton, made on first use. */
    static SMessageDialog* Get();
    /** Deletes the singleton. */
    static void Destroy();

    /** Whether boxes may be shown: not when the run mode is silent. */
    static void SetRunMode(const SRunModeInfo& mode);
    /** Answers every box shortly after it opened, instead of the user; an empty function stops it. */
    static void SetAnswerer(Answerer answerer);

    SMessageDialog();
    ~SMessageDialog() override;

    /** False off the main thread, and always for the stand-in of other threads. */
    bool MayAskFromHere() const override;

    bool ShowMessage(const char* key, EErrType type, const SString& a = SString(), const SString& b = SString(),
                     const SString& c = SString()) override;
    /** Shows the text unchanged with OK (okText) and, when cancelText is not empty, Cancel; true for OK. */
    bool ShowMessage(const juce::String& text, const juce::String& okText, const juce::String& cancelText);

    /** The answers of a question; an answerer returns them too. */
    enum EAnswer
    {
        kAnswerCancel = 0, ///< Cancel, a closed box, or no box could be shown
        kAnswerYes = 1,
        kAnswerNo = 2
    };
    /**
        A question in a window of the title: the text unchanged, the yes button and, when their
        texts are not empty, the no and cancel buttons. Where no box may open (and no answerer
        answers) the answer is kAnswerCancel, so nothing is discarded unasked.
    */
    int Ask(const juce::String& title, const juce::String& text, const juce::String& yesText,
            const juce::String& noText, const juce::String& cancelText);
    bool ShowMessageOnce(const char* key, EErrorBitFlag flag, const SString& a = SString(),
                         const SString& b = SString()) override;
    /** Answers the code unchanged. */
    long ConvertErrorCode(long code) override { return code; }

    /**
        A plain alert: the text of key, the informative text unchanged below it, OK and, when
        asked, Cancel. True when OK was pressed. The window and the style are not used.
    */
    bool ShowSimpleAlert(void* window, unsigned style, const SString& key, const SString& informative,
                         bool withCancel);

    /** The message shown (or last shown). */
    juce::String GetMessageText() const { return m_Message.getText(); }
    juce::String GetOkText() const { return m_Ok.getButtonText(); }
    juce::String GetCancelText() const { return m_Cancel.getButtonText(); }
    juce::String GetNoText() const { return m_No.getButtonText(); }
    bool IsNoShown() const { return m_No.isVisible(); }
    juce::String GetCheckboxText() const { return m_DontShowLabel.getText(); }
    /** The title of the window the box runs in. */
    juce::String GetTitle() const { return m_Title; }
    bool IsCancelShown() const { return m_Cancel.isVisible(); }
    bool IsCheckboxShown() const { return m_DontShow.isVisible(); }
    /** Ticks or clears the "don't show again" box, as the user's click does. */
    void SetDontShowTicked(bool ticked) { m_DontShow.setToggleState(ticked, juce::dontSendNotification); }

    void buttonClicked(juce::Button* button) override;

protected:
    bool ShowMessageWithFormatSuffix(const char* key, EErrType type, const SString& a, const SString& b,
                                     const SString& suffixFormat) override;

private:
    /** The tag of the stand-in that Get gives other threads: no texts, nothing shown. */
    struct StandIn
    {
    };

public:
    /** The stand-in of other threads (only Get can name its tag). */
    explicit SMessageDialog(StandIn);

private:
    /** Logs that a message asked for off the main thread was not shown; the answer false. */
    bool NotShown(const char* key) const;

    /** What one box shows. */
    struct Request
    {
        juce::String message;
        juce::String okText;
        juce::String cancelText; ///< no Cancel when empty
        juce::String noText;     ///< no No when empty
        juce::String title;      ///< the window's title; "Message" when empty
        juce::String checkboxText;
        bool checkbox = false;
    };

    /**
        Shows the request and answers the run's result (1 OK, 2 No, 0 otherwise); *ticked (when given)
        receives the check box's state. A box asked for while this one is open (a timer may ask
        for one) runs on a box of its own.
    */
    int Present(const Request& request, bool* ticked);
    /** Lays the box out for a request; the message area grows for a long text. */
    void Configure(const Request& request);
    /** Places the children for a message area `extra` pixels taller than four lines. */
    void Place(int extra);

    juce::ImageComponent m_Icon;
    juce::Label m_Message;
    juce::DrawableButton m_DontShow{"Don't Show", juce::DrawableButton::ImageFitted};
    juce::Label m_DontShowLabel;
    juce::TextButton m_Ok;
    juce::TextButton m_Cancel;
    juce::TextButton m_No;
    juce::String m_Title{"Message"};
    SDialogKeys m_Keys{*this};
    bool m_bRunning = false;
    bool m_bStandIn = false;

    static std::unique_ptr<SMessageDialog> s_pInstance;
    static std::unique_ptr<SMessageDialog> s_pStandIn;
};
