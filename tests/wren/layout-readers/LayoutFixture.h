#pragma once

#include <gtest/gtest.h>

#include <string>

#include "tests/support/BinaryLayoutEncoder.h"
#include "tests/wren/ui/WidgetFixture.h"
#include "wren/base/Value.h"
#include "wren/layout-readers/GUIReader.h"
#include "wren/nodes/Sprite.h"
#include "wren/platform/FileUtils.h"
#include "wren/platform/linux/FileUtilsLinux.h"
#include "wren/renderer/TextureCache.h"
#include "wren/ui/Widget.h"
#include "wren/ui/WidgetLookup.h"

namespace wren::test {

// Layout files and their images in a bundle made for the test (on the headless surface,
// so images really load). Names are relative to the bundle, as the game's are.
class LayoutTest : public WidgetTest {
protected:
    void SetUp() override {
        WidgetTest::SetUp();
        if (IsSkipped()) return;
        FileUtilsLinux::setBundleRoot(dir_.path() + "/bundle");
        FileUtilsLinux::setWritableFolder(dir_.path() + "/writable");
        FileUtils::destroyInstance();
        ASSERT_NE(FileUtils::getInstance(), nullptr);
    }

    void TearDown() override {
        FileUtils::destroyInstance();
        FileUtilsLinux::setBundleRoot("");
        FileUtilsLinux::setWritableFolder("");
        WidgetTest::TearDown();
    }

    std::string bundle(const std::string& name) const { return dir_.path() + "/bundle/" + name; }
    void put(const std::string& name, const std::string& bytes) { ASSERT_TRUE(dir_.write("bundle/" + name, bytes)); }
    // A one-colour PNG in the bundle.
    void image(const std::string& name, int w, int h, Color4B colour) {
        Pixels pixels(w, h);
        pixels.fill(0, 0, w, h, colour);
        ASSERT_TRUE(dir_.write("bundle/" + name, ""));
        ASSERT_TRUE(platform::writePNG(bundle(name), w, h, pixels.rgba.data()));
    }

    // A sprite sheet in the bundle with one square frame `frame` of `size` at its
    // corner; `texture` (beside the sheet) is named in its metadata when not empty.
    void sheet(const std::string& plist, const std::string& frame, int size, const std::string& texture) {
        ValueMap d;
        d["frame"] = Value(formatString("{{0,0},{%d,%d}}", size, size));
        d["rotated"] = Value(false);
        d["offset"] = Value("{0,0}");
        d["sourceSize"] = Value(formatString("{%d,%d}", size, size));
        ValueMap metadata;
        metadata["format"] = Value(2);
        if (!texture.empty()) metadata["textureFileName"] = Value(texture);
        ValueMap map;
        map["frames"] = Value(ValueMap{{frame, Value(d)}});
        map["metadata"] = Value(metadata);
        put(plist, "");
        ASSERT_TRUE(FileUtils::getInstance()->writeToFile(map, bundle(plist)));
    }

    ui::Widget* loadJson(const std::string& name, const std::string& json) {
        put(name, json);
        return wrenkit::GUIReader::getInstance()->createWidgetFromJsonFile(name.c_str());
    }
    ui::Widget* loadBinary(const std::string& name, const std::string& json, bool compress = false) {
        put(name, encodeBinaryLayout(json, BinaryLayoutOptions{.compress = compress}));
        return wrenkit::GUIReader::getInstance()->createWidgetFromBinaryFile(name.c_str());
    }

    // The texture the cache holds under exactly that name, which a widget that loaded
    // the name shows.
    Texture2D* textureNamed(const std::string& name) const {
        return director_->getTextureCache()->getTextureForKey(name);
    }
    static Texture2D* textureOf(Node* renderer) {
        auto* sprite = dynamic_cast<Sprite*>(renderer);
        return sprite ? sprite->getTexture() : nullptr;
    }
};

// A layout file around one widget tree.
inline std::string layoutText(const std::string& tree, const std::string& version = "1.2.0.0",
                              const std::string& extra = "") {
    return R"({"version":")" + version + R"(","designWidth":960,"designHeight":640,)" + extra +
           R"("widgetTree":)" + tree + "}";
}

}  // namespace wren::test
