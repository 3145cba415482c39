#pragma once

#include <string>

class MWebViewController;

/** What the developer's windows read from a page. */
class MTestHelperFuncs
{
public:
    /**
        The "content" attribute of the page's first "meta" element, in document order, whose
        "name" attribute equals metaName without regard to case; empty when there is none (or
        the view has no page HTML).
    */
    static std::string GetMetaContent(const MWebViewController& webView, const std::string& metaName);
    /** The same over a page's HTML. */
    static std::string GetMetaContent(const std::string& html, const std::string& metaName);
};
