#pragma once

#include <string>

class SFileSpec;

/**
    Applies an XSLT 1.0 style sheet file to an XML file and writes the result to a third file,
    as the style sheet's output method gives it (XML, HTML or text).

    The transform may read local files but never writes files or reaches the network, and
    documents it loads never fetch external entities. The result file is replaced whole:
    a failed transform leaves an existing file as it was.
*/
class SXSLTProcessor
{
public:
    virtual ~SXSLTProcessor() = default;

    /** True when the result file was written. Malformed XML is tidied while loading. */
    bool Process(const SFileSpec& xml, const SFileSpec& styleSheet, const SFileSpec& result) const;

    /** The same for native paths. */
    bool Process(const std::string& xmlPath, const std::string& styleSheetPath, const std::string& resultPath) const;
};
