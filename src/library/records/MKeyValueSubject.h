#pragma once
// Values under names whose changes are announced to listeners, for the views that bind to them.

#include <initializer_list>

#include "JuceHeader.h"

/**
    An object whose values are read by name (a key) and whose setters announce each real
    change: every listener hears that the key's value will change, the change is made, then
    every listener hears that it changed. Nothing announces itself: each setter says which keys
    it changes. Main thread.
*/
class MKeyValueSubject
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void ValueWillChange(MKeyValueSubject&, const char* /*key*/) {}
        virtual void ValueDidChange(MKeyValueSubject& subject, const char* key) = 0;
    };

    MKeyValueSubject() = default;
    virtual ~MKeyValueSubject() = default;
    MKeyValueSubject(const MKeyValueSubject&) = delete;
    MKeyValueSubject& operator=(const MKeyValueSubject&) = delete;

    void AddListener(Listener* listener) { m_Listeners.add(listener); }
    void RemoveListener(Listener* listener) { m_Listeners.remove(listener); }

protected:
    void WillChange(const char* key)
    {
        m_Listeners.call([this, key](Listener& l) { l.ValueWillChange(*this, key); });
    }
    void DidChange(const char* key)
    {
        m_Listeners.call([this, key](Listener& l) { l.ValueDidChange(*this, key); });
    }
    /** The will-change of the keys in their order, the change, then their did-change in reverse order. */
    template <typename Change>
    void Announce(std::initializer_list<const char*> keys, Change&& change)
    {
        for (const char* key : keys)
            WillChange(key);
        change();
        for (auto key = std::rbegin(keys); key != std::rend(keys); ++key)
            DidChange(*key);
    }

private:
    juce::ListenerList<Listener> m_Listeners;
};
