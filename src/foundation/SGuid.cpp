/*
 * Draws a random UUID with libuuid and returns its upper-case text as an SString.
 */
#include "foundation/SGuid.h"

#include <uuid/uuid.h>

SString SGuid::GetNewGuid()
{
    uuid_t id;
    uuid_generate_random(id);
    char text[37] = {};
    uuid_unparse_upper(id, text);
    SString guid;
    guid.AssignCString(text);
    return guid;
}
