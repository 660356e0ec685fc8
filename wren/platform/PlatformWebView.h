#pragma once

#include <string>

namespace wren {

// What started a load, as the device's web view reports it.
enum class WebNavigation {
    LinkClicked,
    FormSubmitted,
    BackForward,
    Reload,
    FormResubmitted,
    // Loads started by code (a URL or HTML text given to the view) and page-internal
    // loads.
    Other,
};

// Decides about every load of a platform web view before it starts.
class WebViewDelegate {
public:
    // `url` is the request's absolute text as the device gives it (still escaped).
    virtual bool shouldStartLoad(const std::string& url, WebNavigation navigation) = 0;

protected:
    ~WebViewDelegate() = default;
};

// A device web view shown over the engine's GL view, in GL-view coordinates. While
// a page loads it shows its own busy spinner. Main thread only.
class PlatformWebView {
public:
    // Made visible, with a clear background, added over the GL view; null when the
    // device has no web view.
    static PlatformWebView* create(float x, float y, float width, float height);

    virtual ~PlatformWebView() = default;

    // Exactly this rectangle; the page is scaled to fit it.
    virtual void setFrame(float x, float y, float width, float height) = 0;
    virtual void setHidden(bool hidden) = 0;
    // Empties the device's shared cache of responses, so the next load fetches again.
    virtual void clearResponseCache() = 0;
    virtual void loadURL(const std::string& url) = 0;
    // Without a base URL.
    virtual void loadHTMLString(const std::string& html) = 0;
    // Not owned; null stops asking.
    virtual void setDelegate(WebViewDelegate* delegate) = 0;
};

}  // namespace wren
