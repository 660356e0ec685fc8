/*
 * Checks what image nodes hand to the renderer: which vertices, texture coordinates, colour and
 * texture go out, and how many. Nothing is drawn; submit passes a node a recording renderer and
 * returns the calls it caught, so an empty result means the node submitted nothing. Plain
 * ImageNode objects are built in code, while the scrolling UVImageNode objects come from XML
 * through the scene manager, which sets their vertices and speed.
 */
#include "Kestrel/src/scene/ImageNode.h"

#include <gtest/gtest.h>

#include <pugixml.hpp>

#include "Kestrel/src/scene/SceneManager.h"
#include "Kestrel/src/scene/TextureSurface.h"
#include "Kestrel/src/scene/UVImageNode.h"
#include "tests/Kestrel/src/scene/SceneFixture.h"

namespace kestrel {
namespace {

// Image nodes handed straight to a recording renderer; their textures are surfaces
// that were never read, which is all a submission looks at.
class ImageNodeTest : public ::testing::Test {
protected:
    // The recorder lives for one submission, so calls from earlier submissions do not pile up in
    // the result.
    std::vector<test::Submission> submit(Renderable* drawable) {
        test::RecordingRender recorder;
        drawable->submitRender(&recorder);
        return recorder.calls;
    }
    // The attribute text is pasted into a one-node document, so it must be valid XML. The cast is
    // unchecked and holds because the type is fixed to scene2d.uvimage here. A second ref_ptr can
    // be made from the raw pointer because the reference count is kept in the node.
    ref_ptr<UVImageNode> uvImage(const std::string& attributes) {
        pugi::xml_document doc;
        doc.load_string(("<node t=\"scene2d.uvimage\" id=\"water\"><UVImage " + attributes + "/></node>").c_str());
        ref_ptr<Node2D> node = manager_.loadNode2D(doc.document_element());
        return ref_ptr<UVImageNode>(static_cast<UVImageNode*>(node.get()));
    }

    SceneManager manager_;
    ref_ptr<ITextureSurface> texture_{new TextureSurface("t.png")};
};

TEST_F(ImageNodeTest, VerticesGoOutTransformedWithTheirTextureCoordinates) {
    ref_ptr<ImageNode> image(new ImageNode());
    image->resizeVertex(4);
    const Vector2F corners[] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
    for (int i = 0; i < 4; ++i) image->setVertex(corners[i], corners[i], i);
    image->setVertex({9, 9}, {9, 9}, 4);  // outside: ignored
    EXPECT_TRUE(submit(image.get()).empty()) << "no texture, nothing drawn";

    image->setTexture(texture_.get());
    image->setColor(ColorI(1, 2, 3, 4));
    image->addTransformUnit(TU_TRANSLATE)->setTranslate({10, 20});
    const auto calls = submit(image.get());
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].count, 4);
    // The corner (1, 1) is moved by (10, 20) to (11, 21), while its texture coordinate stays (1,
    // 1): the node's transform applies to positions and not to texture coordinates.
    EXPECT_EQ(calls[0].positions[2], Vector2F(11, 21));
    EXPECT_EQ(calls[0].uvs[2], Vector2F(1, 1));
    EXPECT_EQ(calls[0].colour, ColorI(1, 2, 3, 4));
    EXPECT_EQ(calls[0].texture, texture_.get());
    EXPECT_EQ(calls[0].program, nullptr);
}

TEST_F(ImageNodeTest, TheVertexCountLimitsWhatIsSubmitted) {
    ref_ptr<ImageNode> image(new ImageNode());
    image->resizeVertex(6);
    image->setTexture(texture_.get());
    // A count from 1 to 6 is taken as it is, zero or a negative count means the whole array, and
    // 40 is cut to the 6 vertices there are.
    struct Case {
        int vertexNum;
        int submitted;
    } cases[] = {{3, 3}, {0, 6}, {-1, 6}, {6, 6}, {40, 6}};
    for (const Case& c : cases) {
        image->setVertexNum(c.vertexNum);
        const auto calls = submit(image.get());
        ASSERT_EQ(calls.size(), 1u) << c.vertexNum;
        EXPECT_EQ(calls[0].count, c.submitted) << c.vertexNum;
    }
    // Never more than the texture coordinates either.
    image->vertices().resize(8);
    // The vertex array has grown to 8 by itself, but resizeVertex left 6 texture coordinates, and
    // the smaller number wins.
    image->setVertexNum(-1);
    EXPECT_EQ(submit(image.get())[0].count, 6);
}

TEST_F(ImageNodeTest, ScrollingImagesFromNodeFiles) {
    // 0.5 units a second: 0.02 per 40 ms tick.
    ref_ptr<UVImageNode> water = uvImage(R"(v0="0, 0" v1="0, 1" v2="1, 1" v3="1, 0" enable="1" speed="0.5, 0" file="none.png")");
    ASSERT_TRUE(water);
    EXPECT_EQ(water->getType(), Node2D::KIND_UVIMAGE);
    EXPECT_EQ(water->vertices().size(), 4u);
    water->update(40);
    EXPECT_NEAR(water->texcoord(0)->x, 0.02f, 1e-6f);
    // Coordinates run past 1 and are not wrapped back at this point: 1 + 0.02 = 1.02. The y value
    // stands still because the speed has no y part.
    EXPECT_NEAR(water->texcoord(2)->x, 1.02f, 1e-6f);
    EXPECT_FLOAT_EQ(water->texcoord(2)->y, 1.0f);
    // A hidden one keeps scrolling.
    water->setVisible(false);
    water->update(40);
    EXPECT_NEAR(water->texcoord(0)->x, 0.04f, 1e-6f);

    // Scrolling needs both the flag and a speed. With both, the second row would have moved by a
    // whole unit in the 1000 ms update.
    struct Case {
        const char* name;
        const char* attributes;
    } still[] = {
        {"enabled without speed", R"(v0="0, 0" enable="1")"},
        {"speed but not enabled", R"(v0="0, 0" speed="1, 1")"},
    };
    for (const Case& c : still) {
        ref_ptr<UVImageNode> node = uvImage(c.attributes);
        node->update(1000);
        EXPECT_EQ(*node->texcoord(0), Vector2F(0, 0)) << c.name;
    }

    ref_ptr<ImageNode> target(new ImageNode());
    // A scrolling image refuses to be copied this way and leaves the target untouched, as its
    // empty name shows.
    EXPECT_FALSE(water->copyImageTo(target.get()));
    EXPECT_EQ(target->getName(), "");
}

TEST_F(ImageNodeTest, AScrollingImageOfMoreThanFourVerticesDrawsFour) {
    // All six vertices are given in the file, yet a scrolling image submits one quad of the first
    // four, unlike a plain image, which sends its whole array.
    ref_ptr<UVImageNode> wide = uvImage(R"(v0="0, 0" v1="0, 1" v2="1, 1" v3="1, 0" v4="2, 0" v5="2, 1" enable="1")");
    wide->setTexture(texture_.get());
    const auto calls = submit(wide.get());
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].count, 4);
}

TEST_F(ImageNodeTest, CopyingAnImage) {
    ref_ptr<ImageNode> image(new ImageNode());
    image->setId(HashString("img"));
    image->resizeVertex(3);
    image->setVertexUV({0.5f, 0.5f}, 1);
    image->setTexture(texture_.get());
    image->setColor(ColorI(9, 9, 9, 9));
    image->setVertexNum(2);
    // The target needs no resizing beforehand: copying brings over three vertices along with the
    // texture coordinates.
    ref_ptr<ImageNode> copy(new ImageNode());
    EXPECT_TRUE(image->copyImageTo(copy.get()));
    EXPECT_EQ(copy->getName(), "img");
    EXPECT_EQ(copy->getTexture(), texture_.get());
    EXPECT_EQ(*copy->texcoord(1), Vector2F(0.5f, 0.5f));
    EXPECT_EQ(copy->vertices().size(), 3u);
    EXPECT_EQ(copy->getColor(), ColorI(9, 9, 9, 9));
    // -1 is the value of a fresh node and stands for no limit, so the copy submits its three
    // vertices where the original stops at two.
    EXPECT_EQ(copy->getVertexNum(), -1) << "the count is not copied";
    // A clone is a plain node with the base properties.
    EXPECT_EQ(image->clone(false)->getType(), Node2D::KIND_NODE);
}

}  // namespace
}  // namespace kestrel
