// Shared by the tests of the broadcaster and of its listeners: a fixture that gives every test
// a fresh broadcaster, and a listener that records what it receives.
#pragma once

#include <gtest/gtest.h>

#include "foundation/messaging/SBroadcast.h"
#include "foundation/messaging/SChanges.h"
#include "foundation/messaging/SMessageListener.h"

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <sstream>
#include <string>
#include <vector>

/** Every test starts and ends with no broadcaster, an empty queue and changes not suspended. */
class BroadcastFixture : public ::testing::Test
{
protected:
    void SetUp() override { Reset(); }
    void TearDown() override { Reset(); }

    static SBroadcast& Broadcaster() { return *SBroadcast::Get(); }

    /** A message parameter that carries a number. */
    static void* Param(std::uintptr_t value) { return reinterpret_cast<void*>(value); }

    /** The numbers of the queued messages, head first. */
    static std::vector<int> QueuedNumbers()
    {
        std::vector<int> numbers;
        for (const SBroadcastMessage& m : Broadcaster().GetQueuedMessages())
            numbers.push_back(m.m_Message);
        return numbers;
    }

private:
    static void Reset()
    {
        SBroadcast::Destroy();
        SChanges::m_ulSuspendChanges = 0;
    }
};

/**
 * A listener that records every message that reaches it and answers with its reaction (true
 * when none is set). It sits behind the default dispatch, so it sees messages before their
 * handlers would.
 */
class RecordingListener : public SMessageListener
{
public:
    bool OnMessage(eBroadcastMessage msg, SMessageId* id, void* p1, void* p2) override
    {
        const SBroadcastMessage m{msg, id, p1, p2};
        m_Seen.push_back(m);
        return m_Reaction ? m_Reaction(m) : true;
    }

    std::vector<int> Numbers() const
    {
        std::vector<int> numbers;
        for (const SBroadcastMessage& m : m_Seen)
            numbers.push_back(m.m_Message);
        return numbers;
    }

    std::vector<SBroadcastMessage> m_Seen;
    std::function<bool(const SBroadcastMessage&)> m_Reaction;
};

/** A pointer as a number, for comparing the arguments handlers were called with. */
inline std::uintptr_t Num(const void* p) { return reinterpret_cast<std::uintptr_t>(p); }

/** The last handler call of a listener under test, as "Name(a,b)" with every argument a number. */
class HandlerCallNote
{
public:
    std::string m_Last;

protected:
    void Note(const char* name, std::initializer_list<std::uintptr_t> args)
    {
        std::ostringstream text;
        text << name << '(';
        const char* separator = "";
        for (std::uintptr_t a : args)
        {
            text << separator << a;
            separator = ",";
        }
        text << ')';
        m_Last = text.str();
    }
};
