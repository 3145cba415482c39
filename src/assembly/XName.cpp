/*
 * Converts a narrow C string to an SString through its multibyte assignment.
 */
#include "assembly/XName.h"

SString XNameText(const char* name)
{
    SString text;
    text.AssignMultiByteString(name);
    return text;
}
