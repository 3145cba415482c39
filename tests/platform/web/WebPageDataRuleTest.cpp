// When a web view's page process clears what pages left in the page engine: only at a blank page
// that follows a page. A clearing of nothing would hold the view's first page behind it.
#include "platform/web/WebPageDataRule.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

namespace
{
using platform::WebPageDataRule;

// One call to OnLoadStep and the action it must return. A case replays its steps in order on one
// rule, so what is expected of a step depends on the steps before it.
struct WebPageDataRuleStep
{
    WebPageDataRule::ELoadStep step;
    // May be null, which the failure message prints as the word "null".
    const char* address;
    WebPageDataRule::EAction expected;
};

constexpr const char* kWebPageDataRulePage = "http://127.0.0.1:4000/token/store/cart";

/** Whole loads, each started at one address and committed and finished at another, with what
    its finish calls for. */
struct WebPageDataRuleLoad
{
    // Differs from the address below when the view still reports the previous page as a load
    // starts.
    const char* started;
    const char* address;
    // Expected of the finish alone; the start and the commit must both give kNone.
    WebPageDataRule::EAction atFinish;
};

// Turns each load into three steps: {blank, page, kNone} becomes started at blank, committed at
// page, finished at page. A failing step i of such a case therefore belongs to load i / 3, so step
// 4 is the second load's commit.
std::vector<WebPageDataRuleStep> WebPageDataRuleLoads(std::initializer_list<WebPageDataRuleLoad> loads)
{
    using Step = WebPageDataRule::ELoadStep;
    using Action = WebPageDataRule::EAction;
    std::vector<WebPageDataRuleStep> steps;
    for (const WebPageDataRuleLoad& load : loads)
        steps.insert(steps.end(), {{Step::kStarted, load.started, Action::kNone},
                                   {Step::kCommitted, load.address, Action::kNone},
                                   {Step::kFinished, load.address, load.atFinish}});
    return steps;
}

TEST(WebPageDataRuleTest, OnlyABlankPageAfterAPageIsCleared)
{
    using Step = WebPageDataRule::ELoadStep;
    using Action = WebPageDataRule::EAction;
    const char* const blank = "about:blank";
    const char* const page = kWebPageDataRulePage;
    struct Case
    {
        const char* name;
        std::vector<WebPageDataRuleStep> steps;
    };
    // Two cases spell out their steps because the helper would add ones they must lack. The page
    // that only started has no commit, yet the next blank finish must give kClear. The redirect
    // has neither start nor commit, and its blank finish must give kTellCleared.
    const std::vector<Case> cases = {
        // A new view's first load starts before the view has any address.
        {"a new view's first blank page, no address yet", WebPageDataRuleLoads({{nullptr, blank, Action::kTellCleared}})},
        {"a new view's first blank page, an empty address", WebPageDataRuleLoads({{"", blank, Action::kTellCleared}})},
        {"a new view's first page, then the blank page",
         WebPageDataRuleLoads({{nullptr, blank, Action::kTellCleared}, {blank, page, Action::kNone}, {page, blank, Action::kClear}})},
        {"a page started while the view still had the blank page's address",
         WebPageDataRuleLoads({{blank, page, Action::kNone}, {page, blank, Action::kClear}})},
        {"a second blank page has nothing left to clear",
         WebPageDataRuleLoads({{page, page, Action::kNone}, {blank, blank, Action::kClear}, {blank, blank, Action::kTellCleared}})},
        {"a page that only started, then the blank page",
         {{Step::kStarted, page, Action::kNone},
          {Step::kFinished, page, Action::kNone},
          {Step::kStarted, blank, Action::kNone},
          {Step::kFinished, blank, Action::kClear}}},
        {"a redirect alone shows no page",
         {{Step::kRedirected, page, Action::kNone}, {Step::kFinished, blank, Action::kTellCleared}}},
        {"each use of a kept view is cleared after it",
         WebPageDataRuleLoads({{nullptr, blank, Action::kTellCleared},
                               {blank, page, Action::kNone},
                               {page, blank, Action::kClear},
                               {blank, page, Action::kNone},
                               {page, blank, Action::kClear}})},
    };
    for (const Case& c : cases)
    {
        // A new rule for each case, because it remembers earlier steps: in the kept view's case
        // the same blank finish gives kTellCleared first and kClear the next two times.
        WebPageDataRule rule;
        for (size_t i = 0; i < c.steps.size(); ++i)
        {
            const WebPageDataRuleStep& s = c.steps[i];
            // A mismatch does not stop the case, so later failures may only follow from the first
            // one. The null check matters because streaming a null char pointer is undefined.
            EXPECT_EQ(s.expected, rule.OnLoadStep(s.step, s.address))
                << c.name << ", step " << i << " (" << static_cast<int>(s.step) << " " << (s.address ? s.address : "null") << ")";
        }
    }
}
} // namespace
