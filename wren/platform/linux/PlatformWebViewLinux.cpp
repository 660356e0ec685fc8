/*
 * Plays the part of a native web view: each load is put to the delegate, recorded if allowed and,
 * for HTML, reduced to plain words that a label draws in the running scene. Allowed loads set the
 * shown text and then call placePage(), which alone creates, moves or refreshes the label and
 * takes it down when there is nothing to show. The label stays in the scene that was running at
 * the last placement, until the next load or setFrame() looks again. Constructor and destructor
 * keep the list of live views.
 */
#include "wren/platform/linux/PlatformWebViewLinux.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <climits>
#include <cstring>

#include "wren/base/Director.h"
#include "wren/nodes/Scene.h"
#include "wren/platform/GLView.h"
#include "wren/text/Label.h"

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

// The page's words: light on the page's own (clear) background, in the system font.
constexpr float kPageFontSize = 20.0f;
const Color4B kPageColour(232, 232, 232, 255);
// Over everything the scene draws, as a device's view lies over the GL view.
constexpr int kPageZOrder = INT_MAX - 1;

// Only the text is folded, so `word` must be given in lower case: "/script" matches "/SCRIPT" in
// the text, while "/Script" would match nothing. The casts matter because tolower() is undefined
// for negative char values.
bool startsWithNoCase(const std::string& text, size_t at, const char* word) {
    const size_t n = std::strlen(word);
    if (at + n > text.size()) return false;
    for (size_t i = 0; i < n; ++i) {
        if (std::tolower(static_cast<unsigned char>(text[at + i])) != word[i]) return false;
    }
    return true;
}

// The lower-case name of the tag that starts at `at` (just after '<' and any '/').
std::string tagName(const std::string& html, size_t at) {
    // Stops at the first character that is no letter or digit, so "BR/>" gives "br" and "!DOCTYPE"
    // gives an empty name, which matches no known tag.
    std::string name;
    while (at < html.size() && std::isalnum(static_cast<unsigned char>(html[at]))) {
        name += static_cast<char>(std::tolower(static_cast<unsigned char>(html[at])));
        ++at;
    }
    return name;
}

bool breaksLine(const std::string& tag) {
    static const char* const kBlocks[] = {"br", "p", "div", "h1", "h2", "h3", "h4", "h5", "h6", "li", "tr", "ul", "ol",
                                          "table", "title", "body", "section", "article", "header", "footer"};
    return std::any_of(std::begin(kBlocks), std::end(kBlocks), [&](const char* b) { return tag == b; });
}

}  // namespace

RecordingWebView::RecordingWebView(float x, float y, float width, float height) : frame_{x, y, width, height} {
    liveViews().push_back(this);
}

RecordingWebView::~RecordingWebView() {
    // The scene holds the label too, so without this the words would stay on screen after their
    // view is gone.
    dropPage();
    std::erase(liveViews(), this);
}

const std::vector<RecordingWebView*>& RecordingWebView::live() { return liveViews(); }

void RecordingWebView::setFrame(float x, float y, float width, float height) {
    frame_ = {x, y, width, height};
    placePage();
}

void RecordingWebView::setHidden(bool hidden) {
    hidden_ = hidden;
    // With no label yet the flag is just kept, and placePage() applies it when it makes one.
    if (page_) page_->setVisible(!hidden_);
}

bool RecordingWebView::allowed(const std::string& url, WebNavigation navigation) {
    return !delegate_ || delegate_->shouldStartLoad(url, navigation);
}

void RecordingWebView::loadURL(const std::string& url) {
    // A refused load changes nothing: the earlier page stays shown and the list of loads does not
    // grow.
    if (!allowed(url, WebNavigation::Other)) return;
    loads_.push_back({url, std::string()});
    // A URL replaces any HTML page before it; with the text empty, placePage() takes the label
    // down.
    shownText_.clear();
    placePage();
}

void RecordingWebView::loadHTMLString(const std::string& html) {
    if (!allowed(kBlankPage, WebNavigation::Other)) return;
    loads_.push_back({std::string(), html});
    shownText_ = pageText(html);
    placePage();
}

bool RecordingWebView::navigate(const std::string& url, WebNavigation navigation) {
    if (!allowed(url, navigation)) return false;
    loads_.push_back({url, std::string()});
    shownText_.clear();
    placePage();
    return true;
}

// Works in one pass, with `blank` as a space that is owed but not yet written. It is paid only
// before the next visible character, so runs shrink to one space and no line starts or ends with
// one. For example "<p>Hi  &amp; bye</p><br>Next" becomes "Hi & bye", a line break and "Next".
std::string RecordingWebView::pageText(const std::string& html) {
    static const std::pair<const char*, const char*> kEntities[] = {
        {"&amp;", "&"}, {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&#39;", "'"}, {"&apos;", "'"}, {"&nbsp;", " "}};
    std::string out;
    bool blank = false;
    const auto newLine = [&out, &blank] {
        while (!out.empty() && out.back() == ' ') out.pop_back();
        // Breaks do not pile up: the second of "</p><br>" finds a line break already there and
        // adds nothing.
        if (!out.empty() && out.back() != '\n') out += '\n';
        blank = false;
    };
    size_t i = 0;
    while (i < html.size()) {
        const char c = html[i];
        if (c == '<') {
            if (html.compare(i, 4, "<!--") == 0) {
                const size_t end = html.find("-->", i + 4);
                // A comment that is never closed swallows the rest of the text, as does an
                // unclosed tag below.
                i = end == std::string::npos ? html.size() : end + 3;
                continue;
            }
            size_t at = i + 1;
            const bool closing = at < html.size() && html[at] == '/';
            if (closing) ++at;
            const std::string tag = tagName(html, at);
            const size_t end = html.find('>', i);
            i = end == std::string::npos ? html.size() : end + 1;
            if (!closing && (tag == "script" || tag == "style")) {
                // Their text is code, not words: skip to the closing tag.
                size_t close = i;
                while (close < html.size() && !(html[close] == '<' && startsWithNoCase(html, close + 1, ("/" + tag).c_str()))) {
                    ++close;
                }
                const size_t after = close < html.size() ? html.find('>', close) : std::string::npos;
                i = after == std::string::npos ? html.size() : after + 1;
                continue;
            }
            if (breaksLine(tag)) newLine();
            continue;
        }
        if (c == '&') {
            bool decoded = false;
            // Each entity is decoded once, as the scan goes on behind it: "&amp;lt;" gives "&lt;",
            // not "<". One that is not in the table, such as "&copy;", falls through and is copied
            // as written.
            for (const auto& [entity, text] : kEntities) {
                if (html.compare(i, std::strlen(entity), entity) == 0) {
                    if (*text == ' ') {
                        // A non-breaking space is treated like any other blank, so several in a
                        // row also become one.
                        blank = !out.empty() && out.back() != '\n';
                    } else {
                        if (blank) out += ' ';
                        blank = false;
                        out += text;
                    }
                    i += std::strlen(entity);
                    decoded = true;
                    break;
                }
            }
            if (decoded) continue;
        }
        if (std::isspace(static_cast<unsigned char>(c))) {
            blank = !out.empty() && out.back() != '\n';
            ++i;
            continue;
        }
        if (blank) out += ' ';
        blank = false;
        out += c;
        ++i;
    }
    while (!out.empty() && (out.back() == '\n' || out.back() == ' ')) out.pop_back();
    return out;
}

void RecordingWebView::placePage() {
    Director* director = Director::getInstance();
    GLView* view = director ? director->getOpenGLView() : nullptr;
    Scene* scene = director ? director->getRunningScene() : nullptr;
    if (shownText_.empty() || !view || !scene) {
        dropPage();
        return;
    }
    // The frame is in the GL view's points from its top-left corner; the scene draws
    // in the design's units from its bottom-left.
    const float scale = view->getContentScaleFactor();
    const Size frame(view->getFrameSize().width / scale, view->getFrameSize().height / scale);
    const Size design = view->getDesignResolutionSize();
    if (frame.width <= 0 || frame.height <= 0 || design.width <= 0 || design.height <= 0) {
        dropPage();
        return;
    }
    // Design units per point. With a frame of 400 x 300 points and a design of 800 x 600 both are
    // 2, so a view at (10, 20) sized 100 x 50 gets a 200 x 100 box whose top-left corner is at
    // (20, 600 - 40 = 560).
    const float sx = design.width / frame.width;
    const float sy = design.height / frame.height;
    // The words are drawn into a texture of the box's size: a box past the design on
    // either side shows nothing more, and a frame that is no number shows nothing.
    const auto within = [](float value, float limit) {
        return std::isfinite(value) ? std::clamp(value, 0.0f, limit) : 0.0f;
    };
    // Positions may lie one design size before the screen or two past its start. As the box is
    // never larger than the design, a view parked off screen stays off screen.
    const auto place = [](float value, float limit) {
        return std::isfinite(value) ? std::clamp(value, -limit, 2.0f * limit) : 0.0f;
    };
    const Size box(within(frame_.width * sx, design.width), within(frame_.height * sy, design.height));
    // setDimensions() takes whole numbers, so a smaller box would be cut to 0.
    if (box.width < 1.0f || box.height < 1.0f) {
        dropPage();
        return;
    }
    auto* label = dynamic_cast<Label*>(page_);
    // A label left in an earlier scene is not moved but dropped, and a new one is made in the
    // scene running now.
    if (!label || page_->getParent() != scene) {
        dropPage();
        label = Label::createWithSystemFont(shownText_, Label::kDefaultSystemFont, kPageFontSize);
        label->setTextColor(kPageColour);
        // The anchor is the label's top-left corner, which is the corner the frame's position
        // describes.
        label->setAnchorPoint(Vec2(0.0f, 1.0f));
        // Our own reference, given back in dropPage(): page_ stays valid even if the scene removes
        // its children.
        label->retain();
        scene->addChild(label, kPageZOrder);
        page_ = label;
    } else {
        label->setString(shownText_);
    }
    label->setDimensions(static_cast<unsigned int>(box.width), static_cast<unsigned int>(box.height));
    label->setPosition(Vec2(place(frame_.x * sx, design.width), design.height - place(frame_.y * sy, design.height)));
    label->setVisible(!hidden_);
}

void RecordingWebView::dropPage() {
    if (!page_) return;
    page_->removeFromParent();
    page_->release();
    page_ = nullptr;
}

}  // namespace platform
}  // namespace wren
