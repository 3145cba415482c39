#include "platform/web/WebPageNetwork.h"

#include <cstdlib>

namespace platform
{

void KeepPagesOffProxies()
{
    // The page engine's network process, started by this one, asks the desktop library's
    // default proxy resolver for each address; the built-in one named here answers "direct" to
    // every address without reading the desktop's settings or the environment.
    ::setenv("GIO_USE_PROXY_RESOLVER", "dummy", 1);
}

} // namespace platform
