// The X libraries that the toolkit opens keep caches for the life of the process, which the
// leak checker would report at exit. They stay loaded here, so that their frames have names
// the suppressions below can match.
#include <dlfcn.h>

namespace
{
[[maybe_unused]] void* const s_X11 = dlopen("libX11.so.6", RTLD_NOW | RTLD_GLOBAL | RTLD_NODELETE);
[[maybe_unused]] void* const s_Cursor = dlopen("libXcursor.so.1", RTLD_NOW | RTLD_GLOBAL | RTLD_NODELETE);
} // namespace

extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libX11.so\n"
           "leak:libxcb.so\n"
           "leak:libXcursor.so\n"
           "leak:libXext.so\n"
           "leak:libXrender.so\n"
           "leak:libXrandr.so\n"
           "leak:libXinerama.so\n"
           "leak:libfontconfig.so\n";
}
