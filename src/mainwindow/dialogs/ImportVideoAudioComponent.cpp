/*
 * Asks whether a video's audio goes into a new track and packs the answer into result bits. Run
 * launches the component in a dialog window that owns it and waits in a modal loop; a click on Yes
 * or No works out the bits and ends that loop with them. The bits come back as the modal result,
 * because the component may already be gone when the loop returns.
 */
#include "mainwindow/dialogs/ImportVideoAudioComponent.h"

#include "ui/dialogs/SCrossPlatformDlg.h"
#include "ui/dialogs/SModalBox.h"
#include "ui/dialogs/SWindowStacking.h"
#include "ui/look/SImage.h"

ImportVideoAudioComponent::ImportVideoAudioComponent()
{
    m_Question.setName("new label");
    m_Question.setText(TRANS("Import video's audio into a new track?\n(otherwise video will be muted)"),
                       juce::dontSendNotification);
    m_Question.setFont(juce::Font(15.0f, juce::Font::plain));
    m_Question.setJustificationType(juce::Justification::centred);
    m_Question.setEditable(false, false, false);
    m_Question.setColour(juce::TextEditor::textColourId, juce::Colours::black);
    m_Question.setColour(juce::TextEditor::backgroundColourId, juce::Colours::transparentBlack);
    addAndMakeVisible(m_Question);

    m_Yes.setName("yesButton");
    m_Yes.setButtonText(TRANS("Yes"));
    m_Yes.setBounds(72, 135, 120, 24);
    m_Yes.addListener(this);
    addAndMakeVisible(m_Yes);
    m_No.setName("noButton");
    m_No.setButtonText(TRANS("No"));
    m_No.setBounds(208, 135, 120, 24);
    m_No.addListener(this);
    addAndMakeVisible(m_No);
    m_Keys.SetButtons(&m_Yes, nullptr);

    SImage::SetupCheckboxImages(m_Always);
    m_Always.setBounds(88, 80, 16, 16);
    addAndMakeVisible(m_Always);
    m_AlwaysLabel.setText("Always import video's audio\n(change in Preferences)", juce::dontSendNotification);
    m_AlwaysLabel.setFont(juce::Font(12.0f));
    m_AlwaysLabel.setBounds(104, 80, 300, 24);
    addAndMakeVisible(m_AlwaysLabel);

    // Comes last: the size change calls resized, which centres the question over the full width,
    // while the other children keep the fixed bounds given above.
    setSize(380, 170);
}

ImportVideoAudioComponent::~ImportVideoAudioComponent() = default;

void ImportVideoAudioComponent::resized()
{
    m_Question.setBounds(0, 16, getWidth(), 56);
}

void ImportVideoAudioComponent::buttonClicked(juce::Button* button)
{
    // The box has no listener here; its tick is read when Yes or No is clicked, so leaving by
    // Escape drops it. With the box ticked, Yes gives 1 | 2 = 3 and No gives 2.
    if (button != &m_Yes && button != &m_No)
        return;
    if (button == &m_Yes)
        m_iResult |= kImportNow;
    else
        m_iResult &= ~kImportNow;
    if (m_Always.getToggleState())
        m_iResult |= kImportAlways;
    else
        m_iResult &= ~kImportAlways;
    if (juce::DialogWindow* window = findParentComponentOfClass<juce::DialogWindow>())
        window->exitModalState(m_iResult);
}

int ImportVideoAudioComponent::Run()
{
    if (!SModalBox::CanShow())
        return 0;
    auto content = std::make_unique<ImportVideoAudioComponent>();
    content->setSize(content->getWidth(), content->getHeight() + 23);
    // Taken before release hands the component to the launch options; it turns null once the
    // window has deleted its content.
    juce::Component::SafePointer<ImportVideoAudioComponent> self(content.get());
    juce::DialogWindow::LaunchOptions options;
    options.content.setOwned(content.release());
    options.dialogTitle = "Import Video's Audio";
    options.dialogBackgroundColour = juce::Colour(40, 40, 40);
    options.escapeKeyTriggersCloseButton = true;
    options.useNativeTitleBar = false;
    options.resizable = false;
    // Scheduled before the modal loop starts, since nothing after that runs until the dialog ends.
    // A negative answer leaves the dialog open, and the pointer check covers a dialog closed
    // within the 150 ms.
    if (std::function<int()> answer = SCrossPlatformDlg::AnswerFor(*self.getComponent()))
        juce::Timer::callAfterDelay(150, [self, answer] {
            const int result = answer();
            if (result >= 0 && self != nullptr)
                if (juce::DialogWindow* window = self->findParentComponentOfClass<juce::DialogWindow>())
                    window->exitModalState(result);
        });
    // As the options' own runModal, as the transient of the window it belongs to; a quit ends
    // it as its close button does.
    return SModalBox::RunModalLoop(*SWindowStacking::LaunchAsync(options));
}
