#include "ui/dialogs/SMessageDialog.h"

#include <cmath>
#include <mutex>

#include "foundation/log/SLog.h"
#include "foundation/prefs/SUserPrefs.h"
#include "foundation/system/SToolkitShutdown.h"
#include "ui/look/SImage.h"
#include "ui/dialogs/SModalBox.h"

namespace
{
// Shared by the main box and nested ones; while it is empty, the user answers.
SMessageDialog::Answerer s_MessageDialogAnswerer;

/** The bit of a tell-once flag in "tell_user_once"; 0 for a flag outside 1 to 32. */
unsigned long FlagBit(SMessageDialogBase::EErrorBitFlag flag)
{
    // Flag 1 gives 0x1 and flag 8 gives 0x80. The range test comes first because shifting by a
    // negative or too large count is undefined.
    const int n = static_cast<int>(flag);
    return n >= 1 && n <= 32 ? 1UL << (n - 1) : 0;
}

unsigned long StoredFlags()
{
    // The preference is a signed long, so a negative value would fill the upper half of a 64-bit
    // word; the mask keeps the 32 bits that flags can use.
    return static_cast<unsigned long>(SUserPrefs::Get()->GetTellUserOnceFlags()) & 0xffffffffUL;
}

void StoreFlags(unsigned long flags)
{
    SUserPrefs::Get()->SetTellUserOnceFlags(static_cast<long>(flags));
}

// The layout of a box with a message of one to four lines; a longer text adds to its height.
constexpr int kMessageWidth = 375;
constexpr int kMessageHeight = 64;
// With the 145 points of the plain layout, the box grows to 625 at most.
constexpr int kMostExtraHeight = 480;
} // namespace

// Both pointers are made, read and reset under InstanceMutex.
std::unique_ptr<SMessageDialog> SMessageDialog::s_pInstance;
std::unique_ptr<SMessageDialog> SMessageDialog::s_pStandIn;

namespace
{
/** Guards the making of the box and of its stand-in, which any thread may ask for. */
std::recursive_mutex& InstanceMutex()
{
    // The mutex is recursive because Get makes the box while holding it, and that can lead to Get
    // again on the same thread.
    static std::recursive_mutex mutex;
    return mutex;
}

bool OnMainThread()
{
    // False as well when no message manager exists, and asking does not create one.
    return juce::MessageManager::existsAndIsCurrentThread();
}
} // namespace

// ---------------------------------------------------------------------------------------

SMessageDialogBase::SMessageDialogBase() : m_StringPak(SText::Get()->GetStringPak(__FILE__)) {}

SMessageDialogBase::SMessageDialogBase(std::unique_ptr<SStringPak> strings) : m_StringPak(std::move(strings)) {}

SMessageDialogBase::~SMessageDialogBase() = default;

SString SMessageDialogBase::MessageText(const char* key, const SString& a, const SString& b,
                                        const SString& appended) const
{
    // The appended part joins the format before the arguments are filled in, so its placeholders
    // take a and b too. Plain text must go through EscapeFormat first.
    SString text = m_StringPak->GetString(key);
    text += appended;
    SString message;
    message.Format(text, a, b);
    return message;
}

SString SMessageDialogBase::EscapeFormat(const SString& text)
{
    SString escaped = text;
    // "50% done" becomes "50%% done", so that Format takes the sign as text and not as the start
    // of a placeholder.
    escaped.ReplaceAll(SString(u"%"), SString(u"%%"));
    return escaped;
}

// Picks the message from the code alone. The result is true whether or not a box was shown, so it
// tells nothing about the user's answer.
bool SMessageDialogBase::ShowError(long code, const SString& text)
{
    if (!MayAskFromHere())
        return true;
    const long converted = ConvertErrorCode(code);
    if (converted == -128)
        return true; // the user cancelled: nothing to tell
    // Code -43 with the text "a.wav" gives "-43 a.wav", when the conversion leaves the code as it
    // is.
    SString detail(converted);
    detail += SString(u" ");
    detail += text;
    // The error tag's placeholder takes the detail: the tag stays part of the format.
    ShowMessageWithFormatSuffix(Utf8(GetErrorKey(converted)).c_str(), kErrTypeOk, detail, SString(),
                                m_StringPak->GetString("TEXT_ERROR_TAG"));
    return true;
}

bool SMessageDialogBase::ShowErrorAbout(const char* key, long code, const SString& text, const SString& about)
{
    if (!MayAskFromHere())
        return true;
    const long converted = ConvertErrorCode(code);
    if (converted == -128)
        return true;
    SString detail(converted);
    detail += SString(u" ");
    detail += text;
    // Arguments are filled in order: when the key's text has one placeholder, it takes about, and
    // the one in the tag behind it takes the detail.
    ShowMessageWithFormatSuffix(key, kErrTypeOk, about, detail, m_StringPak->GetString("TEXT_ERROR_TAG"));
    return true;
}

bool SMessageDialogBase::ShowError(const char* key, long code, const SString& text)
{
    if (!MayAskFromHere())
        return true;
    const long converted = ConvertErrorCode(code);
    if (converted == -128)
        return true;
    // The error's own message is fetched first and then becomes the first argument of the key's
    // text, with text as the second.
    const SString error = m_StringPak->GetString(Utf8(GetErrorKey(converted)).c_str(), SString(code));
    ShowMessage(key, kErrTypeOk, error, text, SString());
    return true;
}

bool SMessageDialogBase::ShowMessageDebug(const SString& key, EErrType type, const SString& a, const SString& b)
{
    if (!MayAskFromHere())
        return false;
    SString detail;
    // The values "5" and "7" give "r1=5, r2=7", which follows the key in the SM_DEBUG message.
    detail.Format(SString(u"r1=%s, r2=%s"), a, b);
    return ShowMessage("SM_DEBUG", type, key, detail, SString());
}

// The error functions pass converted codes here. Several codes may share a key, as -1429 and -34
// do; 300 to 302 give an empty one, and any code not listed, 0 included, gives ERR_GENERIC.
SString SMessageDialogBase::GetErrorKey(long code)
{
    switch (code)
    {
    case -2048: return SString(u"ERR_NO_MOVIE_DATA_FOUND");
    case -2008: return SString(u"ERR_INVALID_MEDIA");
    case -2004: return SString(u"ERR_OPENING_HANDLER");
    case -1429: return SString(u"ERR_DISK_FULL");
    case -223: return SString(u"ERR_INVALID_COMPRESSION_TYPE");
    case -208: return SString(u"ERR_SOUND_FILE_BAD");
    case -192: return SString(u"ERR_APP_RESOURCE_MISSING");
    case -108: return SString(u"ERR_MEMORY_FULL_ERR");
    case -49: return SString(u"ERR_FILE_OPENED_FOR_WRITE");
    case -48: return SString(u"ERR_FILE_EXISTS");
    case -47: return SString(u"ERR_FILE_BUSY");
    case -46: return SString(u"ERR_VOLUME_LOCKED");
    case -45: return SString(u"ERR_FILE_LOCKED");
    case -43: return SString(u"ERR_FILE_NOT_FOUND");
    case -39: return SString(u"ERR_END_OF_FILE_UNEXPECTED");
    case -36: return SString(u"ERR_IO_ERROR");
    case -35: return SString(u"ERR_VOLUME_NOT_FOUND");
    case -34: return SString(u"ERR_DISK_FULL");
    case -20: return SString(u"ERR_CANT_WRITE_TO_FILE");
    case 200: return SString(u"ERR_NOT_AN_AUDIO_FILE");
    case 201: return SString(u"ERR_QUICKTIME_NOT_INSTALLED");
    case 202: return SString(u"ERR_QUICKTIME_NEEDS_UPDATING");
    case 203: return SString(u"ERR_QUICKTIME_INSTALLED_INCORRECTLY");
    case 204: return SString(u"ERR_ACTIVEMOVIE_CANT_OPEN_FILE");
    case 205: return SString(u"ERR_ACTIVEMOVIE_CANT_SAVE");
    case 206: return SString(u"ERR_ACTIVEMOVIE_CANT_COMBINE_AUDIO");
    case 207: return SString(u"ERR_CANT_OPEN_ONLINE_HELP");
    case 209: return SString(u"ERR_SYSTEM_TOO_OLD");
    case 210: return SString(u"ERR_MISSING_PURCHASE_COMPS");
    case 211: return SString(u"ERR_EXPORT_FAILED");
    case 212: return SString(u"ERR_APPLE_PROTECTED_TYPE");
    case 213: return SString(u"ERR_CANT_OPEN_FILE");
    case 300:
    case 301:
    case 302: return SString();
    default: return SString(u"ERR_GENERIC");
    }
}

void SMessageDialogBase::ClearOncePerRunFlags()
{
    const unsigned long flags = StoredFlags();
    // 0x180 holds the bits of flags 8 and 9. The preference is written only when one of them is
    // set.
    if ((flags & 0x180UL) != 0)
        StoreFlags(flags & ~0x180UL);
}

bool SMessageDialogBase::IsDontShowSet(EErrorBitFlag flag)
{
    // A flag outside 1 to 32 has no bit and so never counts as set.
    return (StoredFlags() & FlagBit(flag)) != 0;
}

void SMessageDialogBase::SetDontShow(EErrorBitFlag flag, bool dontShow)
{
    const unsigned long flags = StoredFlags();
    // Only the flag's own bit changes; for a flag without a bit the same word is written back.
    StoreFlags(dontShow ? flags | FlagBit(flag) : flags & ~FlagBit(flag));
}

void SMessageDialogBase::SetShow(EErrorBitFlag flag)
{
    SetDontShow(flag, false);
}

// ---------------------------------------------------------------------------------------

SMessageDialog* SMessageDialog::Get()
{
    std::lock_guard<std::recursive_mutex> lock(InstanceMutex());
    // Once the real box exists, other threads get it too; MayAskFromHere then keeps them from
    // showing it.
    if (s_pInstance)
        return s_pInstance.get();
    if (!OnMainThread())
    {
        // The box is a component, which another thread may not make: that thread gets the
        // stand-in, which shows nothing.
        if (!s_pStandIn)
        {
            s_pStandIn = std::make_unique<SMessageDialog>(StandIn{});
            // Registered under the same key as the real box, since Destroy releases both.
            SToolkitShutdown::AtShutdown(&s_pInstance, &SMessageDialog::Destroy);
        }
        return s_pStandIn.get();
    }
    // Making the box may show a box (a missing picture of its own), which made one already.
    auto made = std::make_unique<SMessageDialog>();
    // A box made meanwhile by a nested call stays, because callers may already hold its pointer;
    // the newer one is dropped.
    if (!s_pInstance)
        s_pInstance = std::move(made);
    // The box and its pictures go with the toolkit at the latest, before its leak counters report.
    SToolkitShutdown::AtShutdown(&s_pInstance, &SMessageDialog::Destroy);
    return s_pInstance.get();
}

// Pointers from Get are no longer valid after this; a later Get makes a new object.
void SMessageDialog::Destroy()
{
    std::lock_guard<std::recursive_mutex> lock(InstanceMutex());
    s_pInstance.reset();
    s_pStandIn.reset();
}

void SMessageDialog::SetRunMode(const SRunModeInfo& mode)
{
    SModalBox::SetSilent(mode.m_bSilent);
}

void SMessageDialog::SetAnswerer(Answerer answerer)
{
    s_MessageDialogAnswerer = std::move(answerer);
}

// The texts set here last until Configure replaces them. The check box, its label and No are added
// hidden, as a plain message does not use them.
SMessageDialog::SMessageDialog()
{
    m_Icon.setImage(SModalBox::ProgramIcon());
    m_Icon.setBounds(20, 20, 64, 64);
    addAndMakeVisible(m_Icon);

    m_Message.setMinimumHorizontalScale(0.9f);
    m_Message.setText("Message goes here", juce::dontSendNotification);
    m_Message.setJustificationType(juce::Justification::topLeft);
    addAndMakeVisible(m_Message);

    SImage::SetupCheckboxImages(m_DontShow);
    m_DontShow.addListener(this);
    addChildComponent(m_DontShow);

    m_DontShowLabel.setFont(juce::Font(14.0f));
    m_DontShowLabel.setText(GetStringPak().GetJuceString("DONT_SHOW_AGAIN"), juce::dontSendNotification);
    addChildComponent(m_DontShowLabel);

    m_Ok.setButtonText(GetStringPak().GetJuceString("BUTTON_OK"));
    m_Ok.addListener(this);
    addAndMakeVisible(m_Ok);

    m_Cancel.setButtonText(GetStringPak().GetJuceString("BUTTON_CANCEL"));
    m_Cancel.addListener(this);
    addAndMakeVisible(m_Cancel);

    m_No.addListener(this);
    addChildComponent(m_No);

    Place(0);
}

// Sets up none of the controls. m_bStandIn keeps MayAskFromHere false on every thread, even when
// the main thread uses a pointer that another one obtained.
SMessageDialog::SMessageDialog(StandIn)
    : SMessageDialogBase(std::make_unique<SStringPak>(SString(), nullptr)), m_bStandIn(true)
{
}

SMessageDialog::~SMessageDialog() = default;

bool SMessageDialog::MayAskFromHere() const
{
    return !m_bStandIn && OnMainThread();
}

// Returns false so that callers can log and answer in one statement. The key is null for messages
// given as plain text, and then only the reason is logged.
bool SMessageDialog::NotShown(const char* key) const
{
    SString text(u"Message not shown (not the main thread): ");
    if (key != nullptr)
    {
        SString id;
        id.AssignCString(key);
        text += id;
    }
    SLog::Get()->Log(text, eLogInformation);
    return false;
}

// The message area grows by extra and everything below it moves down by the same amount. With 36,
// the message is 100 high, the buttons start at 136 and the box is 181 high.
void SMessageDialog::Place(int extra)
{
    m_Message.setBounds(105, 20, kMessageWidth, kMessageHeight + extra);
    m_DontShow.setBounds(20, 105 + extra, 16, 16);
    m_DontShowLabel.setBounds(36, 105 + extra, 200, 14);
    m_Ok.setBounds(380, 100 + extra, 100, 25);
    m_Cancel.setBounds(260, 100 + extra, 100, 25);
    m_No.setBounds(140, 100 + extra, 100, 25);
    setSize(500, 145 + extra);
}

// Sets every part that a request can change, so nothing of the previous question remains in the
// shared box. CR LF pairs are replaced before lone CRs; the other way round each pair would become
// two line breaks.
void SMessageDialog::Configure(const Request& request)
{
    // Texts of the string database break lines with a lone CR, as the Mac does.
    const juce::String message = request.message.replace("\r\n", "\n").replace("\r", "\n");
    m_Message.setText(message, juce::dontSendNotification);
    m_Ok.setButtonText(request.okText);
    m_Cancel.setButtonText(request.cancelText);
    m_Cancel.setVisible(request.cancelText.isNotEmpty());
    m_No.setButtonText(request.noText);
    m_No.setVisible(request.noText.isNotEmpty());
    m_Title = request.title.isNotEmpty() ? request.title : juce::String("Message");
    // The tick must start cleared, because Present reports the state it finds after the run.
    m_DontShow.setToggleState(false, juce::dontSendNotification);
    m_DontShow.setVisible(request.checkbox);
    m_DontShowLabel.setText(request.checkboxText, juce::dontSendNotification);
    m_DontShowLabel.setVisible(request.checkbox);
    // Return is OK (or Yes); Escape is Cancel, or OK where OK is the box's only button; a
    // question without Cancel is not answered by Escape.
    juce::Button* escape = request.cancelText.isNotEmpty() ? &m_Cancel : request.noText.isEmpty() ? &m_Ok : nullptr;
    m_Keys.SetButtons(&m_Ok, escape);

    // A text longer than the four lines of the message area makes the box taller, so that
    // no part of a message is cut off.
    const auto border = m_Message.getBorderSize();
    juce::GlyphArrangement lines;
    // Measured with the label's own font and its width less the border, so that the lines should
    // break as they do in the box.
    lines.addJustifiedText(m_Message.getFont(), message, 0.0f, 0.0f,
                           static_cast<float>(kMessageWidth - border.getLeftAndRight()), juce::Justification::topLeft);
    const int needed =
        static_cast<int>(std::ceil(lines.getBoundingBox(0, -1, true).getHeight())) + border.getTopAndBottom();
    // A text that needs 100 adds 36 to the height; one that needs 600 would add 536 and is held at
    // 480.
    Place(needed > kMessageHeight ? juce::jmin(kMostExtraHeight, needed - kMessageHeight) : 0);
}

// Gives 1 for OK or Yes, 2 for No and 0 for Cancel, as buttonClicked sets them; an answerer may
// return other values.
int SMessageDialog::Present(const Request& request, bool* ticked)
{
    // Set before anything else, so that the caller has a defined value on each way out.
    if (ticked != nullptr)
        *ticked = false;
    if (!SModalBox::CanShow())
    {
        // Without a display a test's answerer still answers, on the main thread, the box laid
        // out but in no window.
        if (s_MessageDialogAnswerer && !SModalBox::IsSilenced() && MayAskFromHere() && !m_bRunning)
        {
            Configure(request);
            // While the answerer runs, a further message must not lay out this box again; with the
            // mark set it goes to the log instead.
            m_bRunning = true;
            const int answer = s_MessageDialogAnswerer(*this);
            m_bRunning = false;
            if (ticked != nullptr)
                *ticked = m_DontShow.getToggleState();
            // There is no user to leave the box to here, so -1 counts as Cancel.
            return answer > 0 ? answer : 0;
        }
        // Nobody can answer: the message goes to the log instead, and the box answers Cancel.
        SLog::Get()->Log(SString(u"Message not shown: ") + SString(request.message), eLogInformation);
        return 0;
    }
    std::unique_ptr<SMessageDialog> nested;
    SMessageDialog* box = this;
    if (m_bRunning)
    {
        // A message raised while this box is open gets a box of its own, as configuring this one
        // would overwrite the question on the screen. It lives until Present returns.
        nested = std::make_unique<SMessageDialog>();
        box = nested.get();
    }
    box->Configure(request);
    std::function<int()> answer;
    if (s_MessageDialogAnswerer)
    {
        // The callback runs inside the modal loop and must not touch a box that is gone, hence the
        // safe pointer; -1 leaves the box open.
        juce::Component::SafePointer<SMessageDialog> safeBox(box);
        answer = [safeBox] { return safeBox != nullptr && s_MessageDialogAnswerer ? s_MessageDialogAnswerer(*safeBox) : -1; };
    }
    box->m_bRunning = true;
    const int result = SModalBox::Run(*box, box->m_Title, SModalBox::FrontWindow(), std::move(answer));
    box->m_bRunning = false;
    // Read from the box that ran, which may be the nested one, before that one is destroyed.
    if (ticked != nullptr)
        *ticked = box->m_DontShow.getToggleState();
    return result;
}

bool SMessageDialog::ShowMessage(const char* key, EErrType type, const SString& a, const SString& b, const SString& c)
{
    // The third text is shown as it is, so a percent sign in it must not be read as a placeholder.
    return ShowMessageWithFormatSuffix(key, type, a, b, EscapeFormat(c));
}

bool SMessageDialog::ShowMessageWithFormatSuffix(const char* key, EErrType type, const SString& a, const SString& b,
                                                 const SString& suffixFormat)
{
    if (!MayAskFromHere())
        return NotShown(key);
    Request request;
    request.message = MessageText(key, a, b, suffixFormat).GetJuceString();
    request.okText = GetStringPak().GetJuceString("BUTTON_OK");
    // Without a cancel text Configure hides the button and makes Escape answer OK.
    if (type == kErrTypeOkCancel)
        request.cancelText = GetStringPak().GetJuceString("BUTTON_CANCEL");
    return Present(request, nullptr) > 0;
}

bool SMessageDialog::ShowMessage(const juce::String& text, const juce::String& okText, const juce::String& cancelText)
{
    if (!MayAskFromHere())
        return NotShown(nullptr);
    Request request;
    // The text does not pass through Format, so percent signs need no escaping here.
    request.message = text;
    request.okText = okText;
    request.cancelText = cancelText;
    return Present(request, nullptr) > 0;
}

int SMessageDialog::Ask(const juce::String& title, const juce::String& text, const juce::String& yesText,
                       const juce::String& noText, const juce::String& cancelText)
{
    if (!MayAskFromHere())
    {
        NotShown(nullptr);
        return kAnswerCancel;
    }
    Request request;
    request.title = title;
    request.message = text;
    request.okText = yesText;
    request.noText = noText;
    request.cancelText = cancelText;
    const int answer = Present(request, nullptr);
    // No counts only when the box offered it, since an answerer can return its value anyway.
    // Everything else that is not Yes becomes Cancel.
    return answer == kAnswerYes || (answer == kAnswerNo && noText.isNotEmpty()) ? answer : kAnswerCancel;
}

bool SMessageDialog::ShowMessageOnce(const char* key, EErrorBitFlag flag, const SString& a, const SString& b)
{
    if (!MayAskFromHere())
        return NotShown(key);
    unsigned long flags = StoredFlags();
    if (flags >= 0x10000UL)
        flags = 0; // not a plausible flag word: as if no flag were set
    // Flag 3 has the bit 0x4. A flag outside 1 to 32 has 0, so its message is shown each time and
    // its tick is not stored.
    const unsigned long bit = FlagBit(flag);
    // A message the user has switched off answers false, just as Cancel does.
    if ((flags & bit) != 0)
        return false;
    Request request;
    request.message = MessageText(key, a, b, SString()).GetJuceString();
    request.okText = GetStringPak().GetJuceString("BUTTON_OK");
    request.checkboxText = GetStringPak().GetJuceString("DONT_SHOW_AGAIN");
    request.checkbox = true;
    bool ticked = false;
    const int result = Present(request, &ticked);
    // The tick is stored whichever button closed the box.
    if (ticked && bit != 0)
        StoreFlags(flags | bit);
    return result > 0;
}

bool SMessageDialog::ShowSimpleAlert(void*, unsigned, const SString& key, const SString& informative, bool withCancel)
{
    if (!MayAskFromHere())
        return NotShown(Utf8(key).c_str());
    Request request;
    // The key's text is used without formatting; informative follows after an empty line.
    request.message = m_StringPak->GetString(key).GetJuceString();
    if (!informative.IsEmpty())
        request.message << "\n\n" << informative.GetJuceString();
    request.okText = GetStringPak().GetJuceString("BUTTON_OK");
    if (withCancel)
        request.cancelText = GetStringPak().GetJuceString("BUTTON_CANCEL");
    return Present(request, nullptr) > 0;
}

void SMessageDialog::buttonClicked(juce::Button* button)
{
    juce::DialogWindow* window = SModalBox::WindowOf(*this);
    // A box laid out only for an answerer has no window, so a click in it ends nothing.
    if (window == nullptr)
        return;
    if (button == &m_Ok)
        window->exitModalState(1);
    else if (button == &m_Cancel)
        window->exitModalState(0);
    else if (button == &m_No)
        window->exitModalState(2);
    // The check box is read after the box closes.
}
