#include "mainwindow/search/SSearchPanelText.h"

#include <memory>

#include "foundation/text/SText.h"

juce::String SSearchPanelText::Get(const char* id, const char* fallback)
{
    // The panel's texts are one module's in the database, whichever part shows them.
    const SText* texts = SText::Get();
    const std::unique_ptr<SStringPak> pack = texts != nullptr ? texts->GetStringPak("SStoreComponent.cpp") : nullptr;
    const juce::String text = pack != nullptr ? pack->GetJuceString(id) : juce::String();
    return text.isEmpty() || text == id ? juce::String(fallback) : text;
}
