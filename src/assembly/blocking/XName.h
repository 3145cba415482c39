#pragma once

#include "foundation/text/SString.h"

/** The text of a fixed ASCII name as an SString. */
SString XNameText(const char* name);

/**
    A fixed XML name or path as an SString that is built once per place of use, so the inner
    loops of the assembly engine do not convert the same literal again on every call.
*/
#define XNAME(literal)                                                                             \
    ([]() -> const SString& {                                                                      \
        static const SString text = XNameText(literal);                                           \
        return text;                                                                               \
    }())
