/*
 * Runs the audio, attribute, controller and render components through creation, setup from data
 * and life on a node. Most tests are tables: component() builds a JSON description, Described
 * turns it into SerializeData in JSON or binary form, and serialize() must return the row's
 * expected result before the component's state is inspected. Files a row refers to have to be
 * written first, since setup reads them at once. The audio engine and the armature registry are
 * shared between tests, so the fixture shuts them down after each one.
 */
#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <string>
#include <vector>

#include "tests/support/ArmatureFiles.h"
#include "tests/wren/layout-readers/LayoutFixture.h"
#include "wren/armature/Armature.h"
#include "wren/armature/ArmatureAnimation.h"
#include "wren/armature/ArmatureDataManager.h"
#include "wren/audio/SimpleAudioEngine.h"
#include "wren/audio/linux/SimpleAudioEngine.h"
#include "wren/base/EventListener.h"
#include "wren/base/ObjectFactory.h"
#include "wren/base/Scheduler.h"
#include "wren/base/Value.h"
#include "wren/components/ComAttribute.h"
#include "wren/components/ComAudio.h"
#include "wren/components/ComController.h"
#include "wren/components/ComRender.h"
#include "wren/components/SerializeData.h"
#include "wren/layout-readers/BinaryLayoutLoader.h"
#include "wren/nodes/ParticleSystemQuad.h"
#include "wren/nodes/Sprite.h"

namespace wrenkit {
namespace {

using wren::Node;

// Scene data of one component, as JSON or as the binary form's node.
class Described {
public:
    // In the binary case a load that fails returns early and leaves data_ as default-constructed,
    // so the component then sees neither JSON nor a node.
    explicit Described(const std::string& json, bool binary) {
        if (!binary) {
            document_.Parse(json.c_str());
            data_.json = &document_;
            return;
        }
        bytes_ = wren::test::encodeBinaryLayout(json);
        if (!loader_.readBinary(reinterpret_cast<const unsigned char*>(bytes_.data()), bytes_.size())) return;
        data_.node = loader_.getRootNode();
        data_.loader = &loader_;
    }
    SerializeData* data() { return &data_; }

private:
    // data_ holds pointers to document_ or loader_, so this object must stay alive and in place
    // while a component reads from it. bytes_ is declared before loader_ and is therefore
    // destroyed after it.
    rapidjson::Document document_;
    std::string bytes_;
    BinaryLayoutLoader loader_;
    SerializeData data_;
};

// A JSON component description whose binary twin puts its items at the positions the
// binary form reads: 0 (unused), 1 class name, 2 name, 3 and 4 the file data, 5 loop,
// 6 the action name.
std::string component(const std::string& className, const std::string& path, int type,
                      const std::string& extra = "", const std::string& plist = "") {
    // Values are pasted in without escaping, so a quote or backslash in a path would break the
    // JSON. A path of a.png with type 0 gives {"path":"a.png","plistFile":"","resourceType":0}.
    const std::string file = R"({"path":")" + path + R"(","plistFile":")" + plist + R"(","resourceType":)" +
                             std::to_string(type) + "}";
    // The order of the keys matters, because the binary form is read by position. The same file
    // object goes in twice to fill positions 3 and 4. extra is placed right before the closing
    // brace and so must start with its own comma: ,"loop":1 makes loop the sixth item, position 5.
    return R"({"__type":"component","classname":")" + className + R"(","name":"","fileData3":)" + file +
           R"(,"fileData":)" + file + extra + "}";
}

// One row of component descriptions and whether they set the component up.
struct SetUpCase {
    const char* name;
    std::string description;
    bool binary;
    // The result serialize() must return for this description.
    bool ok;
};

class ComponentsTest : public wren::test::LayoutTest {
protected:
    // The components start the audio engine and register armatures: both end with
    // the test.
    void TearDown() override {
        // Both are singletons, so what one test leaves in them would be met by the next. They go
        // before the base fixture takes down its own state.
        wren::audio::SimpleAudioEngine::end();
        ArmatureDataManager::destroyInstance();
        LayoutTest::TearDown();
    }

    template <typename T>
    T* made(const char* name) {
        // Gives null both when the factory returns nothing and when the object is of another type.
        return dynamic_cast<T*>(wren::ObjectFactory::getInstance()->createObject(name));
    }
};

TEST_F(ComponentsTest, FactoryNamesAndEmptyData) {
    struct Case {
        const char* type;
        const char* name;
    };
    // The factory's type name and the name the new object carries differ: the WR prefix belongs
    // only to the second.
    for (const Case& c : {Case{"ComAttribute", "WRComAttribute"}, Case{"ComAudio", "WRComAudio"},
                          Case{"ComController", "WRComController"}, Case{"ComRender", "WRComRender"}}) {
        // This local hides the fixture's made() inside the loop, and the cast goes to the base
        // class because the type changes with each row.
        auto* made = dynamic_cast<wren::Component*>(wren::ObjectFactory::getInstance()->createObject(c.type));
        ASSERT_NE(made, nullptr) << c.type;
        EXPECT_EQ(made->getName(), c.name);
        // Without JSON or a binary node there is no class name to work with (the
        // controller reads no data at all).
        const bool controller = std::string(c.type) == "ComController";
        // An empty SerializeData and a null pointer must be answered alike, so a component has to
        // check the pointer as well as its fields.
        SerializeData none;
        EXPECT_EQ(made->serialize(&none), controller) << c.type;
        EXPECT_EQ(made->serialize(nullptr), controller) << c.type;
    }
}

TEST_F(ComponentsTest, ControllerRunsItsOwnersComponentsEveryFrame) {
    // Counts its own updates, which shows whether something passes the frame on to the owner's
    // components.
    struct Counter : wren::Component {
        void update(float) override { ++ticks; }
        int ticks = 0;
    };
    Node* owner = Node::create();
    scene_->addChild(owner);
    auto* counter = new Counter();
    counter->setName("counter");
    ASSERT_TRUE(owner->addComponent(counter));
    // new left one reference with the test and the owner took its own. Giving up the first leaves
    // the owner to keep the counter alive.
    counter->release();
    wren::Scheduler* scheduler = director_->getScheduler();
    scheduler->update(0.1f);
    EXPECT_EQ(counter->ticks, 0) << "nothing updates the node yet";

    ASSERT_TRUE(owner->addComponent(made<ComController>("ComController")));
    // Two scheduler ticks must give exactly two counts, so the controller passes each tick on
    // once.
    scheduler->update(0.1f);
    scheduler->update(0.1f);
    EXPECT_EQ(counter->ticks, 2);
    // This drops the owner's reference, so counter must not be read after this point.
    owner->removeAllComponents();
}

TEST_F(ComponentsTest, InputDelegateListeners) {
    ComController* controller = ComController::create();
    // A mode set while touch is off is only stored; enabling uses it.
    controller->setTouchMode(wren::Touch::DispatchMode::ONE_BY_ONE);
    EXPECT_EQ(controller->getTouchListener(), nullptr);
    controller->setTouchEnabled(true);
    ASSERT_NE(controller->getTouchListener(), nullptr);
    EXPECT_EQ(controller->getTouchListener()->getType(), wren::EventListener::Type::TOUCH_ONE_BY_ONE);
    // Changing the mode while touch is on takes effect at once. The listener is fetched again
    // because its type is different now, and a pointer kept from before may no longer be the
    // current one.
    controller->setTouchMode(wren::Touch::DispatchMode::ALL_AT_ONCE);
    EXPECT_EQ(controller->getTouchListener()->getType(), wren::EventListener::Type::TOUCH_ALL_AT_ONCE);
    controller->setTouchPriority(-5);
    EXPECT_EQ(controller->getTouchPriority(), -5);
    controller->setKeypadEnabled(true);
    controller->setAccelerometerEnabled(true);
    EXPECT_NE(controller->getKeyboardListener(), nullptr);
    EXPECT_NE(controller->getAccelerometerListener(), nullptr);
    controller->setTouchEnabled(false);
    controller->setKeypadEnabled(false);
    EXPECT_EQ(controller->getTouchListener(), nullptr);
    EXPECT_EQ(controller->getKeyboardListener(), nullptr);
    // The default handler accepts the touch without looking at its arguments, which is why nulls
    // can be passed.
    EXPECT_TRUE(controller->onTouchBegan(nullptr, nullptr));
}

TEST_F(ComponentsTest, AttributeFileIsParsed) {
    put("data/attr.json", R"({"hp":10})");
    // Cut off after the colon: the file exists and can be read, but parsing it fails.
    put("data/broken.json", R"({"hp":)");
    // The rows that fail each differ from the first in one respect, so a wrong result points to
    // the check concerned.
    const SetUpCase cases[] = {
        {"JSON", component("ComAttribute", "data/attr.json", 0), false, true},
        {"binary", component("ComAttribute", "data/attr.json", 0), true, true},
        {"other resource type", component("ComAttribute", "data/attr.json", 1), false, false},
        {"broken file", component("ComAttribute", "data/broken.json", 0), false, false},
        {"no file data", R"({"classname":"ComAttribute"})", false, false},
        {"no class name", R"({"fileData":{"path":"data/attr.json","resourceType":0}})", false, false},
    };
    for (const auto& c : cases) {
        ComAttribute* attribute = ComAttribute::create();
        Described d(c.description, c.binary);
        EXPECT_EQ(attribute->serialize(d.data()), c.ok) << c.name;
        // The document is read only after a successful setup, since looking up a missing member
        // with [] trips an assertion in rapidjson.
        if (c.ok) {
            EXPECT_EQ(attribute->getDocument()["hp"].GetInt(), 10) << c.name;
            // Setup replaces the initial name WRComAttribute with the class name from the data;
            // the description's own name item is empty.
            EXPECT_EQ(attribute->getName(), "ComAttribute") << c.name;
        }
    }
}

TEST_F(ComponentsTest, AudioSettingUp) {
    // The two forms are not equally strict: an empty path or a foreign class name is refused in
    // JSON but accepted in binary. Each of those cases therefore appears twice, with the same
    // description.
    const SetUpCase cases[] = {
        {"empty path, binary", component("WRComAudio", "", 0), true, true},
        {"empty path, JSON", component("WRComAudio", "", 0), false, false},
        {"another class, binary", component("Other", "sounds/a.wav", 0), true, true},
        {"another class, JSON", component("Other", "sounds/a.wav", 0), false, false},
        {"another resource type", component("WRComAudio", "sounds/a.wav", 1), false, false},
        {"effect", component("WRComAudio", "sounds/a.wav", 0, R"(,"loop":1)"), false, true},
    };
    for (const auto& c : cases) {
        ComAudio* audio = ComAudio::create();
        Described d(c.description, c.binary);
        EXPECT_EQ(audio->serialize(d.data()), c.ok) << c.name;
        // This includes the effect row, whose data says loop 1: the flag does not reach a
        // WRComAudio component.
        EXPECT_FALSE(audio->isLoop()) << c.name;
    }

    // Music from binary data: its loop flag is child 5.
    ComAudio* music = ComAudio::create();
    Described d(component("WRBackgroundAudio", "sounds/m.wav", 0, R"(,"loop":1)"), true);
    ASSERT_TRUE(music->serialize(d.data()));
    EXPECT_TRUE(music->isLoop());
    // The data holds a relative path, while the component keeps the resolved one.
    EXPECT_EQ(music->getFile(), wren::FileUtils::getInstance()->fullPathForFilename("sounds/m.wav"));
    Node* owner = Node::create();
    ASSERT_TRUE(owner->addComponent(music));
    // The component goes by its class name here too, so that is the key for removing it. No music
    // may be left playing afterwards.
    EXPECT_TRUE(owner->removeComponent("WRBackgroundAudio"));
    EXPECT_FALSE(WrenAudio::SimpleAudioEngine::getInstance()->isBackgroundMusicPlaying());
}

TEST_F(ComponentsTest, RenderedNodes) {
    image("art/a.png", 8, 6, wren::Color4B(255, 0, 0, 255));
    // Texture for the sheet written below: art/sheet.plist.bak cut at .plist leaves art/sheet,
    // which leads to art/sheet.png.
    image("art/sheet.png", 8, 8, wren::Color4B(0, 255, 0, 255));
    put("ui/panel.EJSON", wren::test::layoutText(R"({"classname":"Panel","options":{"name":"from_layout"}})"));
    // A sprite sheet under an odd name: its texture is the name cut at ".plist".
    sheet("art/sheet.plist.bak", "leaf.png", 8, "");
    const std::string hero = wren::test::heroArmatureJson();
    // The same text under three extensions, so only the extension can explain why the .txt row
    // fails while the other two load.
    for (const char* name : {"anim/hero.json", "anim/hero.EJSON", "anim/hero.txt"}) put(name, hero);
    put("anim/hero.lbin", wren::test::armatureBinary(hero));
    put("anim/broken.json", "{\"armature_data\":");
    ASSERT_TRUE(wren::test::writeHeroSheet(bundle("anim")));
    wren::ValueMap particles;
    particles["maxParticles"] = wren::Value(20);
    particles["emitterType"] = wren::Value(0);
    particles["particleLifespan"] = wren::Value(1.0);
    // Names the image that lies beside the plist in art, not a path from the bundle's root.
    particles["textureFileName"] = wren::Value("a.png");
    ASSERT_TRUE(wren::FileUtils::getInstance()->writeToFile(particles, bundle("art/fx.plist")));

    struct Case {
        const char* name;
        std::string description;
        bool binary;
        bool ok;
        // Checks the node that was made. Lambdas without captures convert to this plain pointer;
        // failing rows pass null because the loop moves on before calling it.
        bool (*kind)(Node*);
    };
    auto sprite = [](Node* n) { return dynamic_cast<wren::Sprite*>(n) != nullptr; };
    // True only for the hero armature with attack as its current movement, so it also proves that
    // the selected action was started.
    auto playing = [](Node* n) {
        auto* armature = dynamic_cast<Armature*>(n);
        return armature && armature->getName() == "hero" &&
               armature->getAnimation()->getCurrentMovementID() == "attack";
    };
    const Case cases[] = {
        {"sprite", component("WRSprite", "art/a.png", 0), false, true, sprite},
        {"sprite, binary", component("WRSprite", "art/a.png", 0), true, true, sprite},
        {"capital extension", component("WRSprite", "art/a.PNG", 0), false, false, nullptr},
        {"sprite frame", component("WRSprite", "leaf.png", 1, "", "art/sheet.plist.bak"), false, true, sprite},
        {"missing frame", component("WRSprite", "nope.png", 1, "", "art/sheet.plist.bak"), false, false, nullptr},
        {"frame without a plist", component("WRSprite", "leaf.png", 1, "", "art/sheet.png"), false, false, nullptr},
        {"particles", component("WRParticleSystemQuad", "art/fx.plist", 0), false, true,
         [](Node* n) { return dynamic_cast<wren::ParticleSystemQuad*>(n) && n->getPosition() == wren::Vec2(0, 0); }},
        {"layout, upper-case extension", component("GUIComponent", "ui/panel.EJSON", 0), false, true,
         [](Node* n) { return n->getName() == "from_layout"; }},
        {"layout of another extension", component("GUIComponent", "ui/panel.txt", 0), false, false, nullptr},
        {"unknown class", component("WRThing", "art/a.png", 0), false, false, nullptr},
        {"other resource type", component("WRSprite", "art/a.png", 2), false, false, nullptr},
        {"armature without armatures", component("WRArmature", "ui/panel.EJSON", 0), false, false, nullptr},
        {"armature", component("WRArmature", "anim/hero.json", 0, R"(,"loop":0,"selectedactionname":"attack")"),
         false, true, playing},
        {"armature, binary", component("WRArmature", "anim/hero.lbin", 0, R"(,"loop":0,"selectedactionname":"attack")"),
         true, true, playing},
        {"armature without an action", component("WRArmature", "anim/hero.EJSON", 0), false, true,
         [](Node* n) { return static_cast<Armature*>(n)->getAnimation()->getCurrentMovementID().empty(); }},
        {"armature of another extension", component("WRArmature", "anim/hero.txt", 0), false, false, nullptr},
        {"armature file that does not parse", component("WRArmature", "anim/broken.json", 0), false, false, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ComRender* render = ComRender::create();
        Described d(c.description, c.binary);
        // A mismatch ends the whole test, because the steps below rely on the node being there
        // exactly when ok is set.
        ASSERT_EQ(render->serialize(d.data()), c.ok);
        if (!c.ok) {
            // A failed setup must not leave a half-made node behind.
            EXPECT_EQ(render->getNode(), nullptr);
            continue;
        }
        ASSERT_NE(render->getNode(), nullptr);
        EXPECT_TRUE(c.kind(render->getNode()));
        // The node is the owner's child while the component is attached.
        Node* owner = Node::create();
        ASSERT_TRUE(owner->addComponent(render));
        EXPECT_EQ(render->getNode()->getParent(), owner);
        // Removing the component must take its node out of the owner again, which the child count
        // of zero confirms.
        EXPECT_TRUE(owner->removeComponent(render->getName()));
        EXPECT_EQ(owner->getChildrenCount(), 0);
    }
}

}  // namespace
}  // namespace wrenkit
