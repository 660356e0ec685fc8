#include "wren/platform/linux/PlatformWebViewLinux.h"

#include <algorithm>

namespace wren {

PlatformWebView* PlatformWebView::create(float x, float y, float width, float height) {
    return new platform::RecordingWebView(x, y, width, height);
}

namespace platform {
namespace {

std::vector<RecordingWebView*>& liveViews() {
    static std::vector<RecordingWebView*> views;
    return views;
}

// The text a device gives for an HTML load without a base URL.
constexpr const char* kBlankPage = "about:blank";

}  // namespace

RecordingWebView::RecordingWebView(float x, float y, float width, float height) : frame_{x, y, width, height} {
    liveViews().push_back(this);
}

RecordingWebView::~RecordingWebView() { std::erase(liveViews(), this); }

const std::vector<RecordingWebView*>& RecordingWebView::live() { return liveViews(); }

void RecordingWebView::setFrame(float x, float y, float width, float height) { frame_ = {x, y, width, height}; }

bool RecordingWebView::allowed(const std::string& url, WebNavigation navigation) {
    return !delegate_ || delegate_->shouldStartLoad(url, navigation);
}

void RecordingWebView::loadURL(const std::string& url) {
    if (allowed(url, WebNavigation::Other)) loads_.push_back({url, std::string()});
}

void RecordingWebView::loadHTMLString(const std::string& html) {
    if (allowed(kBlankPage, WebNavigation::Other)) loads_.push_back({std::string(), html});
}

bool RecordingWebView::navigate(const std::string& url, WebNavigation navigation) {
    if (!allowed(url, navigation)) return false;
    loads_.push_back({url, std::string()});
    return true;
}

}  // namespace platform
}  // namespace wren
