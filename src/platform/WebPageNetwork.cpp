#include "platform/WebPageNetwork.h"

#include <dlfcn.h>

#include <webkit2/webkit2.h>

namespace platform
{
namespace
{
/** Runs on the page loop's first turn, once the toolkit has opened the page engine and made its
    view in the engine's default context; the view's own page comes later. */
gboolean WebPageNetworkNoProxy(gpointer)
{
    // The toolkit opened the engine under this name; only that loaded copy is wanted.
    void* engine = ::dlopen("libwebkit2gtk-4.0.so", RTLD_NOW | RTLD_NOLOAD);
    if (engine == nullptr)
        return G_SOURCE_REMOVE;
    using ContextFunction = WebKitWebContext* (*)();
    using ProxyFunction = void (*)(WebKitWebContext*, WebKitNetworkProxyMode, WebKitNetworkProxySettings*);
    auto context = reinterpret_cast<ContextFunction>(::dlsym(engine, "webkit_web_context_get_default"));
    auto setProxy = reinterpret_cast<ProxyFunction>(::dlsym(engine, "webkit_web_context_set_network_proxy_settings"));
    if (context != nullptr && setProxy != nullptr)
        setProxy(context(), WEBKIT_NETWORK_PROXY_MODE_NO_PROXY, nullptr);
    ::dlclose(engine);
    return G_SOURCE_REMOVE;
}
} // namespace

void KeepPagesOffProxies()
{
    // Ahead of the display's events and of the view's first commands.
    g_idle_add_full(G_PRIORITY_HIGH, &WebPageNetworkNoProxy, nullptr, nullptr);
}

} // namespace platform
