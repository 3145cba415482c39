#pragma once
// What a page leaves in the page engine after it has gone: cookies its scripts set, its local and
// session storage, the caches. A web view kept between uses must show each use a page that
// starts from nothing, as a new view's first page does; so the page process clears all of it
// whenever a view of it has loaded the blank page, and tells the view when that is done.

namespace platform
{

/** The address in the page event that says a blank page's clearing is done (it is never loaded). */
inline constexpr const char* kWebPageClearedAddress = "tw-page-process:cleared";

/**
    Arranges that each time a web view of this page process has loaded "about:blank", the page
    engine's stored data (cookies, storages, caches) is cleared, and then the page event
    pageFinishedLoading with kWebPageClearedAddress is written to the view's event pipe. Called
    before the toolkit's page main loop starts, with that pipe; takes effect on its first turn.
*/
void ClearPageDataAtBlank(int events);

} // namespace platform
