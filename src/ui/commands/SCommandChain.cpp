/*
 * Keeps an optional lead beside an ordered list of targets, holding plain pointers to both. A
 * change to either ends in HeadChanged, which hands GetHead's answer to the manager; from there
 * NextAfter steps through the list alone.
 */
#include "ui/commands/SCommandChain.h"

#include <algorithm>
#include <iterator>
#include <utility>

SCommandChain::~SCommandChain()
{
    Clear();
}

void SCommandChain::SetTargets(std::vector<juce::ApplicationCommandTarget*> targets)
{
    // A null left in the middle would come back from NextAfter as the end of the walk, and the
    // targets behind it would not be asked.
    targets.erase(std::remove(targets.begin(), targets.end(), nullptr), targets.end());
    m_Targets = std::move(targets);
    HeadChanged();
}

void SCommandChain::Lead(juce::ApplicationCommandTarget* target)
{
    m_pLead = target;
    HeadChanged();
}

void SCommandChain::Remove(const juce::ApplicationCommandTarget* target)
{
    if (target == nullptr)
        return;
    const auto kept = std::remove(m_Targets.begin(), m_Targets.end(), target);
    // Read before the erase, which invalidates kept.
    const bool wasTarget = kept != m_Targets.end();
    m_Targets.erase(kept, m_Targets.end());
    const bool wasLead = m_pLead == target;
    if (wasLead)
        m_pLead = nullptr;
    // A target the chain does not hold leaves the manager untouched.
    if (wasLead || wasTarget)
        HeadChanged();
}

void SCommandChain::Clear()
{
    m_pLead = nullptr;
    m_Targets.clear();
    HeadChanged();
}

juce::ApplicationCommandTarget* SCommandChain::GetHead() const
{
    return m_pLead != nullptr ? m_pLead : GetFirstTarget();
}

juce::ApplicationCommandTarget* SCommandChain::GetFirstTarget() const
{
    return m_Targets.empty() ? nullptr : m_Targets.front();
}

juce::ApplicationCommandTarget* SCommandChain::NextAfter(const juce::ApplicationCommandTarget* target) const
{
    const auto it = std::find(m_Targets.begin(), m_Targets.end(), target);
    if (it == m_Targets.end())
        return GetFirstTarget();
    const auto next = std::next(it);
    return next != m_Targets.end() ? *next : nullptr;
}

void SCommandChain::HeadChanged()
{
    m_Manager.setFirstCommandTarget(GetHead());
}
