#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <tolua++.h>
#include <unistd.h>

#include <functional>
#include <memory>
#include <string>

#include "Kestrel/src/common/TimeSystem.h"
#include "Kestrel/src/os/NotificationCenter.h"
#include "Kestrel/src/scene/Animator.h"
#include "Kestrel/src/scene/ImageNode.h"
#include "Kestrel/src/scene/StreakNode.h"
#include "Kestrel/src/script/ScriptLimits.h"
#include "Kestrel/src/script/ScriptSystem.h"
#include "tests/Kestrel/src/scene/EffectFixture.h"
#include "tests/Kestrel/src/script/ScriptFixture.h"
#include "tests/support/TempDir.h"

namespace kestrel {
namespace {

// The scripts' view of the layer's scene, over a live scene manager: "scene" is the
// manager, "effects" the effect manager and "textures" the texture manager.
class SceneBindingsTest : public test::EffectTest {
protected:
    void SetUp() override {
        test::EffectTest::SetUp();
        if (IsSkipped()) return;
        ASSERT_TRUE(scripts_.init());
        L = scripts_.state();
        scripts_.registerGlobalObject("kestrel::ISceneManager", "scene", manager_);
        scripts_.registerGlobalObject("kestrel::EffectMan", "effects", effects_);
        scripts_.registerGlobalObject("kestrel::TextureMan", "textures", TextureMan::instance());
        ASSERT_TRUE(write("nodes/pair.x", R"(<n t="scene2d.node" id="pair">
            <node t="scene2d.sprite" id="sprite"><sprite v0="0, 0" v1="0, 1" v2="1, 1" v3="1, 0"/></node>
            <node t="scene2d.image" id="image"/></n>)"));
    }
    void TearDown() override {
        scripts_.shutdown();
        test::EffectTest::TearDown();
    }

    void run(const std::string& source) { test::runLua(L, source); }
    std::string eval(const std::string& expression) { return test::evalLua(L, expression); }
    std::string errorOf(const std::string& chunk) { return test::errorOfLua(L, chunk); }
    // The native object behind a global of the scripts.
    template <typename T>
    T* global(const char* name) {
        lua_getglobal(L, name);
        auto* object = static_cast<T*>(tolua_tousertype(L, -1, nullptr));
        lua_pop(L, 1);
        return object;
    }
    // Tells whether a node is gone: the node's death unhooks the animator it holds,
    // and the probe keeps the animator alive to ask.
    static ref_ptr<Animator> probe(Node2D* node) { return Animator::createColorAnimator(node); }

    ScriptSystem scripts_;
    lua_State* L = nullptr;
};

TEST_F(SceneBindingsTest, CastsAnswerOnlyForTheirKind) {
    run("pair = scene:createNode2D('nodes/pair.x'):get() "
        "sprite = pair:findChildByName('sprite') image = pair:findChildByName('image')");
    struct Case {
        const char* expression;
        const char* expected;
    } cases[] = {
        {"kestrel.toSprite(image)", "nil"},
        {"kestrel.toSprite(nil)", "nil"},
        {"kestrel.toImage(sprite)", "nil"},
        {"kestrel.toStaticText(sprite)", "nil"},
        {"kestrel.toStreak(image)", "nil"},
        // Both the sprite's own methods and the node's.
        {"(function() local s = kestrel.toSprite(sprite) s:setAniSpeed(2) return s:getAniSpeed() end)()", "2"},
        {"kestrel.toSprite(sprite):getName()", "sprite"},
        {"kestrel.toSprite(sprite):getParent():getName()", "pair"},
        {"tolua.type(kestrel.toImage(image))", "kestrel::ImageNode"},
        {"kestrel.toTransform(pair):getTransformCount()", "0"},
    };
    for (const Case& c : cases) EXPECT_EQ(eval(c.expression), c.expected) << c.expression;
}

TEST_F(SceneBindingsTest, CreateNode2DPicksItsFormByItsArguments) {
    struct Case {
        const char* call;
        const char* expected;
    } cases[] = {
        {"scene:createNode2D('nodes/pair.x')", "pair 0 1"},
        {"scene:createNode2D('sprite', 1)", "sprite 1 2"},
        {"scene:createNode2D('text', 'scene2d.text')", "text 4 3"},
        {"scene:createNode2D('odd', 'scene2d.nothing')", "- - 3"},
        {"scene:createNode2D('odd', 99)", "- - 2"},
    };
    for (const Case& c : cases) {
        const std::string expression = std::string("(function() local r = {") + c.call +
                                       "} local n = r[1]:get() "
                                       "return (n and n:getName() or '-') .. ' ' .. (n and n:getType() or '-') .. ' ' .. #r end)()";
        EXPECT_EQ(eval(expression), c.expected) << c.call;
    }
    EXPECT_EQ(eval("select(3, scene:createNode2D('t', 'scene2d.text'))"), "scene2d.text") << "texts come back";
    EXPECT_EQ(eval("scene:createNode2D('odd', 99):valid()"), "false");
    EXPECT_EQ(eval("kestrel.Kestrel:sceneMgr():rootNode():getName()"), SceneManager::kRootName);
}

TEST_F(SceneBindingsTest, HoldersKeepNodesAliveUntilCollected) {
    run("holder = scene:createNode2D('alone', 0)");
    ref_ptr<Animator> alone = probe(global<ref_ptr<Node2D>>("holder")->get());
    run("collectgarbage()");
    EXPECT_NE(alone->getNode(), nullptr) << "held by the holder";
    run("holder = nil collectgarbage()");
    EXPECT_EQ(alone->getNode(), nullptr) << "gone with its holder";

    // A parent's reference outlives the holder.
    run("holder = scene:createNode2D('child', 0) scene:rootNode():addChild(holder:get()) holder = nil collectgarbage()");
    Node2D* child = manager_->rootNode()->findChildByName("child");
    ASSERT_NE(child, nullptr);
    ref_ptr<Animator> kept = probe(child);
    EXPECT_EQ(kept->getNode(), child);

    // Holders made from objects and from holders share one object; a holder of the
    // wrong kind of object holds none.
    run("a = kestrel.ref_ptr_kestrel__Node2D_((scene:rootNode():findChildByName('child'))) "
        "b = kestrel.ref_ptr_kestrel__Node2D_:new_local(a) "
        "e = kestrel.ref_ptr_kestrel__Node2D_() "
        "w = kestrel.ref_ptr_kestrel__Node2D_(kestrel.Vector2F(1, 1))");
    EXPECT_EQ(child->getRefCount(), 3);
    EXPECT_EQ(eval("rawequal(a:get(), b:get())"), "true");
    EXPECT_EQ(eval("e:valid() or w:valid()"), "false");
    // Deleting a holder the collector owns frees it now, and only once: the script's
    // value of it is gone with it.
    run("a:delete()");
    EXPECT_EQ(child->getRefCount(), 2);
    EXPECT_THAT(eval("a:valid()"), testing::HasSubstr("error in function 'ref_ptr_kestrel__Node2D_:valid'"));
    run("a = nil b = nil collectgarbage()");
    EXPECT_EQ(child->getRefCount(), 1);
    run("own = kestrel.ref_ptr_kestrel__Node2D_:new((scene:rootNode():findChildByName('child')))");
    EXPECT_EQ(child->getRefCount(), 2);
    run("own:delete() own = nil collectgarbage()");
    EXPECT_EQ(child->getRefCount(), 1);
    run("scene:rootNode():findChildByName('child'):remove()");
    EXPECT_EQ(kept->getNode(), nullptr);
}

// A node reached through a holder the scripts own keeps that holder, and so itself,
// while the script holds it; the holder's delete takes the node's value with it.
TEST_F(SceneBindingsTest, ANodeFromAHolderLivesAsLongAsItsHolder) {
    run("node = scene:createNode2D('alone', 0):get() collectgarbage() collectgarbage()");
    EXPECT_EQ(eval("node:getName()"), "alone");
    ref_ptr<Animator> alone = probe(global<Node2D>("node"));
    run("node = nil collectgarbage() collectgarbage() collectgarbage()");
    EXPECT_EQ(alone->getNode(), nullptr) << "gone with the node's value";

    run("holder = scene:createNode2D('second', 0) second = holder:get()");
    ref_ptr<Animator> second = probe(global<Node2D>("second"));
    run("holder:delete()");
    EXPECT_EQ(second->getNode(), nullptr);
    EXPECT_THAT(errorOf("return second:getName()"), testing::HasSubstr("error in function 'Node2D:getName'"));
}

// A node native code destroys while a script holds a value of it: the value reads as
// no node, and a call on it is an error, not a read of freed memory.
TEST_F(SceneBindingsTest, ANodeDestroyedUnderAScriptIsForgotten) {
    run("pair = scene:createNode2D('nodes/pair.x') node = pair:get() image = node:findChildByName('image')");
    EXPECT_EQ(eval("image:getName()"), "image");
    run("node:removeChild(image)");
    EXPECT_THAT(errorOf("return image:getName()"), testing::HasSubstr("error in function 'Node2D:getName'"));
    EXPECT_EQ(eval("node:getName()"), eval("pair:get():getName()")) << "the parent is untouched";
}

// Objects handed to the scene classes are of their class; a nil pointer is no object,
// which the operations take as nothing to do.
TEST_F(SceneBindingsTest, ObjectsHandedToTheSceneAreChecked) {
    run("pair = scene:createNode2D('nodes/pair.x') node = pair:get() "
        "unit = node:addTransformUnit(kestrel.ITransformUnit.TU_MATRIX):get() streak = kestrel.StreakNode() "
        "image = node:findChildByName('image') sprite = node:findChildByName('sprite')");
    const test::ErrorCase cases[] = {
        {"node:addChild(nil)", nullptr},
        {"node:removeChild(nil)", nullptr},
        {"node:setAnimator(nil)", nullptr},
        {"kestrel.toTransform(node):removeTransformUnit(nil)", nullptr},
        {"streak:setTexture(nil)", nullptr},
        {"streak:submitRender(nil)", nullptr},
        {"effects:freeEffect(nil)", nullptr},
        {"scene:addUnlinkNode(nil)", nullptr},
        // no text where a native string is taken is the empty text
        {"assert(not scene:createNode2D(nil):valid())", nullptr},
        {"node:setShader(nil, true)", nullptr},
        {"textures:getTexture(nil)", nullptr},
        {"node:setId(nil)", "error in function 'Node2D:setId'"},
        {"node:addChild(kestrel.Vector2F())", "error in function 'Node2D:addChild'"},
        {"node:addChild(unit)", "Node2D:addChild"},
        {"scene:addUnlinkNode(kestrel.HashString('x'))", "ISceneManager:addUnlinkNode"},
        {"kestrel.Node2D.getName(unit)", "Node2D:getName"},
        // a node of another kind, or no node: a unit's kind code 1 is no sprite
        {"kestrel.SpriteNode.setAniSpeed(image, 2)", "SpriteNode:setAniSpeed"},
        {"kestrel.SpriteNode.setAniSpeed(node, 2)", "SpriteNode:setAniSpeed"},
        {"kestrel.toSprite(unit)", "error in function 'toSprite'"},
        {"kestrel.toTransform(kestrel.Vector2F())", "toTransform"},
        {"assert(kestrel.toStreak(sprite) == nil)", nullptr},
        {"assert(kestrel.toSprite(sprite):getAniSpeed() == 1)", nullptr},
    };
    test::expectErrors(L, cases);
}

TEST_F(SceneBindingsTest, AStreakTheScriptsMadeIsSharedNotOwned) {
    // Collected while a child: the parent's reference keeps it.
    run("s = kestrel.StreakNode() scene:rootNode():addChild(s)");
    StreakNode* streak = global<StreakNode>("s");
    ASSERT_NE(streak, nullptr);
    ref_ptr<Animator> inTree = probe(streak);
    run("s = nil collectgarbage()");
    ASSERT_EQ(manager_->rootNode()->childCount(), 1u);
    EXPECT_EQ(inTree->getNode(), streak);
    EXPECT_EQ(manager_->rootNode()->child(0)->getType(), Node2D::KIND_STREAK);
    tick(40);
    manager_->rootNode()->removeChild(streak);
    EXPECT_EQ(inTree->getNode(), nullptr) << "gone with its last owner";

    // Alone, it goes with the collector; kept by a script, it outlives its parent.
    run("lone = kestrel.StreakNode:new_local()");
    ref_ptr<Animator> lone = probe(global<StreakNode>("lone"));
    run("lone = nil collectgarbage()");
    EXPECT_EQ(lone->getNode(), nullptr);
    run("kept = kestrel.StreakNode() scene:rootNode():addChild(kept) kept:remove() collectgarbage()");
    EXPECT_EQ(eval("kept:getType()"), "5");
    EXPECT_EQ(eval("kept:vertexNum()"), "0");
}

TEST_F(SceneBindingsTest, LookupsAndUnits) {
    run("pair = scene:createNode2D('nodes/pair.x'):get()");
    EXPECT_EQ(eval("select(2, pair:findChildByName('nobody'))"), "nobody");
    EXPECT_EQ(eval("pair:findChildByName('nobody')"), "nil");
    EXPECT_EQ(eval("select(2, pair:findChildByFullId('.image'))"), ".image");
    EXPECT_EQ(eval("pair:getTransformUnit(kestrel.ITransformUnit.TU_ROTATE, 0)"), "nil");
    EXPECT_EQ(eval("kestrel.ITransformUnit.TU_SCALE"), "4");
    run("unit = pair:addTransformUnit(kestrel.ITransformUnit.TU_TRANSLATE) "
        "unit:get():setTranslate(kestrel.Vector2F(3, 4))");
    EXPECT_EQ(eval("pair:getWorldTransform():origin().Y"), "4");
    EXPECT_EQ(eval("pair:getTransformUnit(kestrel.ITransformUnit.TU_TRANSLATE, 0):getTranslate().X"), "3");
    EXPECT_EQ(eval("unit:get():getType() == kestrel.ITransformUnit.TU_TRANSLATE"), "true");
    EXPECT_EQ(eval("kestrel.toTransform(pair):getTransformCount()"), "1");
    EXPECT_EQ(eval("pair:setVisibleByFullId('sprite', false)"), "sprite");
    EXPECT_EQ(eval("pair:findChildByName('sprite'):getVisible()"), "false");
    EXPECT_EQ(eval("pair:clone(true):get():child(1):getName()"), "image");
}

// Indices from scripts are checked before they reach the nodes.
TEST_F(SceneBindingsTest, BadIndicesAreScriptErrors) {
    run("image = kestrel.toImage(scene:createNode2D('nodes/pair.x'):get():findChildByName('image')) "
        "streak = kestrel.StreakNode() plain = scene:createNode2D('p', 0):get()");
    global<ImageNode>("image")->resizeVertex(4);
    struct Case {
        const char* call;
        const char* error;  // null: no error
    } cases[] = {
        {"image:setVertexNum(4)", nullptr},
        {"image:setVertexNum(0)", nullptr},
        {"image:setVertexNum(5)", "ImageNode:setVertexNum 5 outside 0 to 4"},
        {"image:setVertexNum(-1)", "ImageNode:setVertexNum -1 outside 0 to 4"},
        {"streak:setVertex(0, kestrel.Vector2F(), kestrel.Vector2F())", nullptr},
        {"streak:setVertex(1, kestrel.Vector2F(), kestrel.Vector2F())", nullptr},
        {"streak:setVertex(7, kestrel.Vector2F(), kestrel.Vector2F())", "StreakNode:setVertex index 7 outside 0 to 2"},
        {"streak:setVertex(-1, kestrel.Vector2F(), kestrel.Vector2F())", "StreakNode:setVertex index -1 outside 0 to 2"},
        {"plain:addTransformUnit(kestrel.ITransformUnit.TU_EULER)", "addTransformUnit: kind 5 makes no unit (1 to 4)"},
        {"plain:addTransformUnit(0)", "addTransformUnit: kind 0 makes no unit (1 to 4)"},
        {"kestrel.toTransform(plain):addTransformUnit(9)", "addTransformUnit: kind 9 makes no unit (1 to 4)"},
    };
    for (const Case& c : cases) {
        const std::string result =
            eval(std::string("(function() local _, e = pcall(function() ") + c.call + " end) return e end)()");
        EXPECT_EQ(result, c.error ? std::string("test:1: ") + c.error : "nil") << c.call;
    }
    EXPECT_EQ(global<ImageNode>("image")->getVertexNum(), 0);
    EXPECT_EQ(global<StreakNode>("streak")->vertexNum(), 2);
    // All six slots taken is no script error: an empty holder.
    for (int i = 0; i < 6; ++i) run("plain:addTransformUnit(kestrel.ITransformUnit.TU_SCALE)");
    test::capturedStderr([&] { EXPECT_EQ(eval("plain:addTransformUnit(1):valid()"), "false"); });
}

// A script that hangs a node under itself or under one of its own descendants gets an
// error naming the method, and the tree stays as it was: the next tick walks it as
// before instead of following the loop until the stack ends.
TEST_F(SceneBindingsTest, LoopsInTheTreeAreScriptErrors) {
    run("root = scene:rootNode() "
        "holder = scene:createNode2D('nodes/pair.x') pair = holder:get() root:addChild(pair) "
        "sprite = pair:findChildByName('sprite') image = pair:findChildByName('image') "
        "sprite:addChild(image)");
    const char* const kError = "Node2D:addChild: the node is this node or one of its ancestors";
    const test::ErrorCase cases[] = {
        {"root:addChild(root)", kError},
        {"pair:addChild(root)", kError},
        {"sprite:addChild(root)", kError},
        {"image:addChild(root)", kError},
        {"image:addChild(pair)", kError},
        {"image:addChild(sprite)", kError},
        {"image:addChild(image)", kError},
        {"kestrel.toSprite(sprite):addChild(pair)", kError},
        {"pair:addChild(nil)", nullptr},
    };
    test::expectErrors(L, cases);
    Node2D* pair = manager_->rootNode()->findChildByName("pair");
    ASSERT_NE(pair, nullptr);
    EXPECT_EQ(eval("root:getParent()"), "nil");
    EXPECT_EQ(eval("pair:getParent():getName() .. ' ' .. sprite:getParent():getName() .. ' ' .. "
                   "image:getParent():getName()"),
              std::string(SceneManager::kRootName) + " pair sprite");
    EXPECT_EQ(pair->childCount(), 1u);
    manager_->onTimer(16);  // ends

    // Up the tree is no loop.
    EXPECT_EQ(errorOf("root:addChild(image)"), "none");
    EXPECT_EQ(eval("image:getParent():getName()"), SceneManager::kRootName);
}

TEST_F(SceneBindingsTest, AnAnimatorCallsItsScriptListenerByName) {
    run("T = {} function T.done(animator) T.calls = (T.calls or 0) + 1 "
        "T.node = animator:getNode():getName() T.kind = tolua.type(animator) end "
        "holder = scene:createNode2D('glow', 'scene2d.image') scene:rootNode():addChild(holder:get()) "
        "anim = kestrel.Animator:createColorAnimator(holder:get()) "
        "anim:setColor(kestrel.ColorI.White, kestrel.ColorI.Red) "
        "anim:setPeriod(100)");
    EXPECT_EQ(eval("anim:setScriptListener('T.done')"), "T.done");
    run("anim:play(false)");
    EXPECT_EQ(eval("kestrel.Animator:createColorAnimator(nil)"), "nil");
    for (int i = 0; i < 4; ++i) tick(40);
    EXPECT_EQ(eval("T.calls"), "1");
    EXPECT_EQ(eval("T.node"), "glow");
    EXPECT_EQ(eval("T.kind"), "kestrel::ColorAnimator") << "the same object the script holds";
    // A name the scripts do not define is skipped.
    run("anim:setScriptListener('T.missing') anim:play(false)");
    for (int i = 0; i < 4; ++i) tick(40);
    EXPECT_EQ(eval("T.calls"), "1");
    ASSERT_NE(Animator::scriptCaller(), nullptr);
    scripts_.shutdown();
    EXPECT_EQ(Animator::scriptCaller(), nullptr) << "the caller goes with the state";
}

// Lua: animate(parent, count) puts `count` image nodes under `parent`, each with a colour
// animator of 100 ms playing that calls T.done at its end; the scripts keep none of them.
constexpr const char* kAnimate =
    "function animate(parent, count) for i = 1, count do "
    "  local n = scene:createNode2D('glow' .. i, 'scene2d.image'):get() parent:addChild(n) "
    "  local anim = kestrel.Animator:createColorAnimator(n) anim:setPeriod(100) "
    "  anim:setScriptListener('T.done') anim:play(false) end end";

// What an ordinary script does when an animation ends: it removes the node (its parent
// its only owner), and a timer of its own sets itself again each time it runs.
TEST_F(SceneBindingsTest, AnOrdinaryScriptRemovesItsNodeWhenItsAnimationEndsAndReArmsItsTimer) {
    run(kAnimate);
    run("T = {ended = 0, ticks = 0} "
        "function T.done(anim) T.ended = T.ended + 1 anim:getNode():remove() end "
        "function T.tick() T.ticks = T.ticks + 1 local time = kestrel.Kestrel:timeSystem() "
        "  time:removeTimer('T.tick') time:addTimer('T.tick', 50, true) end "
        "animate(scene:rootNode(), 1) kestrel.Kestrel:timeSystem():addTimer('T.tick', 50, true) collectgarbage()");
    Node2D* root = manager_->rootNode();
    ASSERT_EQ(root->childCount(), 1u);
    EXPECT_EQ(root->children()[0]->getRefCount(), 1) << "the root its only owner";
    // The timer runs once each tick of its period, set again from each call.
    for (int i = 0; i < 5; ++i) tick(50);
    EXPECT_EQ(eval("T.ended"), "1");
    EXPECT_EQ(root->childCount(), 0u);
    EXPECT_EQ(eval("T.ticks"), "5");
    for (int i = 0; i < 5; ++i) tick(50);
    EXPECT_EQ(eval("T.ticks"), "10");
    run("kestrel.Kestrel:timeSystem():removeTimer('T.tick')");
}

// An animator's script listener may free what the scene's walk is on: its node (the
// parent its only owner), its animator (taken from the node), the node's siblings not
// yet updated, the node's parent. Each is held for what the walk does after the call,
// a node taken out of the node being walked is not updated, and the walk goes on.
TEST_F(SceneBindingsTest, AnAnimatorListenerMayFreeWhatTheSceneWalkIsOn) {
    const struct {
        const char* name;
        const char* listener;
        const char* calls;  // listener calls
        size_t children;    // the holder's children left, or nodes under the root
        bool holderStays;
    } rows[] = {
        {"removes its node", "anim:getNode():remove()", "3", 0, true},
        {"lets go of its animator", "anim:setNode(nil)", "3", 3, true},
        {"removes every node of the holder", "anim:getNode():getParent():removeChildren()", "1", 0, true},
        // The holder's walk goes on over its nodes, which no longer reach the root.
        {"removes the holder", "anim:getNode():getParent():remove()", "3", 0, false},
    };
    run(kAnimate);
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        run(std::string("T = {calls = 0} function T.done(anim) T.calls = T.calls + 1 ") + row.listener +
            " end "
            "do local holder = scene:createNode2D('holder', 0):get() scene:rootNode():addChild(holder) "
            "  animate(holder, 3) end collectgarbage()");
        Node2D* root = manager_->rootNode();
        ASSERT_EQ(root->childCount(), 1u);
        const ref_ptr<Animator> holder = probe(root->children()[0].get());
        EXPECT_EQ(root->children()[0]->getRefCount(), 1) << "the root its only owner";
        for (int i = 0; i < 8; ++i) tick(20);
        EXPECT_EQ(eval("T.calls"), row.calls);
        EXPECT_EQ(holder->getNode() != nullptr, row.holderStays);
        if (Node2D* kept = holder->getNode()) {
            EXPECT_EQ(kept->childCount(), row.children);
            kept->remove();
        }
        EXPECT_EQ(root->childCount(), 0u);
    }
}

// A listener whose call finds the frame's budget for the scripts' callbacks spent
// waits, its animator held, and is called when the next frame begins; one that ran
// past its budget is dropped and not called again.
TEST_F(SceneBindingsTest, AnAnimatorListenerWaitsForTheNextFrameOrIsDropped) {
    run("T = {calls = 0} function T.done(animator) T.calls = T.calls + 1 T.kind = tolua.type(animator) end "
        "function T.loop() T.calls = T.calls + 1 while true do end end "
        "holder = scene:createNode2D('glow', 'scene2d.image') scene:rootNode():addChild(holder:get()) "
        "anim = kestrel.Animator:createColorAnimator(holder:get()) anim:setPeriod(100) "
        "anim:setScriptListener('T.done')");
    TimeSystem frames;
    frames.reset();
    frames.start();
    setScriptFrameBudget(L, 0);
    run("anim:play(false)");
    for (int i = 0; i < 4; ++i) tick(40);
    EXPECT_EQ(eval("T.calls"), "0");
    setScriptFrameBudget(L, kScriptFrameBudget);
    frames.update();
    EXPECT_EQ(eval("T.calls"), "1");
    EXPECT_EQ(eval("T.kind"), "kestrel::ColorAnimator");

    setScriptInstructionBudget(L, 2'000'000);
    run("anim:setScriptListener('T.loop')");
    for (int round = 0; round < 2; ++round) {
        frames.update();
        run("anim:play(false)");
        for (int i = 0; i < 4; ++i) tick(40);
    }
    EXPECT_EQ(eval("T.calls"), "2");
    EXPECT_EQ(droppedScriptCallbacks(L), 1u);
}

// Native code frees what a script may still hold: an animator its node let go of or
// went with, a unit its transform dropped, a stored identity, an effect the manager
// emptied, a texture nobody used, a notification centre. The script's value reads as
// a forgotten object from then on, and a call on it is an error naming the method; and
// what a script hands to an animator or an effect to follow never outlives them.
TEST_F(SceneBindingsTest, WhatNativeCodeFreesIsForgottenByTheScripts) {
    ASSERT_TRUE(write("tex/white.png", test::solidPng(2, 2, 255, 255, 255)));
    const std::string effectFile = R"(<f><SourceList><s type="billboard" name="dots" file="tex/white.png"><texcoord value="0, 0, 1, 1"/></s></SourceList>
        <EffectList><e name="shot"><source type="Billboard" name="dots"/>
        <affector type="Translate" start="0, 0" end="10, 0" time="1000"/></e></EffectList></f>)";
    ASSERT_TRUE(loadEffects(effectFile));
    auto centre = std::make_unique<NotificationCenter>();
    const std::function<void()> nothing = [] {};
    struct Case {
        const char* setup;
        std::function<void()> free;  // what native code does in between
        const char* call;
        const char* error;  // null: no error
    } cases[] = {
        // an animator replaced on its node, or gone with it
        {"n = scene:createNode2D('a', 'scene2d.image') a = kestrel.Animator:createColorAnimator(n:get()) "
         "kestrel.Animator:createShaderChangedAnimator(n:get())",
         nothing, "a:play(true)", "error in function 'Animator:play'"},
        {"n = scene:createNode2D('a', 'scene2d.image') a = kestrel.Animator:createColorAnimator(n:get()) n:delete()",
         nothing, "a:setPeriod(10)", "Animator:setPeriod"},
        {"n = scene:createNode2D('a', 'scene2d.image') a = kestrel.Animator:createShaderChangedAnimator(n:get()) "
         "n:get():setAnimator(nil)",
         nothing, "a:setShader('a', 'b', true)", "ShaderChangedAnimator:setShader"},
        // an animator that still points at a node that let it go, or was moved to one
        {"n1 = scene:createNode2D('a', 'scene2d.image') n2 = scene:createNode2D('b', 'scene2d.image') "
         "a = kestrel.Animator:createColorAnimator(n1:get()) n2:get():setAnimator(a) n1:get():setAnimator(nil) "
         "n1:delete()",
         nothing, "a:play(true) assert(a:getNode() == nil)", nullptr},
        {"n1 = scene:createNode2D('a', 'scene2d.image') n2 = scene:createNode2D('b', 'scene2d.image') "
         "a = kestrel.Animator:createColorAnimator(n1:get()) a:setNode(n2:get()) n2:delete()",
         nothing, "a:play(true)", "Animator:play"},
        // a unit removed from its transform, or gone with its node
        {"n = scene:createNode2D('t', 0) n:get():addTransformUnit(kestrel.ITransformUnit.TU_TRANSLATE) collectgarbage() "
         "u = n:get():getTransformUnit(kestrel.ITransformUnit.TU_TRANSLATE, 0) "
         "kestrel.toTransform(n:get()):removeTransformUnit(u)",
         nothing, "u:getType()", "error in function 'ITransformUnit:getType'"},
        {"n = scene:createNode2D('t', 0) n:get():addTransformUnit(kestrel.ITransformUnit.TU_SCALE) collectgarbage() "
         "u = n:get():getTransformUnit(kestrel.ITransformUnit.TU_SCALE, 0) n:delete()",
         nothing, "u:setScale(kestrel.Vector2F(2, 2))", "ITransformUnit:setScale"},
        // a value read from a unit lies in it, and goes with it
        {"n = scene:createNode2D('t', 0) n:get():addTransformUnit(kestrel.ITransformUnit.TU_TRANSLATE) collectgarbage() "
         "t = n:get():getTransformUnit(kestrel.ITransformUnit.TU_TRANSLATE, 0):getTranslate() collectgarbage() "
         "n:delete()",
         nothing, "return t.X", "Vector2F:X"},
        {"n = scene:createNode2D('t', 0) n:get():addTransformUnit(kestrel.ITransformUnit.TU_MATRIX) collectgarbage() "
         "m = n:get():getTransformUnit(kestrel.ITransformUnit.TU_MATRIX, 0):getMatrix() "
         "kestrel.toTransform(n:get()):clearAllTransformUnit()",
         nothing, "m:transpose(kestrel.Matrix3F())", "Matrix3F:transpose"},
        // stored identities
        {"kestrel.Accreditation:registerAccreditation(7, 'seven', 'id', 'user', 'token') "
         "a = kestrel.Accreditation:accreditation(7) kestrel.Accreditation:shutdownAccreditations()",
         nothing, "a:token()", "error in function 'Accreditation:token'"},
        {"kestrel.Accreditation:registerAccreditation(8, 'eight', 'id', 'user', 'token') "
         "a = kestrel.Accreditation:accreditation(8) kestrel.Accreditation:unregisterAccreditation(a)",
         nothing, "a:isVaild()", "Accreditation:isVaild"},
        // an effect following a node the scripts let go of keeps it
        {"e = effects:newEffect('shot') n = scene:createNode2D('f', 0) e:attach(n:get()) n = nil "
         "collectgarbage() collectgarbage()",
         nothing, "assert(e:update(50)) effects:freeEffect(e)", nullptr},
        // an effect of a manager emptied (and loaded again)
        {"e = effects:newEffect('shot')", [&] { effects_->clear(); ASSERT_TRUE(loadEffects(effectFile)); }, "e:update(50)",
         "error in function 'Effect:update'"},
        // a texture the manager dropped is no texture
        {"t = textures:getTexture('tex/white.png') s = kestrel.StreakNode()",
         [] { TextureMan::instance()->removeUnusedTextures(); }, "s:setTexture(t) assert(kestrel.toStreak(s) ~= nil)",
         nullptr},
        {"c = kestrel.NotificationCenter:get()", [&] { centre.reset(); }, "c:clear()",
         "error in function 'NotificationCenter:clear'"},
    };
    for (const Case& c : cases) {
        run(c.setup);
        c.free();
        const std::string error = errorOf(c.call);
        if (c.error) {
            EXPECT_THAT(error, testing::HasSubstr(c.error)) << c.setup;
        } else {
            EXPECT_EQ(error, "none") << c.setup;
        }
        run("collectgarbage() collectgarbage()");
    }
    EXPECT_EQ(global<StreakNode>("s")->getTexture(), nullptr);
}

// A node file named through a link in the writable folder that leads out of the
// program's folders builds nothing; one through a link that stays inside builds.
TEST_F(SceneBindingsTest, NodeFilesThroughLinksOutBuildNothing) {
    wren::test::TempDir outside;
    const std::string node = R"(<n t="scene2d.node" id="evil"/>)";
    ASSERT_TRUE(outside.write("nodes/evil.x", node));
    ASSERT_TRUE(outside.write("evil.x", node));
    ASSERT_TRUE(folders_.writeWritable("mine/good.x", R"(<n t="scene2d.node" id="good"/>)"));
    const std::string w = folders_.writable();
    ASSERT_EQ(symlink(outside.file("nodes").c_str(), (w + "/linked").c_str()), 0);
    ASSERT_EQ(symlink(outside.file("evil.x").c_str(), (w + "/evil.x").c_str()), 0);
    ASSERT_EQ(symlink((w + "/mine").c_str(), (w + "/alias").c_str()), 0);
    struct Row {
        std::string file;
        const char* built;
    } rows[] = {
        {"linked/evil.x", "-"},
        {"evil.x", "-"},
        {w + "/linked/evil.x", "-"},
        {outside.file("evil.x"), "-"},
        {"alias/good.x", "good"},
    };
    for (const Row& row : rows) {
        std::string built;
        test::capturedStderr([&] {
            testing::internal::CaptureStdout();
            built = eval("(function() local n = scene:createNode2D('" + row.file +
                         "'):get() return n and n:getName() or '-' end)()");
            testing::internal::GetCapturedStdout();
        });
        EXPECT_EQ(built, row.built) << row.file;
    }
}

TEST_F(SceneBindingsTest, EffectsAndTexturesFromTheScripts) {
    ASSERT_TRUE(write("tex/white.png", test::solidPng(2, 2, 255, 255, 255)));
    ASSERT_TRUE(loadEffects(R"(<f><SourceList><s type="billboard" name="dots" file="tex/white.png"><texcoord value="0, 0, 1, 1"/></s></SourceList>
        <EffectList><e name="shot"><source type="Billboard" name="dots"/>
        <affector type="Translate" start="0, 0" end="10, 0" time="1000"/></e></EffectList></f>)"));
    run("shot = effects:newEffect('shot') shot:setPosition(1, 2) shot:setTarget(kestrel.Vector2F(0, 5)) "
        "shot:setRotation(15)");
    EXPECT_EQ(eval("effects:newEffect('shot')"), "nil") << "its only instance plays";
    EXPECT_EQ(eval("effects:newEffect('nothing')"), "nil");
    EXPECT_EQ(eval("shot:worldRotation()"), "15");
    EXPECT_EQ(eval("shot:update(50)"), "true");
    EXPECT_EQ(eval("shot:getVisibe()"), "true");
    Effect* shot = global<Effect>("shot");
    ASSERT_NE(shot, nullptr);
    EXPECT_EQ(shot->getPosition(), Vector2F(1, 2));
    EXPECT_EQ(shot->affectors()[0]->getTime(), 500) << "re-aimed at a target half as far";
    run("shot:setVisible(false) shot:detach(nil) effects:freeEffect(shot)");
    EXPECT_EQ(effects_->activeCount(), 0u);
    EXPECT_EQ(eval("effects:newEffect('shot') ~= nil"), "true");

    EXPECT_EQ(eval("rawequal(textures:getTexture('tex/white.png'), textures:getTexture(kestrel.HashString('tex/white.png')))"),
              "true");
    EXPECT_EQ(eval("tolua.type(textures:getTexture('tex/white.png'))"), "kestrel::ITextureSurface");
    run("streak = kestrel.StreakNode() streak:setTexture(textures:getTexture('tex/white.png'))");
    EXPECT_EQ(global<StreakNode>("streak")->getTexture(), TextureMan::instance()->getTexture("tex/white.png"));
}

}  // namespace
}  // namespace kestrel
