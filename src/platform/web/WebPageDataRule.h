#pragma once

namespace platform
{

/**
    When a web view's page process clears what pages left in the page engine: at the blank page
    that follows a page. The view's first blank page, and a blank page after another, have
    nothing to clear; they are told cleared at once, so the view's first page never waits behind
    a clearing of nothing in the engine's network process.
*/
class WebPageDataRule
{
public:
    /** A load's steps, numbered as the page engine numbers them. */
    enum class ELoadStep
    {
        kStarted = 0,
        kRedirected = 1,
        kCommitted = 2,
        kFinished = 3
    };

    enum class EAction
    {
        kNone,        ///< nothing to do
        kTellCleared, ///< the blank page loaded and nothing is to be cleared: tell the view at once
        kClear        ///< the blank page loaded after a page: clear, then tell the view
    };

    /** One step of a load of the view, with the view's address at that step (null or empty
        before the view has had one). */
    EAction OnLoadStep(ELoadStep step, const char* address);

private:
    /** A page other than the blank one has been shown since the last clearing. */
    bool m_bPageShown = false;
};

} // namespace platform
