#pragma once

namespace platform
{
/** The name of the platform the program runs on, as shown to users ("Linux"). */
const char* Name() noexcept;
} // namespace platform
