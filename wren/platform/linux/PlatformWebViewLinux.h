#pragma once

#include <string>
#include <vector>

#include "wren/platform/PlatformWebView.h"

namespace wren::platform {

// There is no browser engine here: the stand-in keeps its frame, hidden flag and
// delegate, asks the delegate about every load as a device view would, and keeps
// the loads it let through instead of fetching them.
class RecordingWebView : public PlatformWebView {
public:
    struct Frame {
        float x = 0, y = 0, width = 0, height = 0;
        bool operator==(const Frame&) const = default;
    };
    struct Load {
        std::string url;   // empty for an HTML text
        std::string html;
    };

    RecordingWebView(float x, float y, float width, float height);
    ~RecordingWebView() override;

    void setFrame(float x, float y, float width, float height) override;
    void setHidden(bool hidden) override { hidden_ = hidden; }
    void clearResponseCache() override { ++cacheClears_; }
    void loadURL(const std::string& url) override;
    void loadHTMLString(const std::string& html) override;
    void setDelegate(WebViewDelegate* delegate) override { delegate_ = delegate; }

    // A load the page itself starts (a tapped link, a form, a script): asks the
    // delegate and keeps the load when allowed. Returns whether it was allowed.
    bool navigate(const std::string& url, WebNavigation navigation);

    const Frame& frame() const { return frame_; }
    bool isHidden() const { return hidden_; }
    WebViewDelegate* delegate() const { return delegate_; }
    const std::vector<Load>& loads() const { return loads_; }
    int cacheClears() const { return cacheClears_; }

    // Views alive now, in the order made.
    static const std::vector<RecordingWebView*>& live();

private:
    bool allowed(const std::string& url, WebNavigation navigation);

    Frame frame_;
    bool hidden_ = false;
    WebViewDelegate* delegate_ = nullptr;
    std::vector<Load> loads_;
    int cacheClears_ = 0;
};

}  // namespace wren::platform
