/*
 * Checks how widgets are found in a tree by name or action tag, and how sprite frames are found
 * through registered plist sheets. The frame tests write small sheets to disk, register their
 * paths, and then ask which sheet lists a frame or have the frame loaded on demand. Registration
 * and loading are separate steps, so the tests also check which sheets have been loaded. The
 * registry is reached through free functions and no test here clears it, so each test uses frame
 * names of its own.
 */
#include "wren/ui/WidgetLookup.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/wren/ui/WidgetFixture.h"
#include "wren/nodes/SpriteFrame.h"
#include "wren/nodes/SpriteFrameCache.h"
#include "wren/ui/Layout.h"

namespace wren::ui {
namespace {

using WidgetLookupTest = test::WidgetTest;

TEST_F(WidgetLookupTest, SearchesByNameAndActionTag) {
    Layout* root = Layout::create();
    root->setName("Panel");
    // Shares the root's name, so a search for "Panel" has two candidates and must return the one
    // met first.
    Widget* inner = Widget::create();
    inner->setName("Panel");
    inner->setActionTag(5);
    Layout* middle = Layout::create();
    middle->setName("middle");
    middle->addChild(inner);
    root->addChild(middle);
    Widget* deep = Widget::create();
    deep->setName("deep");
    deep->setActionTag(9);
    inner->addChild(deep);
    // A plain node among the children: the search does not go through it, so the widget below is
    // found by neither name nor tag.
    Node* plain = Node::create();
    Widget* hidden = Widget::create();
    hidden->setName("hidden");
    hidden->setActionTag(11);
    plain->addChild(hidden);
    root->addChild(plain);

    struct Row {
        const char* name;
        Widget* found;
        Widget* expected;
    };
    // The lookups run while this table is being filled, after the tree is complete. The row for
    // tag 0 relies on the root having no tag set: an unset tag reads as 0, so the root itself
    // matches first.
    const Row rows[] = {
        {"the root wins over a deeper widget of its name", findWidgetByName(root, "Panel"), root},
        {"pre-order, through widgets", findWidgetByName(root, "deep"), deep},
        {"letter case counts", findWidgetByName(root, "panel"), nullptr},
        {"no trimming", findWidgetByName(root, "deep "), nullptr},
        {"under a plain node, by name", findWidgetByName(root, "hidden"), nullptr},
        {"under a plain node, by tag", findWidgetByActionTag(root, 11), nullptr},
        {"by action tag", findWidgetByActionTag(root, 9), deep},
        {"first in pre-order by action tag", findWidgetByActionTag(root, 0), root},
        {"null root", findWidgetByName(nullptr, "Panel"), nullptr},
        {"one level only", root->getChildWidgetByName("deep"), nullptr},
        {"a direct child", root->getChildWidgetByName("middle"), middle},
    };
    for (const Row& row : rows) EXPECT_EQ(row.found, row.expected) << row.name;
}

TEST_F(WidgetLookupTest, RegisteredSheetsServeFramesOnDemand) {
    // Registered out of order: the path that sorts first wins a frame both list.
    const std::string b = writeSheet("b_sheet", {"lookup_icon.png", "lookup_only_b"}, 0);
    const std::string a = writeSheet("a_sheet", {"lookup_icon.png"}, 16);
    registerPlistFrames(b.c_str());
    registerPlistFrames(a.c_str());
    EXPECT_EQ(findPlistForFrame("lookup_icon.png"), a);
    EXPECT_EQ(findPlistForFrame("lookup_only_b"), b);
    EXPECT_EQ(findPlistForFrame("lookup_nobody"), "");

    SpriteFrameCache* cache = SpriteFrameCache::getInstance();
    SpriteFrame* icon = loadSpriteFrameOnDemand("lookup_icon.png");
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->getRect(), Rect(16, 0, 8, 8));
    EXPECT_TRUE(cache->isSheetLoaded(a));
    // Loading a frame loads the sheet that won the lookup and leaves the other one alone, even
    // though it lists the same frame.
    EXPECT_FALSE(cache->isSheetLoaded(b));

    // Unknown: nothing loaded.
    const size_t frames = cache->getSpriteFrameCount();
    EXPECT_EQ(loadSpriteFrameOnDemand("lookup_nobody"), nullptr);
    EXPECT_EQ(cache->getSpriteFrameCount(), frames);
    EXPECT_EQ(loadSpriteFrameOnDemand(nullptr), nullptr);
}

TEST_F(WidgetLookupTest, ACachedFrameNeverReadsTheRegistry) {
    const std::string sheet = writeSheet("cached_sheet", {"lookup_cached"});
    // The registered sheet holds this frame at 8 x 8, while the one put straight into the cache
    // below is 4 x 4. The size found shows which of the two was served.
    registerPlistFrames(sheet.c_str());
    Texture2D* texture = makeTexture(test::Pixels(4, 4));
    ValueMap frame;
    frame["frame"] = Value("{{0,0},{4,4}}");
    frame["offset"] = Value("{0,0}");
    frame["sourceSize"] = Value("{4,4}");
    ValueMap frames;
    frames["lookup_cached"] = Value(frame);
    ValueMap metadata;
    metadata["format"] = Value(2);
    ValueMap dictionary;
    dictionary["frames"] = Value(frames);
    dictionary["metadata"] = Value(metadata);
    SpriteFrameCache::getInstance()->addSpriteFramesWithDictionary(dictionary, texture);

    SpriteFrame* found = loadSpriteFrameOnDemand("lookup_cached");
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->getRect(), Rect(0, 0, 4, 4));
    EXPECT_FALSE(SpriteFrameCache::getInstance()->isSheetLoaded(sheet));
}

TEST_F(WidgetLookupTest, RegistrationKeepsTheFirstListAndSkipsFilesWithoutFrames) {
    const std::string path = writeSheet("twice", {"lookup_first"});
    registerPlistFrames(path.c_str());
    // Overwrites the same file with another frame list. Its path is already registered, so the
    // second registration must change nothing.
    writeSheet("twice", {"lookup_second"});
    registerPlistFrames(path.c_str());
    EXPECT_EQ(findPlistForFrame("lookup_first"), path);
    EXPECT_EQ(findPlistForFrame("lookup_second"), "");

    // An empty frame list, a file that does not exist and a null path must each be passed over
    // without adding an entry.
    ASSERT_TRUE(dir_.write("empty.plist", "<plist><dict><key>frames</key><dict/></dict></plist>"));
    registerPlistFrames(dir_.file("empty.plist").c_str());
    registerPlistFrames(dir_.file("missing.plist").c_str());
    registerPlistFrames(nullptr);
    EXPECT_EQ(findPlistForFrame(""), "");
}

}  // namespace
}  // namespace wren::ui
