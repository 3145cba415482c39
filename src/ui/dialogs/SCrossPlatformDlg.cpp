/*
 * Gives dialog contents their common controls and runs them modally until they end with a result.
 * EndWith stores that result in the content and ends the modal state of the window around it.
 * Where no box can open, RunModal hands the content to the answerer that SetAnswerer stored for
 * every dialog, and works out the result from its answer.
 */
#include "ui/dialogs/SCrossPlatformDlg.h"

#include <algorithm>

#include "ui/look/SImage.h"
#include "ui/dialogs/SModalBox.h"

namespace
{
SCrossPlatformDlg::Answerer s_Answerer;
} // namespace

void SQueryDlgBase::EndWith(int result)
{
    // Stored before the window is looked up, so the result is kept also when an answerer clicks in
    // a content that has no window.
    m_nEndResult = result;
    if (auto* window = SModalBox::WindowOf(*this))
        window->exitModalState(result);
}

juce::String SQueryDlgBase::FillIn(const SString& text, const SString& value)
{
    SString filled;
    filled.Format(text, value);
    return filled.GetJuceString();
}

// The Add helpers take no ownership: the control passed in still belongs to the caller.
void SQueryDlgBase::AddIcon(juce::ImageComponent& icon, juce::Rectangle<int> bounds)
{
    icon.setImage(SModalBox::ProgramIcon());
    icon.setBounds(bounds);
    addAndMakeVisible(icon);
}

void SQueryDlgBase::AddLabel(juce::Label& label, juce::Rectangle<int> bounds, const juce::String& text,
                             juce::Justification justification, float minimumHorizontalScale)
{
    label.setBounds(bounds);
    label.setText(text, juce::dontSendNotification);
    label.setJustificationType(justification);
    label.setMinimumHorizontalScale(minimumHorizontalScale);
    addAndMakeVisible(label);
}

void SQueryDlgBase::AddButton(juce::TextButton& button, juce::Rectangle<int> bounds, const juce::String& text)
{
    button.setBounds(bounds);
    button.setButtonText(text);
    button.addListener(this);
    addAndMakeVisible(button);
}

void SQueryDlgBase::AddCheckbox(juce::DrawableButton& checkbox, juce::Rectangle<int> bounds)
{
    SImage::SetupCheckboxImages(checkbox);
    checkbox.setBounds(bounds);
    checkbox.addListener(this);
    addAndMakeVisible(checkbox);
}

void SCrossPlatformDlg::SetAnswerer(Answerer answerer)
{
    s_Answerer = std::move(answerer);
}

std::function<int()> SCrossPlatformDlg::AnswerFor(juce::Component& content)
{
    if (!s_Answerer)
        return {};
    juce::Component::SafePointer<juce::Component> safeContent(&content);
    return [safeContent, answerer = s_Answerer] { return safeContent != nullptr ? answerer(*safeContent) : -1; };
}

SCrossPlatformDlg::SCrossPlatformDlg(juce::Component* parent) : m_pParentWindow(parent)
{
}

SCrossPlatformDlg::~SCrossPlatformDlg() = default;

int SCrossPlatformDlg::RunModal(SQueryDlgBase& content, const juce::String& title, juce::Component* centreAround)
{
    // Without this, a content run a second time could give its earlier result in the fallback
    // below.
    content.ClearEndResult();
    if (!SModalBox::CanShow())
    {
        if (!s_Answerer)
            return 0;
        const int answer = s_Answerer(content);
        // With -1 from the answerer, the content's own result counts: 2 after EndWith(2), or 0
        // when nothing ended it, since max(-1, 0) is 0.
        return answer >= 0 ? answer : std::max(content.GetEndResult(), 0);
    }
    return SModalBox::Run(content, title, centreAround, AnswerFor(content));
}
