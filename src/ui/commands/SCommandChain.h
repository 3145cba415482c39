#pragma once

#include <vector>

#include "JuceHeader.h"

/**
    The order in which the application's command targets are asked for a command, as the
    command manager walks it from its first target (a target that does not list the command
    passes it to its next): the target that leads, while it stays, then the chain's own targets
    in their order, the last of which ends the walk. Each target of the chain answers its
    getNextCommandTarget by asking NextAfter, so the order is written here only; and the chain
    is the one place that sets the manager's first target, each time its head changes.
    Main thread.
*/
class SCommandChain final
{
public:
    /** Over the manager whose first target it sets (not owned; it outlives the chain). */
    explicit SCommandChain(juce::ApplicationCommandManager& manager) : m_Manager(manager) {}
    /** The manager's first target is let go. */
    ~SCommandChain();
    SCommandChain(const SCommandChain&) = delete;
    SCommandChain& operator=(const SCommandChain&) = delete;

    juce::ApplicationCommandManager& GetManager() const { return m_Manager; }

    /** The targets asked after the lead, in their order; the last ends the chain. A lead stays. */
    void SetTargets(std::vector<juce::ApplicationCommandTarget*> targets);
    /** The target is asked first, before the chain's own targets, until another leads or it goes. */
    void Lead(juce::ApplicationCommandTarget* target);
    /** The target goes: as the lead, the head goes back to the chain's targets; one of those leaves their order. */
    void Remove(const juce::ApplicationCommandTarget* target);
    /** No lead and no targets: the manager is left without a first target. */
    void Clear();

    /** The target asked first: the lead, else the first of the targets; null when the chain is empty. */
    juce::ApplicationCommandTarget* GetHead() const;
    /** The target that leads, or null. */
    juce::ApplicationCommandTarget* GetLead() const { return m_pLead; }
    /** The first of the chain's own targets, asked after any lead; null without targets. */
    juce::ApplicationCommandTarget* GetFirstTarget() const;
    /**
        The target asked after the given one: after one of the chain's targets, the next of them
        (null after the last); after any other (the lead, or a target that led before or never
        did) the first of the chain's targets.
    */
    juce::ApplicationCommandTarget* NextAfter(const juce::ApplicationCommandTarget* target) const;

private:
    /** The one place the manager's first target is set: to the head, whenever it may have changed. */
    void HeadChanged();

    juce::ApplicationCommandManager& m_Manager;
    std::vector<juce::ApplicationCommandTarget*> m_Targets;
    juce::ApplicationCommandTarget* m_pLead = nullptr;
};
