#include "platform/web/WebPageContextMenu.h"

#include <dlfcn.h>

#include <webkit2/webkit2.h>

namespace platform
{
namespace
{
/** The web view's default answer to its "context-menu" signal: handled, so no menu opens. */
gboolean NoContextMenu(WebKitWebView*, WebKitContextMenu*, GdkEvent*, WebKitHitTestResult*)
{
    return TRUE;
}

/** Runs on the page loop's first turn: by then the toolkit has opened the page engine and made
    its view, whose class every emission of the signal consults. */
gboolean SwitchOff(gpointer)
{
    // The toolkit opened the engine under this name; only that loaded copy is wanted.
    void* engine = ::dlopen("libwebkit2gtk-4.0.so", RTLD_NOW | RTLD_NOLOAD);
    if (engine == nullptr)
        return G_SOURCE_REMOVE;
    using TypeFunction = GType (*)();
    if (auto typeOf = reinterpret_cast<TypeFunction>(::dlsym(engine, "webkit_web_view_get_type")))
        if (auto* viewClass = static_cast<WebKitWebViewClass*>(g_type_class_peek(typeOf())))
            viewClass->context_menu = &NoContextMenu;
    ::dlclose(engine);
    return G_SOURCE_REMOVE;
}
} // namespace

void SwitchOffPageContextMenu()
{
    // Ahead of the display's events, which run at the default priority.
    g_idle_add_full(G_PRIORITY_HIGH, &SwitchOff, nullptr, nullptr);
}

} // namespace platform
