#include "platform/web/WebPageDataRule.h"

#include <cstring>

namespace platform
{

WebPageDataRule::EAction WebPageDataRule::OnLoadStep(ELoadStep step, const char* address)
{
    const bool blank = address != nullptr && std::strcmp(address, "about:blank") == 0;
    // A view's first load starts before it has an address: that is its blank page, no page.
    const bool noAddress = address == nullptr || *address == '\0';
    if ((step == ELoadStep::kStarted || step == ELoadStep::kCommitted) && !blank && !noAddress)
        m_bPageShown = true;
    if (step != ELoadStep::kFinished || !blank)
        return EAction::kNone;
    if (!m_bPageShown)
        return EAction::kTellCleared;
    m_bPageShown = false;
    return EAction::kClear;
}

} // namespace platform
