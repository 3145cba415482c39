#pragma once
// The dialogs of a test answered through the one answerer every dialog takes
// (SCrossPlatformDlg::SetAnswerer): each kind of content by its own function, any other content
// by the fallback, or left to what it clicked (-1). The answerer goes with this object.

#include <functional>
#include <map>
#include <memory>
#include <typeindex>
#include <typeinfo>
#include <utility>

#include "JuceHeader.h"
#include "ui/dialogs/SCrossPlatformDlg.h"

class DialogAnswers
{
public:
    using Answer = std::function<int(juce::Component&)>;

    DialogAnswers() : m_pAnswers(std::make_shared<Answers>())
    {
        // The answerer holds the table itself: an answer still due after this object went finds it.
        SCrossPlatformDlg::SetAnswerer([answers = m_pAnswers](juce::Component& content) {
            const auto found = answers->byKind.find(std::type_index(typeid(content)));
            if (found != answers->byKind.end())
                return found->second(content);
            return answers->otherwise ? answers->otherwise(content) : -1;
        });
    }
    ~DialogAnswers() { SCrossPlatformDlg::SetAnswerer(nullptr); }
    DialogAnswers(const DialogAnswers&) = delete;
    DialogAnswers& operator=(const DialogAnswers&) = delete;

    /** Answers every content of exactly this class; an empty function forgets the class. */
    template <typename Content>
    void On(std::function<int(Content&)> answer)
    {
        const std::type_index kind(typeid(Content));
        if (!answer)
        {
            m_pAnswers->byKind.erase(kind);
            return;
        }
        m_pAnswers->byKind[kind] = [answer = std::move(answer)](juce::Component& content) {
            return answer(static_cast<Content&>(content));
        };
    }

    /** Answers the content of every class without an answer of its own. */
    void Otherwise(Answer answer) { m_pAnswers->otherwise = std::move(answer); }

private:
    struct Answers
    {
        std::map<std::type_index, Answer> byKind;
        Answer otherwise;
    };
    std::shared_ptr<Answers> m_pAnswers;
};
