#pragma once

#include <cstddef>

/**
    A look over a document's bytes, before the parser sees them, for a start tag with more
    attributes than any document this program reads holds. The parser checks each attribute of
    a tag against all those before it and the tree builder walks the element's list of
    attributes to append each one, so a tag of n attributes costs n² steps: a 1 MB file with
    100,000 attributes on one element held the window for twenty seconds. This look is linear,
    so a refusal comes before that work.

    The look knows enough of XML to find tags: comments, CDATA sections, processing
    instructions, declarations (a document type's internal subset too) and quoted values are
    passed over, and so is an end tag. A value broken by a '<' ends its tag, as the parser
    ends it. Documents in UTF-16 or UCS-4 (found by their byte order mark or their first
    characters, as the parser finds them) are looked at a character at a time; every other
    encoding the parser reads writes these few characters as ASCII does.
*/
class SXMLAttributeScan
{
public:
    /**
        The most attributes (namespace declarations included) one element may carry. The
        richest element of any project, FCPX document, update list or property list has a few
        dozen (an FCPX asset about fifteen), so this leaves ten times that room. The parser's
        work on a tag still grows with the square of its attributes: at this limit a file made
        of nothing but such tags parses in about twice the time of an ordinary file of its size
        (at a thousand it took eight times, a minute for a file of the largest size a project
        may have).
    */
    static constexpr std::size_t kMaxAttributesPerElement = 256;

    /** Whether some start tag of the document carries more than limit attributes. */
    static bool HasElementPastLimit(const void* bytes, std::size_t size,
                                    std::size_t limit = kMaxAttributesPerElement);
};
