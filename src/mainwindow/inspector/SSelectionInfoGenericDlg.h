#pragma once

#include <memory>
#include <vector>

#include "JuceHeader.h"

class SElementBase;
class SParamBase;
class SQVRProjectController;
class SInspectorTimelineComponent;

/**
    The selection inspector's page for everything without a page of its own: how many blocks,
    markers or moods are selected and their names (as many lines as the body holds, then
    ". . . ."), or one element's name; one marker's name is edited here. Main thread.
*/
class SSelectionInfoGenericDlg : public juce::Component, public juce::Label::Listener
{
public:
    explicit SSelectionInfoGenericDlg(SInspectorTimelineComponent& owner);

    /** Several elements, or several markers. */
    void Populate(const std::vector<std::shared_ptr<SElementBase>>& items, SQVRProjectController* controller);
    /** Several mix points. */
    void Populate(const std::vector<std::shared_ptr<const SParamBase>>& points, SQVRProjectController* controller);
    /** One element or one marker (held weakly: an edit may replace it before the next populate). */
    void Populate(const std::shared_ptr<SElementBase>& element, SQVRProjectController* controller);
    /** Editable: on a single click, in the link colour; else read-only. */
    void SetBodyText(const juce::String& text, bool editable);
    void ResetData();

    juce::Label& GetTitle() { return m_Title; }
    juce::Label& GetBody() { return m_Body; }

    void resized() override;
    void labelTextChanged(juce::Label* label) override;

private:
    int BodyLines() const;

    SInspectorTimelineComponent& m_Owner;
    SQVRProjectController* m_pController = nullptr;
    std::weak_ptr<SElementBase> m_pElement;
    juce::Label m_Title{{}, "No Selection"};
    juce::Label m_Body;
};
