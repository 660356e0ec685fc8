#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "wren/platform/PlatformWebView.h"

namespace kestrel {

// Told about a web view's pages. The web view itself asks only about links and
// reports closing; scripts and screens may call the others.
class WebViewListener {
public:
    virtual ~WebViewListener() = default;
    // True refuses the navigation to `url` (unescaped, UTF-8).
    virtual bool notifyWebViewClickedLink(const std::string& url);
    virtual void notifyWebViewStarted() {}
    virtual void notifyWebViewFinished() {}
    virtual void notifyWebViewFailed() {}
    // A page asked to close the view; hiding or deleting it is the listener's call.
    virtual void notifyWebViewClosed() {}
};

// Whether a web view lets a load start. A page closes its view by navigating to a
// URL carrying "id":"close" (escaped or not, any case): the listener is told and the
// load refused. Otherwise the listener may refuse it; and of what remains only loads
// the game started itself pass, never the page's own links, forms or history.
bool allowWebNavigation(const std::string& url, wren::WebNavigation navigation, WebViewListener* listener);

// A web page shown in a rectangle over the game's GL view; pages talk back through
// navigation (see allowWebNavigation). Made at 100 x 100, centred on the GL view,
// visible. Main thread only.
class WebView {
public:
    WebView();
    ~WebView();
    WebView(const WebView&) = delete;
    WebView& operator=(const WebView&) = delete;

    // Exactly this rectangle in the GL view's coordinates; the page scales to fit.
    void setFrame(int32_t x, int32_t y, int32_t width, int32_t height);
    // Fetched again even when loaded before: the device's response cache is emptied
    // first. A null text loads the empty URL.
    void loadURL(const char* url);
    void loadHTMLString(const char* html);
    void show();
    void hide();
    // Not owned; null for none.
    void setWebViewListener(WebViewListener* listener);

    int32_t x() const { return x_; }
    int32_t y() const { return y_; }
    int32_t width() const { return width_; }
    int32_t height() const { return height_; }
    WebViewListener* listener() const;
    // The device's view; null when the device has none.
    wren::PlatformWebView* platformView() const;

private:
    class Imp;

    int32_t x_ = 0;
    int32_t y_ = 0;
    int32_t width_ = 100;
    int32_t height_ = 100;
    std::unique_ptr<Imp> imp_;
};

}  // namespace kestrel
