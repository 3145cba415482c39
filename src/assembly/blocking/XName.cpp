/*
 * Converts a multi-byte character string into an SString.
 */
#include "assembly/blocking/XName.h"

SString XNameText(const char* name)
{
    SString text;
    text.AssignMultiByteString(name);
    return text;
}
