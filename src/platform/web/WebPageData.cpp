#include "platform/web/WebPageData.h"

#include <dlfcn.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include <webkit2/webkit2.h>

#include "platform/web/WebPageDataRule.h"

namespace platform
{
namespace
{
/** The engine's functions this needs, looked up in the copy the toolkit opened. */
struct WebPageDataEngine
{
    const gchar* (*viewUri)(WebKitWebView*) = nullptr;
    WebKitWebsiteDataManager* (*dataManager)(WebKitWebView*) = nullptr;
    void (*clear)(WebKitWebsiteDataManager*, WebKitWebsiteDataTypes, GTimeSpan, GCancellable*, GAsyncReadyCallback,
                  gpointer) = nullptr;
    gboolean (*clearFinish)(WebKitWebsiteDataManager*, GAsyncResult*, GError**) = nullptr;
    void (*originalLoadChanged)(WebKitWebView*, WebKitLoadEvent) = nullptr;
    int events = -1;
    WebPageDataRule rule;
};

WebPageDataEngine& WebPageDataFunctions()
{
    static WebPageDataEngine engine;
    return engine;
}

/** Writes one page event as the toolkit does: its length, then the JSON, in one piece. */
void WebPageDataTell(int fd, const std::string& json)
{
    const std::size_t length = json.size();
    std::vector<char> bytes(sizeof length + length);
    std::memcpy(bytes.data(), &length, sizeof length);
    std::memcpy(bytes.data() + sizeof length, json.data(), length);
    const char* at = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0)
    {
        const ssize_t put = ::write(fd, at, left);
        if (put < 0 && errno == EINTR)
            continue;
        if (put <= 0)
            return;
        at += put;
        left -= static_cast<std::size_t>(put);
    }
}

/** Tells the view that the blank page's clearing is done, on the page loop's thread, where the
    toolkit writes its own events. */
void WebPageDataTellCleared()
{
    WebPageDataTell(WebPageDataFunctions().events, std::string(R"({"cmd": "pageFinishedLoading", "params": {"url": ")") +
                                                       kWebPageClearedAddress + R"("}})");
}

void WebPageDataCleared(GObject* manager, GAsyncResult* result, gpointer)
{
    GError* error = nullptr;
    WebPageDataFunctions().clearFinish(reinterpret_cast<WebKitWebsiteDataManager*>(manager), result, &error);
    if (error != nullptr)
        g_error_free(error);
    WebPageDataTellCleared();
}

/** The view class's own answer to a load's change, after the toolkit's handler has answered it. */
void WebPageDataLoadChanged(WebKitWebView* view, WebKitLoadEvent event)
{
    WebPageDataEngine& engine = WebPageDataFunctions();
    if (engine.originalLoadChanged != nullptr)
        engine.originalLoadChanged(view, event);
    const gchar* uri = engine.viewUri(view);
    switch (engine.rule.OnLoadStep(static_cast<WebPageDataRule::ELoadStep>(event), uri))
    {
    case WebPageDataRule::EAction::kNone: return;
    case WebPageDataRule::EAction::kTellCleared: WebPageDataTellCleared(); return;
    case WebPageDataRule::EAction::kClear: break;
    }
    engine.clear(engine.dataManager(view), WEBKIT_WEBSITE_DATA_ALL, 0, nullptr, &WebPageDataCleared, nullptr);
}

/** Runs on the page loop's first turn, once the toolkit has opened the engine and made its view. */
gboolean WebPageDataHook(gpointer)
{
    void* library = ::dlopen("libwebkit2gtk-4.0.so", RTLD_NOW | RTLD_NOLOAD);
    if (library == nullptr)
        return G_SOURCE_REMOVE;
    WebPageDataEngine& engine = WebPageDataFunctions();
    using TypeFunction = GType (*)();
    auto typeOf = reinterpret_cast<TypeFunction>(::dlsym(library, "webkit_web_view_get_type"));
    engine.viewUri = reinterpret_cast<decltype(engine.viewUri)>(::dlsym(library, "webkit_web_view_get_uri"));
    engine.dataManager =
        reinterpret_cast<decltype(engine.dataManager)>(::dlsym(library, "webkit_web_view_get_website_data_manager"));
    engine.clear = reinterpret_cast<decltype(engine.clear)>(::dlsym(library, "webkit_website_data_manager_clear"));
    engine.clearFinish =
        reinterpret_cast<decltype(engine.clearFinish)>(::dlsym(library, "webkit_website_data_manager_clear_finish"));
    if (typeOf != nullptr && engine.viewUri != nullptr && engine.dataManager != nullptr && engine.clear != nullptr &&
        engine.clearFinish != nullptr)
        if (auto* viewClass = static_cast<WebKitWebViewClass*>(g_type_class_peek(typeOf())))
        {
            engine.originalLoadChanged = viewClass->load_changed;
            viewClass->load_changed = &WebPageDataLoadChanged;
        }
    ::dlclose(library);
    return G_SOURCE_REMOVE;
}
} // namespace

void ClearPageDataAtBlank(int events)
{
    WebPageDataFunctions().events = events;
    // Ahead of the display's events and of the view's first commands.
    g_idle_add_full(G_PRIORITY_HIGH, &WebPageDataHook, nullptr, nullptr);
}

} // namespace platform
