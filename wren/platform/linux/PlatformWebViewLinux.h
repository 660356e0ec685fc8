#pragma once

#include <string>
#include <vector>

#include "wren/platform/PlatformWebView.h"

namespace wren {
class Node;
}

namespace wren::platform {

// There is no browser engine here: the stand-in keeps its frame, hidden flag and
// delegate, asks the delegate about every load as a device view would, and keeps
// the loads it let through instead of fetching them. An HTML text it let through is
// still read: its words (tags dropped, paragraphs and line breaks kept) show as plain
// text in the view's rectangle over the running scene, so that a page the game writes
// itself is there to read; a URL's page is never fetched and shows nothing.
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
    void setHidden(bool hidden) override;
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

    // The words of an HTML text as they read: tags dropped, the text of scripts and
    // styles too, blocks and line breaks as new lines, runs of blanks as one, the
    // common entities decoded.
    static std::string pageText(const std::string& html);
    // The text shown now; empty without a page of HTML.
    const std::string& shownText() const { return shownText_; }
    // The node that shows it over the running scene; null while nothing shows.
    Node* page() const { return page_; }

private:
    bool allowed(const std::string& url, WebNavigation navigation);
    // Shows `shownText_` at the frame over the running scene, or takes it away.
    void placePage();
    void dropPage();

    Frame frame_;
    bool hidden_ = false;
    WebViewDelegate* delegate_ = nullptr;
    std::vector<Load> loads_;
    int cacheClears_ = 0;
    std::string shownText_;
    Node* page_ = nullptr;
};

}  // namespace wren::platform
