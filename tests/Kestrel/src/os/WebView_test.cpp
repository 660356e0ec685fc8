/*
 * Checks WebView and the rule that decides whether a page may navigate, on a platform view that
 * records frames, loads and cache clears. The decision table calls allowWebNavigation() directly.
 * The other tests reach the recording device through platformView() and play the page's part with
 * navigate(), whose answer depends on the listener set on the view. The tests at the end run over
 * a headless GL surface, where one reads pixels back to find the drawn words.
 */
#include "Kestrel/src/os/WebView.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/HeadlessGL.h"
#include "tests/wren/nodes/SpriteFixture.h"
#include "wren/nodes/Scene.h"
#include "wren/platform/linux/PlatformWebViewLinux.h"

namespace kestrel {
namespace {

using wren::WebNavigation;
using wren::platform::RecordingWebView;

class RecordingListener : public WebViewListener {
public:
    // The return value means "refused": true blocks the navigation, while false leaves the
    // decision to its kind.
    bool notifyWebViewClickedLink(const std::string& url) override {
        clicked.push_back(url);
        return refuses;
    }
    void notifyWebViewClosed() override { ++closed; }

    bool refuses = false;
    std::vector<std::string> clicked;
    int closed = 0;
};

// The rows show the order of the rule. A close command comes first: it is refused whatever the
// kind of navigation, and the listener, if there is one, is told of the closing and not asked
// about the link. Next a listener is asked and may refuse. What is left depends on the kind:
// WebNavigation::Other goes ahead, while tapped links, forms, back and reload are refused.
TEST(WebViewNavigation, DecisionTable) {
    // Each %22 is an escaped quote, so the command reads {"id":"CLOSE"} once decoded; the capitals
    // show that case does not matter.
    const char* closeLink = "http://game.example/notice?cmd={%22id%22:%22CLOSE%22}";
    struct Case {
        const char* name;
        const char* url;
        WebNavigation navigation;
        bool hasListener;
        bool listenerRefuses;
        bool allowed;
        int closed;
        const char* clickedWith;  // null: the listener was not asked
    } cases[] = {
        {"close link, escaped and in capitals", closeLink, WebNavigation::LinkClicked, true, false, false, 1, nullptr},
        {"close even when loaded by code", closeLink, WebNavigation::Other, true, false, false, 1, nullptr},
        {"close plainly", "app:{\"id\":\"close\"}", WebNavigation::Other, true, false, false, 1, nullptr},
        {"close without a listener", closeLink, WebNavigation::Other, false, false, false, 0, nullptr},
        {"a tapped link", "http://x.example/a%20b", WebNavigation::LinkClicked, true, false, false, 0,
         "http://x.example/a b"},
        {"the listener refuses", "http://x.example/", WebNavigation::Other, true, true, false, 0, "http://x.example/"},
        {"a load the game started", "http://x.example/%zz", WebNavigation::Other, true, false, true, 0,
         "http://x.example/%zz"},
        {"without a listener", "http://x.example/", WebNavigation::Other, false, false, true, 0, nullptr},
        {"a form", "http://x.example/", WebNavigation::FormSubmitted, false, false, false, 0, nullptr},
        {"back", "http://x.example/", WebNavigation::BackForward, false, false, false, 0, nullptr},
        {"reload", "http://x.example/", WebNavigation::Reload, false, false, false, 0, nullptr},
        {"form again", "http://x.example/", WebNavigation::FormResubmitted, false, false, false, 0, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new listener for each row, so that counts do not carry over. In the rows without a
        // listener it is not passed on, and its counts must stay at zero.
        RecordingListener listener;
        listener.refuses = c.listenerRefuses;
        EXPECT_EQ(allowWebNavigation(c.url, c.navigation, c.hasListener ? &listener : nullptr), c.allowed);
        EXPECT_EQ(listener.closed, c.closed);
        if (c.clickedWith) {
            // The listener gets the URL with its escapes decoded: a%20b arrives as "a b". An
            // escape that is not hexadecimal, such as %zz, arrives unchanged.
            EXPECT_EQ(listener.clicked, std::vector<std::string>{c.clickedWith});
        } else {
            EXPECT_TRUE(listener.clicked.empty());
        }
    }
}

TEST(WebView, KeepsItsFrameVisibilityAndLoads) {
    // The list of live views is shared by the whole process, so the test compares against its size
    // at the start and not against zero.
    const size_t before = RecordingWebView::live().size();
    {
        WebView view;
        // Must hold before back() is called below, which is undefined on an empty list.
        ASSERT_EQ(RecordingWebView::live().size(), before + 1);
        auto* device = static_cast<RecordingWebView*>(view.platformView());
        ASSERT_EQ(device, RecordingWebView::live().back());
        EXPECT_EQ(device->frame().width, 100);
        EXPECT_EQ(device->frame().height, 100);
        EXPECT_FALSE(device->isHidden());

        view.setFrame(10, 20, 300, 400);
        EXPECT_EQ(device->frame(), (RecordingWebView::Frame{10, 20, 300, 400}));
        EXPECT_EQ(view.width(), 300);
        view.hide();
        EXPECT_TRUE(device->isHidden());
        view.show();
        EXPECT_FALSE(device->isHidden());

        // The same page twice is fetched twice: the cache is emptied before each.
        view.loadURL("http://x.example/news");
        view.loadURL("http://x.example/news");
        view.loadHTMLString("<p>hi</p>");
        // A null URL does not crash and still counts as a load.
        view.loadURL(nullptr);
        ASSERT_EQ(device->loads().size(), 4u);
        EXPECT_EQ(device->loads()[1].url, "http://x.example/news");
        EXPECT_EQ(device->loads()[2].html, "<p>hi</p>");
        // Three clears for four loads: not each kind of load empties the cache.
        EXPECT_EQ(device->cacheClears(), 3);

        // The page's own navigation goes through the listener.
        RecordingListener listener;
        view.setWebViewListener(&listener);
        EXPECT_EQ(view.listener(), &listener);
        // A tapped link is refused even though this listener does not refuse it; the listener has
        // been handed the URL instead.
        EXPECT_FALSE(device->navigate("http://x.example/link", WebNavigation::LinkClicked));
        // Decodes to "id":"close" in the query, which is enough for a close command without the
        // surrounding braces.
        EXPECT_FALSE(device->navigate("http://x.example/?%22id%22:%22close%22", WebNavigation::Other));
        EXPECT_EQ(listener.closed, 1);
        // Closing only tells the listener.
        EXPECT_FALSE(device->isHidden());
        EXPECT_TRUE(device->navigate("http://x.example/frame", WebNavigation::Other));
        // The allowed navigation is recorded as the fifth load; the two refused ones added none.
        EXPECT_EQ(device->loads().size(), 5u);
        // The listener was declared after the view and so is destroyed first; taking it off here
        // keeps the view from holding a dead pointer during its own destruction.
        view.setWebViewListener(nullptr);
    }
    EXPECT_EQ(RecordingWebView::live().size(), before);
}

// A page of HTML reads as its words: what a device's view would show of the text.
TEST(WebViewPageText, ReadsTheWordsOfAnHtmlText) {
    // The rules behind the rows: the end of a block and a br start a new line, a run of white
    // space becomes one space ("Two", a newline and " lines." give "Two lines."), and the content
    // of style, script and comments is dropped. Entities are decoded. An unclosed element keeps
    // its text, but a tag without its closing bracket is dropped to the end, together with the
    // space before it.
    const struct {
        const char* html;
        const char* text;
    } cases[] = {
        {"", ""},
        {"plain words", "plain words"},
        {"<html><body><h2>News</h2><p>One  line.</p><p>Two\n lines.</p></body></html>", "News\nOne line.\nTwo lines."},
        {"a<br>b<br/>c", "a\nb\nc"},
        {"<b>bold</b> and <i>italic</i>", "bold and italic"},
        {"<style>p{color:red}</style><script>var x = '<p>';</script><p>seen</p>", "seen"},
        {"<!-- hidden <p>x</p> -->shown", "shown"},
        {"fish &amp; chips &lt;3&gt; &quot;hot&quot;&nbsp;now", "fish & chips <3> \"hot\" now"},
        {"<p>unclosed", "unclosed"},
        {"<p>\u4e2d\u6587</p>", "\u4e2d\u6587"},
        {"<a href='x'>a link</a>", "a link"},
        {"words <never closed", "words"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.html);
        EXPECT_EQ(RecordingWebView::pageText(c.html), c.text);
    }
}

// Over the director's view of the headless surface.
class WebViewOverGLTest : public wren::test::SpriteTest {};

// An HTML page's words show in the view's rectangle over the running scene, light on
// the scene below; hidden, another page loaded by URL or the view gone, nothing shows.
TEST_F(WebViewOverGLTest, ShowsAnHtmlPagesWordsInItsRectangle) {
    wren::Scene* scene = wren::Scene::create();
    director_->runWithScene(scene);
    // Makes the pending scene the running one by hand. The page hangs itself into the running
    // scene, so without this step there would be no parent for it.
    director_->setNextScene();
    ASSERT_EQ(director_->getRunningScene(), scene);
    // Taken before the view exists, so that the last check can tell whether the view left a node
    // behind.
    const size_t children = scene->getChildrenCount();
    {
        WebView view;
        auto* device = static_cast<RecordingWebView*>(view.platformView());
        EXPECT_EQ(device->page(), nullptr);
        // The frame from the view's top-left corner, in points.
        view.setFrame(10, 10, 150, 60);
        view.loadHTMLString("<p>MMMM MMMM</p>");
        EXPECT_EQ(device->shownText(), "MMMM MMMM");
        ASSERT_NE(device->page(), nullptr);
        EXPECT_EQ(device->page()->getParent(), scene);
        render(scene);
        bool lit = false;
        // The frame counts down from the top while these rows count up from the bottom: top 10 and
        // height 60 become rows height() - 70 up to height() - 11.
        for (int y = height() - 70; y < height() - 10 && !lit; ++y) {
            // The scene below is dark, so a red value above 150 can only come from the light
            // words.
            for (int x = 10; x < 160 && !lit; ++x) lit = rgbaAt(x, y).r > 150;
        }
        EXPECT_TRUE(lit) << "no words drawn in the page's rectangle";
        bool outside = false;
        // A glyph is wider than the stride: every line of words below would be met.
        for (int y = 0; y < height() - 80 && !outside; y += 3) {
            for (int x = 0; x < width() && !outside; x += 3) outside = rgbaAt(x, y).r > 150;
        }
        EXPECT_FALSE(outside) << "words drawn outside the page's rectangle";

        view.hide();
        // Hiding keeps the node in place and makes it invisible, so show() has nothing to rebuild.
        EXPECT_FALSE(device->page()->isVisible());
        view.show();
        EXPECT_TRUE(device->page()->isVisible());
        // Frames far past the screen or of no size: the words never ask for more than
        // the design's size.
        view.setFrame(INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX);
        ASSERT_NE(device->page(), nullptr);
        EXPECT_LE(device->page()->getContentSize().width, float(width()) + 1.0f);
        EXPECT_LE(device->page()->getContentSize().height, float(height()) + 1.0f);
        view.setFrame(10, 10, 0, 0);
        // A frame without area removes the node altogether, so device->page() must be asked for
        // again after each change of frame and a kept pointer could be dead.
        EXPECT_EQ(device->page(), nullptr);
        view.setFrame(10, 10, 150, 60);
        // The device still has the text, so a usable frame brings the words back without another
        // load.
        EXPECT_NE(device->page(), nullptr);
        view.loadURL("http://x.example/news");
        EXPECT_EQ(device->page(), nullptr) << "a page fetched from nowhere still shows the old words";
        view.loadHTMLString("<p>again</p>");
        EXPECT_NE(device->page(), nullptr);
    }
    // The view's destructor has to take its node out of the scene, which outlives it.
    EXPECT_EQ(scene->getChildrenCount(), children) << "the page stays after its view";
}

TEST_F(WebViewOverGLTest, StartsCentredOnTheGLView) {
    WebView view;
    auto* device = static_cast<RecordingWebView*>(view.platformView());
    // Half of what is left beside the default 100 by 100 frame. Dividing by 2.0f keeps the half
    // point that a side of odd length would give.
    EXPECT_EQ(device->frame(), (RecordingWebView::Frame{(wren::test::HeadlessGL::kWidth - 100) / 2.0f,
                                                        (wren::test::HeadlessGL::kHeight - 100) / 2.0f, 100, 100}));
}

}  // namespace
}  // namespace kestrel
