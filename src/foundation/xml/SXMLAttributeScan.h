#pragma once

#include <cstddef>
#include <string>

/**
    A look over a document's bytes, before the parser sees them, for a start tag with more
    attributes than any document this program reads holds. The parser checks each attribute of
    a tag against all those before it and the tree builder walks the element's list of
    attributes to append each one, so a tag of n attributes costs n² steps: a 1 MB file with
    100,000 attributes on one element held the window for twenty seconds. This look is linear,
    so a refusal comes before that work.

    The look knows enough of XML to find tags: comments, CDATA sections, processing
    instructions, declarations and quoted values are passed over, and so is an end tag. A value
    broken by a '<' ends its tag, as the parser ends it. The attribute lists that a document
    type's internal subset declares count too: the parser adds each defaulted attribute to every
    tag of its element, checking it against all the others, just as it checks written ones.

    The look reads the characters the parser reads. The document's encoding is found as the
    parser finds it (a byte order mark, the first characters, the declaration's encoding);
    UTF-8, ASCII, the ISO 8859 sets and UTF-16 are looked at as they stand, any other encoding
    through the parser's own converter, so that no encoding can write a '<' or a quote that this
    look does not see. Callers hand the parser the encoding that EncodingOf names, so that it
    cannot read the bytes otherwise.
*/
class SXMLAttributeScan
{
public:
    /**
        The most attributes (namespace declarations and declared defaults included) one element
        may carry. The richest element of any project, FCPX document, update list or property
        list has a few dozen (an FCPX asset about fifteen), so this leaves ten times that room.
        The parser's work on a tag still grows with the square of its attributes: at this limit
        a file made of nothing but such tags parses in about twice the time of an ordinary file
        of its size (at a thousand it took eight times, a minute for a file of the largest size
        a project may have).
    */
    static constexpr std::size_t kMaxAttributesPerElement = 256;

    /**
        The encoding the document is written in, as the parser would find it: its byte order
        mark or first characters for UTF-16 and UCS-4, else the encoding its declaration names,
        else UTF-8.
    */
    static std::string EncodingOf(const void* bytes, std::size_t size);

    /** Whether some element of the document, read in the given encoding, carries more than limit attributes. */
    static bool HasElementPastLimit(const void* bytes, std::size_t size, const std::string& encoding,
                                    std::size_t limit = kMaxAttributesPerElement);
    /** The same, in the encoding EncodingOf finds. */
    static bool HasElementPastLimit(const void* bytes, std::size_t size, std::size_t limit = kMaxAttributesPerElement)
    {
        return HasElementPastLimit(bytes, size, EncodingOf(bytes, size), limit);
    }
};
