// The X libraries that the toolkit opens keep caches for the life of the process, which the
// leak checker would report at exit. They stay loaded here, so that their frames have names
// the suppressions below can match. The address checker's suppressions follow.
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
           "leak:libfontconfig.so\n"
           // The desktop libraries the web view opens keep what their loaders set up.
           "leak:juce::WebKitSymbols::WebKitSymbols\n";
}

/*
    The toolkit's edge table (JUCE 7.0.5, EdgeTable::intersectWithEdgeTableLine), clipping a
    scanline that holds its full number of edges on the table's last row, copies that row into
    the scratch row right after it one int too far: the source's last int, which is never read
    afterwards, is the destination's first, and the checker reports the overlapping memcpy.
    Drawing anti-aliased lines under a repaint region of several rectangles gets there. Only
    that copy is let through.
*/
extern "C" const char* __asan_default_suppressions()
{
    return "interceptor_via_fun:*EdgeTable::intersectWithEdgeTableLine*\n";
}
