// When a web view's page process clears what pages left in the page engine: only at a blank page
// that follows a page. A clearing of nothing would hold the view's first page behind it.
#include "platform/WebPageDataRule.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

namespace
{
using Step = platform::WebPageDataRule::ELoadStep;
using Action = platform::WebPageDataRule::EAction;

// One call to OnLoadStep and what it must return. The address may be null, as for a view that has
// none yet.
struct WebPageDataRuleStep
{
    Step step;
    const char* address;
    // Checked at each step, so kNone is an expectation as well: a clearing asked for at the
    // commit, one step early, fails the case.
    Action expected;
};

// The steps run in order against one rule, so an expected action depends on the steps before it;
// the name serves only the failure message.
struct WebPageDataRuleCase
{
    const char* name;
    std::vector<WebPageDataRuleStep> steps;
};

// Stands for a page throughout the table; what counts there is that it differs from about:blank.
constexpr const char* kRuleTestPage = "http://127.0.0.1:4000/token/store/cart";

/** A whole load of one address: started, committed, finished. */
std::vector<WebPageDataRuleStep> WebPageDataRuleLoad(const char* started, const char* address, Action atFinish)
{
    // The start may still carry the address the view is leaving. Going from the blank page to a
    // page is written as started "about:blank", committed and finished at the page. Nothing is
    // expected before the finish.
    return {{Step::kStarted, started, Action::kNone},
            {Step::kCommitted, address, Action::kNone},
            {Step::kFinished, address, atFinish}};
}

// Puts whole loads end to end, so that what the rule remembers carries over from one to the next.
// Three loads give nine steps, numbered 0 to 8 in a failure message.
std::vector<WebPageDataRuleStep> WebPageDataRuleJoin(std::initializer_list<std::vector<WebPageDataRuleStep>> loads)
{
    std::vector<WebPageDataRuleStep> all;
    for (const auto& load : loads)
        all.insert(all.end(), load.begin(), load.end());
    return all;
}

TEST(WebPageDataRuleTest, OnlyABlankPageAfterAPageIsCleared)
{
    // The expected actions fit one question: has a page been started or committed since the last
    // clearing? If so, finishing at the blank page gives kClear, otherwise kTellCleared; finishing
    // at a page gives kNone. With one page and then two blank loads, the first blank finish clears
    // and the second has only kTellCleared to say. A redirect does not count as a page.
    const std::vector<WebPageDataRuleCase> cases = {
        // A new view's first load starts before the view has any address.
        {"a new view's first blank page, no address yet", WebPageDataRuleLoad(nullptr, "about:blank", Action::kTellCleared)},
        {"a new view's first blank page, an empty address", WebPageDataRuleLoad("", "about:blank", Action::kTellCleared)},
        {"a new view's first page, then the blank page",
         WebPageDataRuleJoin({WebPageDataRuleLoad(nullptr, "about:blank", Action::kTellCleared),
                              WebPageDataRuleLoad("about:blank", kRuleTestPage, Action::kNone),
                              WebPageDataRuleLoad(kRuleTestPage, "about:blank", Action::kClear)})},
        {"a page started from the blank page's address still counts once committed",
         WebPageDataRuleJoin({WebPageDataRuleLoad("about:blank", kRuleTestPage, Action::kNone),
                              WebPageDataRuleLoad(kRuleTestPage, "about:blank", Action::kClear)})},
        {"a second blank page has nothing left to clear",
         WebPageDataRuleJoin({WebPageDataRuleLoad(kRuleTestPage, kRuleTestPage, Action::kNone),
                              WebPageDataRuleLoad("about:blank", "about:blank", Action::kClear),
                              WebPageDataRuleLoad("about:blank", "about:blank", Action::kTellCleared)})},
        {"a page that only started, then the blank page",
         {{Step::kStarted, kRuleTestPage, Action::kNone}, {Step::kFinished, kRuleTestPage, Action::kNone},
          {Step::kStarted, "about:blank", Action::kNone}, {Step::kFinished, "about:blank", Action::kClear}}},
        {"a redirect alone shows no page",
         {{Step::kRedirected, kRuleTestPage, Action::kNone}, {Step::kFinished, "about:blank", Action::kTellCleared}}},
        {"each use of a kept view is cleared after it",
         WebPageDataRuleJoin({WebPageDataRuleLoad(nullptr, "about:blank", Action::kTellCleared),
                              WebPageDataRuleLoad("about:blank", kRuleTestPage, Action::kNone),
                              WebPageDataRuleLoad(kRuleTestPage, "about:blank", Action::kClear),
                              WebPageDataRuleLoad("about:blank", kRuleTestPage, Action::kNone),
                              WebPageDataRuleLoad(kRuleTestPage, "about:blank", Action::kClear)})},
    };
    for (const WebPageDataRuleCase& c : cases)
    {
        // A new rule for each case, because it remembers earlier steps and would otherwise carry
        // one case's pages into the next.
        platform::WebPageDataRule rule;
        for (size_t i = 0; i < c.steps.size(); ++i)
        {
            const WebPageDataRuleStep& s = c.steps[i];
            // EXPECT goes on after a mismatch, so one run shows each wrong step of a case. A null
            // address is printed as a word, since streaming a null character pointer is undefined.
            EXPECT_EQ(s.expected, rule.OnLoadStep(s.step, s.address))
                << c.name << ", step " << i << " (" << static_cast<int>(s.step) << " " << (s.address ? s.address : "null")
                << ")";
        }
    }
}
} // namespace
