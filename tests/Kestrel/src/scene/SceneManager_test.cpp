/*
 * Drives a real SceneManager over temporary files: building node trees, refusing bad ones, parking
 * and removing nodes, drawing, picking, lending out UI renderers, and starting and stopping. Work
 * the manager does on its timer, such as removing dying nodes and filling the batches, happens
 * when a test calls tick(40). The drawing tests hang images under the root and read the main
 * renderer's batches afterwards. Refusals and warnings are checked through captured output, where
 * the choice of stdout or stderr is part of what is tested.
 */
#include "Kestrel/src/scene/SceneManager.h"

#include <gtest/gtest.h>

#include <pugixml.hpp>

#include <string>

#include "Kestrel/src/scene/AnimationLib.h"
#include "Kestrel/src/scene/ImageNode.h"
#include "Kestrel/src/scene/ParticleNode.h"
#include "Kestrel/src/scene/TextureMan.h"
#include "Kestrel/src/scene/WrenRender.h"
#include "tests/Kestrel/src/scene/SceneFixture.h"
#include "wren/nodes/Node.h"

namespace kestrel {
namespace {

using test::capturedStderr;

class SceneManagerTest : public test::SceneTest {
protected:
    // An image node with a square of its own texture, under the root.
    ImageNode* image(const std::string& name, int layer, int z) {
        const std::string file = "tex/" + name + ".png";
        // Each image has a texture file named after it, so the batches can be told apart by
        // texture name.
        EXPECT_TRUE(write(file, test::solidPng(2, 2, 50, 50, 50)));
        ref_ptr<Node2D> node = manager_->createNode2D(name, Node2D::KIND_IMAGE);
        auto* img = static_cast<ImageNode*>(node.get());
        // One triangle, so an image adds 3 vertices to the renderer.
        img->resizeVertex(3);
        img->setTexture(HashString(file));
        img->setLayer(layer);
        img->setZ(z);
        // The root's reference keeps the image alive once the local one is gone, which is why a
        // plain pointer can be returned.
        manager_->rootNode()->addChild(img);
        return img;
    }
    // Lists the texture names in drawing order, each followed by a space, with "-" for a batch
    // without texture.
    std::string batchTextures() const {
        std::string out;
        for (const WrenRender::Batch& batch : manager_->mainRender()->batches()) {
            out += (batch.first.texture ? batch.first.texture->getName().str() : "-") + " ";
        }
        return out;
    }

};

// The kind comes from the "t" attribute; the root's tag name plays no part.
TEST_F(SceneManagerTest, NodeFilesBuildTheirTreeByType) {
    ASSERT_TRUE(write("datafiles/scene/nodes/tree.x", R"(<anything t="scene2d.node" id="root">
        <node t="scene2d.sprite" id="sprite"><sprite v0="0, 0" v1="0, 1" v2="1, 1" v3="1, 0"/></node>
        <node t="scene2d.image" id="image"/>
        <node t="scene2d.progress" id="progress"/>
        <node t="scene2d.text" id="text"/>
        <node t="scene2d.uvimage" id="uv"><UVImage v0="0, 0" v1="0, 1" v2="1, 1" v3="1, 0"/></node>
        <node t="scene2d.streaknode" id="streak"/>
        <node t="scene2d.node" id="plain"><node t="scene2d.image" id="deeper"/></node>
    </anything>)"));
    ref_ptr<Node2D> root;
    capturedStderr([&] { root = manager_->createNode2D(std::string("datafiles/scene/nodes/tree.x")); });
    ASSERT_TRUE(root);
    EXPECT_EQ(root->getName(), "root");
    struct Case {
        const char* path;
        int type;
    } cases[] = {{"sprite", 1}, {"image", 2}, {"progress", 3}, {"text", 4}, {"uv", 8}, {"streak", 5}, {"plain", 0}, {"plain.deeper", 2}};
    for (const Case& c : cases) {
        // The path starts below the root, so the root's own name is not in it, and a dot leads one
        // level down.
        Node2D* node = root->findChildByFullId(c.path);
        ASSERT_NE(node, nullptr) << c.path;
        EXPECT_EQ(node->getType(), c.type) << c.path;
        EXPECT_EQ(node->getSceneManager(), manager_) << c.path;
    }
    auto* img = static_cast<ImageNode*>(root->findChildByFullId("image"));
    // An image element without further settings gives a node with neither corners nor texture.
    EXPECT_TRUE(img->vertices().empty());
    EXPECT_EQ(img->getTexture(), nullptr);

    EXPECT_FALSE(manager_->createNode2D(std::string("datafiles/scene/nodes/none.x")));
}

// Node files may arrive by download and nest as deep as they say; they are read
// recursively, so a tree deeper than the limit is refused whole, with a log line,
// rather than running the stack out.
TEST_F(SceneManagerTest, NodeFilesNestedTooDeepAreRefused) {
    // Builds a single chain, so the number of levels is also the number of nodes.
    const auto nested = [](int levels) {
        std::string xml;
        for (int i = 0; i < levels; ++i) xml += "<node t=\"scene2d.node\" id=\"n\">";
        for (int i = 0; i < levels; ++i) xml += "</node>";
        return xml;
    };
    // The limit of 256 itself still loads and 257 does not. The case of 20000 shows that the
    // refusal comes before the depth can exhaust the stack.
    struct Case {
        int levels;
        bool loads;
    } cases[] = {{1, true}, {SceneManager::kMaxNodeDepth, true}, {SceneManager::kMaxNodeDepth + 1, false}, {20000, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.levels);
        ASSERT_TRUE(write("datafiles/scene/nodes/deep.x", nested(c.levels)));
        ref_ptr<Node2D> root;
        const std::string log = capturedStderr([&] { root = manager_->createNode2D(std::string("datafiles/scene/nodes/deep.x")); });
        ASSERT_EQ(bool(root), c.loads);
        if (c.loads) {
            EXPECT_EQ(log, "");
            // The root counts as level one.
            int depth = 1;
            for (Node2D* node = root.get(); !node->children().empty(); node = node->children()[0].get()) ++depth;
            EXPECT_EQ(depth, c.levels);
        } else {
            EXPECT_NE(log.find("node n: nested deeper than 256 levels; not loaded"), std::string::npos) << log;
        }
    }
    // A node file named inside the tree counts on from where it is named.
    ASSERT_TRUE(write("datafiles/scene/nodes/half.x", nested(200)));
    std::string twice = "<node t=\"scene2d.particle\" id=\"p\"><ParitlceInfo poolSize=\"1\">"
                        "<node ref=\"datafiles/scene/nodes/half.x\"/></ParitlceInfo></node>";
    // 100 wrappers and the particle node make 101 levels, and the file it names adds 200. The sum
    // of 301 is over 256 although each file would load alone, and the outer file is refused as a
    // whole.
    for (int i = 0; i < 100; ++i) twice = "<node t=\"scene2d.node\" id=\"n\">" + twice + "</node>";
    ASSERT_TRUE(write("datafiles/scene/nodes/twice.x", twice));
    capturedStderr([&] { EXPECT_FALSE(manager_->createNode2D(std::string("datafiles/scene/nodes/twice.x"))); });
}

// Names inside node files, scene configurations and libraries stay among the
// program's files: a name leading out is one log line and loads nothing.
TEST_F(SceneManagerTest, NamesInsideFilesStayInTheProgramsFolders) {
    // Beside the bundle and the writable folder, reachable by "../" from either.
    ASSERT_TRUE(write("../outside.x", R"(<n t="scene2d.node" id="outside"/>)"));
    // These files really exist, so a null result below cannot come from a missing file.
    ASSERT_TRUE(write("../outside.png", test::solidPng(2, 2, 255, 0, 0)));
    ASSERT_TRUE(write("../anim.xml", R"(<AnimationLib><s id="outside"><frame v0="0, 0" p0="0, 0"/></s></AnimationLib>)"));
    // An absolute path that climbs out of the bundle is tried as well as the relative ones.
    const std::string outside = test::TestFolders::get().bundle() + "/../outside.x";
    // Gives the complete line, so comparing for equality also proves that nothing else was
    // printed.
    const auto refusal = [](const char* what, const std::string& name) {
        return "wren: " + std::string(what) + ": \"" + name + "\" lies outside the program's files; not loaded\n";
    };

    struct Case {
        std::string name;
        bool refused;
    } files[] = {{"../outside.x", true}, {"../../outside.x", true}, {outside, true}, {"datafiles/../../outside.x", true}};
    for (const Case& c : files) {
        SCOPED_TRACE(c.name);
        ref_ptr<Node2D> node;
        // The refusal belongs on stdout and stderr must stay empty, so the two are captured
        // separately.
        testing::internal::CaptureStdout();
        const std::string errors = capturedStderr([&] { node = manager_->createNode2D(c.name); });
        EXPECT_EQ(testing::internal::GetCapturedStdout(), refusal("node file", c.name));
        EXPECT_EQ(errors, "");
        EXPECT_FALSE(node);
    }

    // A particle's node file and an image's texture named by a node file.
    ASSERT_TRUE(write("datafiles/scene/nodes/names.x", R"(<n t="scene2d.node" id="root">
        <node t="scene2d.particle" id="p"><ParitlceInfo poolSize="3"><node ref="../outside.x"/></ParitlceInfo></node>
        <node t="scene2d.uvimage" id="uv"><UVImage file="../outside.png" v0="0, 0" v1="0, 1" v2="1, 1" v3="1, 0"/></node>
    </n>)"));
    ref_ptr<Node2D> root;
    testing::internal::CaptureStdout();
    // Three particles are asked for, yet the refusal is expected once, followed by the one for the
    // texture.
    capturedStderr([&] { root = manager_->createNode2D(std::string("datafiles/scene/nodes/names.x")); });
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              refusal("node file", "../outside.x") + refusal("texture", "../outside.png"));
    ASSERT_TRUE(root);
    // The particle node is still part of the tree, with an empty pool.
    EXPECT_EQ(static_cast<ParticleNode*>(root->findChildByFullId("p"))->poolSize(), 0u);
    // A refused name still yields a texture object, but one with id 0.
    ITextureSurface* texture = TextureMan::instance()->getTexture("../outside.png");
    EXPECT_EQ(texture->getTextureId(), 0u);

    // Animation libraries named by the scene configuration: the refusal is the one line.
    ASSERT_TRUE(write("cfg/scene.cfg", R"(<Scene><Lib value="../../anim.xml"/></Scene>)"));
    testing::internal::CaptureStdout();
    // A library that is refused does not make init fail.
    const std::string warnings = capturedStderr([&] { ASSERT_TRUE(manager_->init("cfg/scene.cfg")); });
    // The library's name is joined to the folder of the configuration before it is checked, so the
    // message shows the joined path.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), refusal("animation library", "cfg/../../anim.xml"));
    EXPECT_EQ(warnings, "");
    EXPECT_EQ(manager_->getAnimationLib()->find(HashString("outside")), nullptr);
}

// An unknown kind, given by name or by number, gives null rather than a plain node.
TEST_F(SceneManagerTest, TheFactoryKnowsItsKindsOnly) {
    EXPECT_FALSE(manager_->createNode2D("n", std::string("scene2d.nothing")));
    EXPECT_FALSE(manager_->createNode2D("n", 9));
    EXPECT_FALSE(manager_->createNode2D("n", -1));
    ref_ptr<Node2D> spline = manager_->createNode2D("line", 5);
    ASSERT_TRUE(spline);
    EXPECT_EQ(spline->getType(), 5);
    EXPECT_EQ(spline->getName(), "line");
    EXPECT_FALSE(manager_->createNode2D("n", std::string("")));
    // Elements the manager cannot build are reported, not half built.
    pugi::xml_document doc;
    // The element has an id but no kind, so there is nothing to build it from.
    doc.load_string(R"(<n id="x"/>)");
    const std::string log = capturedStderr([&] { EXPECT_FALSE(manager_->loadNode2D(doc.document_element())); });
    EXPECT_NE(log.find("without \"t\""), std::string::npos) << log;
}

TEST_F(SceneManagerTest, ParkedNodesComeBackNewestFirst) {
    // Both nodes share a name, and parked nodes are looked up by the hash of their name.
    ref_ptr<Node2D> first = manager_->createNode2D("house", Node2D::KIND_NODE);
    ref_ptr<Node2D> second = manager_->createNode2D("house", Node2D::KIND_NODE);
    manager_->addUnlinkNode(first.get());
    manager_->addUnlinkNode(second.get());
    // Null is ignored: the lookups below find just the two nodes.
    manager_->addUnlinkNode(nullptr);
    const uint32_t id = HashString("house").id();
    // getUnlinkNode looks at the oldest parked node and leaves it there, while unlinkNodeById
    // takes out the newest.
    EXPECT_EQ(manager_->getUnlinkNode(id), first.get());
    EXPECT_EQ(manager_->unlinkNodeById(id).get(), second.get());
    EXPECT_EQ(manager_->unlinkNodeById(id).get(), first.get());
    EXPECT_FALSE(manager_->unlinkNodeById(id));
    EXPECT_EQ(manager_->getUnlinkNode(id), nullptr);
    EXPECT_FALSE(manager_->unlinkNodeById(HashString("other").id()));

    // Parking drops a sprite's texture; removing all frees the parked subtrees.
    ref_ptr<Node2D> child = manager_->createNode2D("kid", Node2D::KIND_NODE);
    first->addChild(child.get());
    manager_->addUnlinkNode(first.get());
    // The test still holds both nodes, so the missing parent afterwards shows that the subtree was
    // taken apart and not merely let go.
    manager_->removeAllUnlinkNode();
    EXPECT_EQ(child->getParent(), nullptr);
    EXPECT_EQ(manager_->getUnlinkNode(id), nullptr);
}

TEST_F(SceneManagerTest, ADyingNodeAddedTwiceIsRemovedOnce) {
    ref_ptr<Node2D> node = manager_->createNode2D("dying", Node2D::KIND_NODE);
    manager_->rootNode()->addChild(node.get());
    manager_->addDeadingNode(node.get());
    manager_->addDeadingNode(node.get());
    manager_->addDeadingNode(nullptr);
    // The list keeps duplicates but not null.
    EXPECT_EQ(manager_->dyingCount(), 2u);
    // The first entry takes the node off the root. The second finds no parent left, which costs a
    // log line and nothing more.
    const std::string log = capturedStderr([&] { tick(40); });
    EXPECT_EQ(node->getParent(), nullptr);
    EXPECT_EQ(manager_->rootNode()->childCount(), 0u);
    EXPECT_EQ(manager_->dyingCount(), 0u);
    EXPECT_NE(log.find("try remove from parent, but parent is null."), std::string::npos) << log;
    EXPECT_EQ(node->getRefCount(), 1) << "the list let go of it";
}

// The z values run against the layers, so sorting by z would put "five" before "two". The image on
// layer -1 is not drawn.
TEST_F(SceneManagerTest, LayersDrawInAscendingOrderWhateverTheirZ) {
    image("five", 5, -10);
    image("two", 2, 10);
    image("unqueued", -1, 0);
    ImageNode* three = image("three", 3, 0);
    // A child is drawn through its queued parent.
    ref_ptr<Node2D> kid = manager_->createNode2D("kid", Node2D::KIND_IMAGE);
    auto* kidImage = static_cast<ImageNode*>(kid.get());
    kidImage->resizeVertex(3);
    // Shares its texture with "two", which makes the batch order below telling.
    kidImage->setTexture(HashString("tex/two.png"));
    three->addChild(kidImage);
    tick(40);
    // The kid comes right after its parent. It starts a batch of its own although its texture was
    // used before, because the batch of "three" lies between.
    EXPECT_EQ(batchTextures(), "tex/two.png tex/three.png tex/two.png tex/five.png ");
    // One group each for layers 2, 3 and 5.
    EXPECT_EQ(manager_->layerGroups().size(), 3u);

    // Another tick rebuilds the batches instead of adding to them.
    tick(40);
    EXPECT_EQ(manager_->mainRender()->batches().size(), 4u);
}

TEST_F(SceneManagerTest, WithRenderingOffTheLastBatchesStay) {
    image("one", 0, 0);
    tick(40);
    const uint32_t vertices = manager_->mainRender()->usedVertices();
    EXPECT_EQ(vertices, 3u);
    manager_->enableRender(false);
    // With rendering off, a tick neither adds to the batches nor empties them.
    tick(40);
    tick(40);
    EXPECT_EQ(manager_->mainRender()->usedVertices(), vertices);
    manager_->enableRender(true);
    tick(40);
    // Still 3 and not 6: the batches are filled afresh once rendering is on again.
    EXPECT_EQ(manager_->mainRender()->usedVertices(), vertices);
}

TEST_F(SceneManagerTest, OnTopNodesFollowEveryLayer) {
    ImageNode* top = image("top", 0, 0);
    image("late", 9, 0);
    // Being on top outweighs the layer, so layer 0 is drawn after layer 9.
    top->setOnTop(true);
    tick(40);
    EXPECT_EQ(batchTextures(), "tex/late.png tex/top.png ");
}

TEST_F(SceneManagerTest, GroundProjectionAndCameraConversions) {
    float p[3] = {0, 10, 0};
    EXPECT_TRUE(manager_->projectToGround(p));
    // The numbers fit a line from an eye at (-100, 150, 100) through the point down to y = 0. The
    // point lies 140 below the eye, so the line goes on by 10 / 140 of its length, and 100 / 14 =
    // 7.142857 in x and minus that in z.
    EXPECT_NEAR(p[0], 7.142857f, 1e-5f);
    EXPECT_FLOAT_EQ(p[1], 0.0f);
    EXPECT_NEAR(p[2], -7.142857f, 1e-5f);
    // At the height of the eye the line does not reach the ground, so the call reports false and
    // leaves the point as it was.
    float level[3] = {3, 150, 4};
    EXPECT_FALSE(manager_->projectToGround(level));
    EXPECT_FLOAT_EQ(level[0], 3);
    EXPECT_FLOAT_EQ(level[2], 4);

    ASSERT_NE(manager_->getCamera(), nullptr);
    manager_->reset();
    EXPECT_EQ(manager_->getCamera(), nullptr);
    // Without a camera the conversions leave the output alone, so these values must survive both
    // calls.
    Vector2F out(-5, -5);
    manager_->toScene({10, 10}, out);
    manager_->toScreen({10, 10}, out);
    EXPECT_EQ(out, Vector2F(-5, -5));
}

// The root has no pick attribute, yet its children are searched. Where boxes lie inside each other
// the deepest pickable node wins: (1, 1) is in both "a" and "inner".
TEST_F(SceneManagerTest, PickingFollowsPickableBoxesDownwards) {
    ASSERT_TRUE(write("pick.x", R"(<n t="scene2d.node" id="root">
        <node t="scene2d.sprite" id="a" pick="1"><sprite v0="0, 0" v1="0, 10" v2="10, 10" v3="10, 0"/>
            <node t="scene2d.sprite" id="inner" pick="1"><sprite v0="0, 0" v1="0, 2" v2="2, 2" v3="2, 0"/></node>
        </node>
        <node t="scene2d.sprite" id="b"><sprite v0="0, 0" v1="0, 50" v2="50, 50" v3="50, 0"/></node>
    </n>)"));
    ref_ptr<Node2D> root = manager_->createNode2D(std::string("pick.x"));
    ASSERT_TRUE(root);
    Node2D* a = root->findChildByName("a");
    Node2D* inner = a->findChildByName("inner");
    EXPECT_EQ(manager_->pickNode(root.get(), {1, 1}), inner);
    // (10, 10) is the far corner of "a", outside "inner", and also inside "b", which is not
    // pickable.
    EXPECT_EQ(manager_->pickNode(root.get(), {10, 10}), a) << "bounds included";
    EXPECT_EQ(manager_->pickNode(root.get(), {30, 30}), nullptr) << "b does not take part";
    EXPECT_EQ(manager_->pickNode(nullptr, {1, 1}), nullptr);
}

TEST_F(SceneManagerTest, UIRenderersAreLentOutUpToThirtyTwo) {
    std::vector<wren::Node*> hosts;
    std::vector<wren::Node*> renders;
    ref_ptr<Node2D> subtree = manager_->createNode2D("preview", Node2D::KIND_NODE);
    for (int i = 0; i < SceneManager::kUIRenders; ++i) {
        hosts.push_back(wren::Node::create());
        // Held until the release at the end, so that the hosts outlive the calls that use them.
        hosts.back()->retain();
        renders.push_back(manager_->attachUIRender(hosts.back(), subtree.get(), 10, 0, nullptr));
        ASSERT_NE(renders.back(), nullptr) << i;
    }
    EXPECT_EQ(manager_->freeUIRenders(), 0u);
    // The same host gets its renderer again.
    EXPECT_EQ(manager_->attachUIRender(hosts[3], subtree.get(), 20, 0, nullptr), renders[3]);
    wren::Node* extra = wren::Node::create();
    // The renderer count is fixed, so one host too many gets null and a log line.
    std::string log = capturedStderr([&] { EXPECT_EQ(manager_->attachUIRender(extra, subtree.get(), 10, 0, nullptr), nullptr); });
    EXPECT_NE(log.find("all 32 UI renderers are attached"), std::string::npos);

    manager_->detachUIRender(renders[0]);
    // Detaching twice must not put the renderer on the free list twice, or two hosts could later
    // share it. The free count of 1 below checks this.
    manager_->detachUIRender(renders[0]);  // not attached any more: nothing
    manager_->detachUIRender(hosts[1]);    // not a renderer: nothing
    EXPECT_EQ(manager_->freeUIRenders(), 1u);
    EXPECT_EQ(manager_->attachedUIRenders(), 31u);
    // The host refused earlier now gets the renderer that was just given back.
    EXPECT_EQ(manager_->attachUIRender(extra, subtree.get(), 10, 0, nullptr), renders[0]);
    for (wren::Node* host : hosts) host->release();
}

TEST_F(SceneManagerTest, InitReadsLibrariesBesideTheConfiguration) {
    const char* frame = R"(<frame v0="0, 0" v1="0, 1" v2="1, 1" v3="1, 0" p0="0, 0" p1="0, 1" p2="1, 1" p3="1, 0"/>)";
    ASSERT_TRUE(write("cfg/anim/a.xml", std::string("<AnimationLib><s id=\"a\">") + frame + "</s></AnimationLib>"));
    // Library names are relative to the folder of the configuration, so "anim/a.xml" is read from
    // cfg/anim. An element without a value is passed over and the ones after it are still read.
    ASSERT_TRUE(write("cfg/scene.cfg", R"(<Scene><Lib value="anim/a.xml"/><Skipped/><Lib value="anim/missing.xml"/></Scene>)"));
    // The fixture has already run init with an empty configuration, so this also covers a second
    // init. A library that cannot be read costs a log line, but init still succeeds.
    std::string log = capturedStderr([&] { ASSERT_TRUE(manager_->init("cfg/scene.cfg")); });
    EXPECT_NE(log.find("animation library 'anim/missing.xml' could not be read"), std::string::npos) << log;
    EXPECT_NE(manager_->getAnimationLib()->find(HashString("a")), nullptr);
    EXPECT_EQ(manager_->rootNode()->getName(), "_ROOT_NODE");
    EXPECT_EQ(director_->getCustomRender(), manager_->mainRender());
    // A missing configuration does make init fail, unlike a missing library.
    EXPECT_FALSE(manager_->init("cfg/none.cfg"));

    // The director goes on after the manager has shut down, so its pointer to the renderer has to
    // be cleared here.
    manager_->shutdown();
    EXPECT_EQ(director_->getCustomRender(), nullptr) << "the director never calls a renderer that is gone";
    EXPECT_EQ(manager_->rootNode(), nullptr);
}

}  // namespace
}  // namespace kestrel
