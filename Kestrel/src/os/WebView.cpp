/*
 * Shows web pages in a platform view and decides which loads may go ahead. WebView forwards frame,
 * load and visibility calls to the view that Imp holds, and skips them when there is none. In the
 * other direction the view asks Imp, its delegate, about a load, and allowWebNavigation answers
 * after giving the listener its say.
 */
#include "Kestrel/src/os/WebView.h"

#include <algorithm>
#include <cctype>

#include "wren/base/Director.h"
#include "wren/platform/GLView.h"

namespace kestrel {
namespace {

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// %XX escapes replaced by their bytes; a "%" not followed by two hex digits stays.
std::string percentDecoded(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        // Both digits must lie inside the text: "%41" becomes "A" (4 * 16 + 1 = 65), while a
        // trailing "%4" is copied as it stands.
        if (text[i] == '%' && i + 2 < text.size()) {
            const int high = hexValue(text[i + 1]);
            const int low = hexValue(text[i + 2]);
            if (high >= 0 && low >= 0) {
                out += static_cast<char>(high * 16 + low);
                // The loop's own increment passes the last digit. Decoded bytes are not scanned
                // again, so "%2541" gives "%41", not "A".
                i += 2;
                continue;
            }
        }
        out += text[i];
    }
    return out;
}

// Only the text is lowered, so the needle must already be lower case. The cast is needed because
// tolower is undefined for negative char values.
bool containsIgnoringCase(const std::string& text, const std::string& lowerNeedle) {
    const auto it = std::search(text.begin(), text.end(), lowerNeedle.begin(), lowerNeedle.end(),
                                [](char a, char b) { return std::tolower(static_cast<unsigned char>(a)) == b; });
    return it != text.end();
}

}  // namespace

bool WebViewListener::notifyWebViewClickedLink(const std::string&) { return false; }

bool allowWebNavigation(const std::string& url, wren::WebNavigation navigation, WebViewListener* listener) {
    const std::string text = percentDecoded(url);
    // Matched after decoding, so %22id%22:%22close%22 counts too, but a space after the colon does
    // not match. The load is refused even without a listener.
    if (containsIgnoringCase(text, "\"id\":\"close\"")) {
        if (listener) listener->notifyWebViewClosed();
        return false;
    }
    // The listener gets the decoded address, and returning true claims it and cancels the load.
    if (listener && listener->notifyWebViewClickedLink(text)) return false;
    return navigation == wren::WebNavigation::Other;
}

// Holds the device's view and answers its questions about loads.
class WebView::Imp final : public wren::WebViewDelegate {
public:
    Imp(float width, float height) {
        // Centred on the GL view until a frame is set.
        float x = 0, y = 0;
        if (wren::GLView* glView = wren::Director::getInstance()->getOpenGLView()) {
            const wren::Size size = glView->getFrameSize();
            // A view 400 wide on a frame 1000 wide starts at x = 300; without a GL view it stays
            // at 0, 0.
            x = (size.width - width) / 2;
            y = (size.height - height) / 2;
        }
        view_.reset(wren::PlatformWebView::create(x, y, width, height));
        if (view_) view_->setDelegate(this);
    }
    ~Imp() {
        // view_ is destroyed only after this body, so the delegate is cleared first and the view
        // keeps no pointer to a dying Imp.
        if (view_) view_->setDelegate(nullptr);
    }

    bool shouldStartLoad(const std::string& url, wren::WebNavigation navigation) override {
        return allowWebNavigation(url, navigation, listener_);
    }

    wren::PlatformWebView* view() const { return view_.get(); }
    // Not owned: whoever sets it keeps it alive or sets null before it goes.
    WebViewListener* listener_ = nullptr;

private:
    std::unique_ptr<wren::PlatformWebView> view_;
};

// Reads width_ and height_, so the class must declare both ahead of imp_ for them to be
// initialised by now.
WebView::WebView() : imp_(std::make_unique<Imp>(static_cast<float>(width_), static_cast<float>(height_))) {}

// Defaulted here, where Imp is complete, as unique_ptr needs to delete it.
WebView::~WebView() = default;

wren::PlatformWebView* WebView::platformView() const { return imp_->view(); }

WebViewListener* WebView::listener() const { return imp_->listener_; }

void WebView::setFrame(int32_t x, int32_t y, int32_t width, int32_t height) {
    x_ = x;
    y_ = y;
    width_ = width;
    height_ = height;
    if (wren::PlatformWebView* view = platformView()) {
        view->setFrame(static_cast<float>(x), static_cast<float>(y), static_cast<float>(width),
                       static_cast<float>(height));
    }
}

void WebView::loadURL(const char* url) {
    wren::PlatformWebView* view = platformView();
    if (!view) return;
    view->clearResponseCache();
    view->loadURL(url ? url : "");
}

void WebView::loadHTMLString(const char* html) {
    if (wren::PlatformWebView* view = platformView()) view->loadHTMLString(html ? html : "");
}

void WebView::show() {
    if (wren::PlatformWebView* view = platformView()) view->setHidden(false);
}

void WebView::hide() {
    if (wren::PlatformWebView* view = platformView()) view->setHidden(true);
}

void WebView::setWebViewListener(WebViewListener* listener) { imp_->listener_ = listener; }

}  // namespace kestrel
