/*
 * Checks the animators that change a node's colour, scale or shader program over time, and what
 * they report at the end. A test makes an animator for a node, sets its period, calls play() and
 * then feeds in milliseconds. Colour and shader animators are driven through the node's update();
 * the scale animator is updated directly and reaches the node through a transform unit. Listeners
 * and the script caller record their calls, so a test can check that an end is told once.
 */
#include "Kestrel/src/scene/Animator.h"

#include <gtest/gtest.h>

#include <pugixml.hpp>

#include <string>
#include <vector>

#include "Kestrel/src/scene/ColorAnimator.h"
#include "Kestrel/src/scene/ImageNode.h"
#include "Kestrel/src/scene/ScaleAnimator.h"
#include "Kestrel/src/scene/ShaderChangedAnimator.h"

namespace kestrel {
namespace {

// Keeps the pointers in the order of the calls, so a double report shows as a second entry.
class EndListener : public Animator::Listener {
public:
    void onAnimatorEnd(Animator* animator) override { ended.push_back(animator); }
    std::vector<Animator*> ended;
};

// Stands in for the script system: the names it knows and the calls it got.
class Scripts : public IAnimatorScriptCaller {
public:
    // The script caller is one static pointer shared by all animators, so the destructor must
    // clear it; otherwise a later test would call into a dead object.
    Scripts() { Animator::setScriptCaller(this); }
    ~Scripts() { Animator::setScriptCaller(nullptr); }
    void callAnimatorListener(const std::string& function, Animator* animator) override {
        calls.emplace_back(function, animator);
    }
    std::vector<std::pair<std::string, Animator*>> calls;
};

// A node that records the programs it is given.
class ShaderProbe : public Node2D {
public:
    // A null name is recorded as text, since building a std::string from a null pointer is
    // undefined.
    void applyShader(const char* name) override { programs.push_back(name ? name : "(null)"); }
    std::vector<std::string> programs;
};

// Builds an animator from one XML element; without a type attribute the result is a ScaleAnimator,
// which the callers' casts rely on. The document dies on return, so the animator must have read
// its attributes by then.
ref_ptr<Animator> scaleAnimator(Node2D* node, const char* attributes) {
    pugi::xml_document doc;
    doc.load_string((std::string("<animator ") + attributes + "/>").c_str());
    return Animator::create(doc.document_element(), node);
}

TEST(Animator, ColourBlendsOverThePeriodAndTellsItsListenersOnce) {
    ref_ptr<ImageNode> node(new ImageNode());
    ref_ptr<Animator> animator = Animator::createColorAnimator(node.get());
    auto* colour = static_cast<ColorAnimator*>(animator.get());
    colour->setColor(ColorI(255, 0, 0, 255), ColorI(0, 0, 255, 255));
    colour->setPeriod(1000);
    EndListener listener;
    colour->setListener(&listener);
    Scripts scripts;
    colour->setScriptListener("Fx.colourDone");

    // play() sets the first colour itself, before time has passed.
    colour->play(false);
    EXPECT_EQ(node->getColor(), ColorI(255, 0, 0, 255)) << "the first colour at once";
    node->update(500);
    // 255 - 127.5 and 0 + 127.5, truncated.
    EXPECT_EQ(node->getColor(), ColorI(127, 0, 127, 255));
    EXPECT_TRUE(listener.ended.empty());
    node->update(500);
    EXPECT_EQ(node->getColor(), ColorI(0, 0, 255, 255));
    EXPECT_FALSE(colour->isPlaying());
    // An update after the end must not report it again, hence exactly one call in each list below.
    node->update(500);
    ASSERT_EQ(listener.ended.size(), 1u);
    EXPECT_EQ(listener.ended[0], colour);
    ASSERT_EQ(scripts.calls.size(), 1u);
    EXPECT_EQ(scripts.calls[0].first, "Fx.colourDone");
    EXPECT_EQ(scripts.calls[0].second, colour);

    // Looping makes no difference to a colour animator; stop restores the first colour.
    colour->play(true);
    // A looping animator would wrap here and go on at 200; this one ends and reports a second
    // time.
    node->update(1200);
    EXPECT_FALSE(colour->isPlaying());
    EXPECT_EQ(listener.ended.size(), 2u);
    colour->stop();
    EXPECT_EQ(node->getColor(), ColorI(255, 0, 0, 255));
}

TEST(Animator, ANamedListenerWithoutScriptsIsSkipped) {
    ref_ptr<ImageNode> node(new ImageNode());
    ref_ptr<Animator> animator = Animator::createColorAnimator(node.get());
    // No Scripts object lives in this test, so there is nobody to pass the name to; the animator
    // must still reach its end.
    animator->setScriptListener("Nobody.home");
    animator->setPeriod(10);
    animator->play(false);
    node->update(10);
    EXPECT_FALSE(animator->isPlaying());
}

TEST(Animator, ScalePulsesUpAndBack) {
    ref_ptr<Node2D> node(new Node2D());
    ref_ptr<Animator> animator = scaleAnimator(node.get(), R"(time="100" s="1, 1" e="2, 2")");
    ASSERT_TRUE(animator);
    auto* scale = static_cast<ScaleAnimator*>(animator.get());
    ASSERT_NE(scale->scaleUnit(), nullptr);
    // The animator puts its unit into the node's first scale slot, and changing that unit is how
    // it scales the node.
    EXPECT_EQ(node->getTransformUnit(TU_SCALE, 0), scale->scaleUnit());
    EXPECT_EQ(animator->getNode(), nullptr) << "it works through its unit";
    EXPECT_FALSE(animator->isPlaying());

    animator->play(true);
    // The first half of the 100 ms goes up and the second half comes back: 25 ms is halfway to 2,
    // 50 ms is the peak, 75 ms is halfway back and 100 ms is the start scale again.
    const float expected[] = {1.5f, 2.0f, 1.5f, 1.0f};
    for (float want : expected) {
        animator->update(25);
        EXPECT_FLOAT_EQ(scale->scaleUnit()->getScale()->x, want);
        EXPECT_FLOAT_EQ(scale->scaleUnit()->getScale()->y, want);
    }
    EXPECT_FALSE(animator->isPlaying()) << "looping or not, it ends";
    // The unit drives the node's matrix.
    Vector2F p(1, 1);
    animator->play(false);
    // Half of the period is the peak, so the node's matrix takes (1, 1) to (2, 2).
    animator->update(50);
    node->getWorldTransform().transformVector2D(p);
    EXPECT_EQ(p, Vector2F(2, 2));
    animator->stop();
    EXPECT_EQ(*scale->scaleUnit()->getScale(), Vector2F(1, 1));

    // Absent attributes: 100 ms from (0, 0) to (0, 0).
    ref_ptr<Animator> plain = scaleAnimator(node.get(), "");
    EXPECT_EQ(plain->getPeriod(), 100u);
    EXPECT_EQ(static_cast<ScaleAnimator*>(plain.get())->endScale(), Vector2F(0, 0));
}

// The program follows the number of whole frame times passed: 50 / 100 is 0 and gives A, 100 and
// 150 give 1 and B, 200 gives 2 and A again. It is applied on each tick, even when it has not
// changed.
TEST(Animator, ALoopingShaderAnimatorAlternatesAndWrapsSilently) {
    ref_ptr<ShaderProbe> node(new ShaderProbe());
    ref_ptr<Animator> animator = Animator::createShaderChangedAnimator(node.get());
    static_cast<ShaderChangedAnimator*>(animator.get())->setShader("A", "B", false);
    animator->setPeriod(1000);
    animator->setFrameTime(100);
    EndListener listener;
    animator->setListener(&listener);
    animator->play(true);
    // Twelve ticks of 50 end at 600, which is why the step of 400 further down lands exactly on
    // the period.
    for (int i = 0; i < 12; ++i) node->update(50);
    // elapsed 50, 100, ..., 550: A, B, B, A, A, B, ...
    const std::vector<std::string> expected = {"A", "B", "B", "A", "A", "B", "B", "A", "A", "B", "B", "A"};
    EXPECT_EQ(node->programs, expected);
    node->programs.clear();
    node->update(400);  // 1000: wraps to 0
    EXPECT_EQ(node->programs, std::vector<std::string>{"A"});
    EXPECT_EQ(animator->getElapsed(), 0u);
    EXPECT_TRUE(animator->isPlaying());
    // The wrap is not an end, so the listener hears nothing while the animator loops.
    EXPECT_TRUE(listener.ended.empty());

    animator->stop();
    // Stopping puts the first program back, whichever one was showing.
    EXPECT_EQ(node->programs.back(), "A");
    EXPECT_FALSE(animator->isPlaying());
}

TEST(Animator, PeriodsAndFrameTimesOfZero) {
    // A colour animator of no length ends at once on its second colour.
    ref_ptr<ImageNode> image(new ImageNode());
    ref_ptr<Animator> colour = Animator::createColorAnimator(image.get());
    static_cast<ColorAnimator*>(colour.get())->setColor(ColorI::Red, ColorI::Blue);
    EndListener listener;
    colour->setListener(&listener);
    colour->play(false);
    // Even a tick of 0 ms completes a period of 0, and the result is the second colour, not the
    // first.
    image->update(0);
    EXPECT_EQ(image->getColor(), ColorI::Blue);
    EXPECT_EQ(listener.ended.size(), 1u);

    // A scale pulse of no length ends on its start scale.
    ref_ptr<Node2D> node(new Node2D());
    ref_ptr<Animator> scale = scaleAnimator(node.get(), R"(time="0" s="1, 1" e="3, 3")");
    scale->play(false);
    // The pulse ends where it began, so with no length it goes straight to (1, 1) and does not
    // show (3, 3).
    scale->update(16);
    EXPECT_FALSE(scale->isPlaying());
    EXPECT_EQ(*static_cast<ScaleAnimator*>(scale.get())->scaleUnit()->getScale(), Vector2F(1, 1));

    // A shader animator with frame time 0 switches on every tick.
    ref_ptr<ShaderProbe> probe(new ShaderProbe());
    ref_ptr<Animator> shader = Animator::createShaderChangedAnimator(probe.get());
    static_cast<ShaderChangedAnimator*>(shader.get())->setShader("A", "B", false);
    shader->setPeriod(1000);
    // With no frame time there is nothing to divide the elapsed time by, so the two programs take
    // turns from tick to tick, beginning with A.
    shader->setFrameTime(0);
    shader->play(true);
    for (int i = 0; i < 4; ++i) probe->update(16);
    EXPECT_EQ(probe->programs, (std::vector<std::string>{"A", "B", "A", "B"}));
}

// A plain Node2D has no colour to set. The animator still counts its time and ends after 100 ms,
// so whoever waits for the end is not left hanging.
TEST(Animator, AColourAnimatorOnANodeWithoutColourDoesNothing) {
    ref_ptr<Node2D> node(new Node2D());
    ref_ptr<Animator> animator = Animator::createColorAnimator(node.get());
    animator->setPeriod(100);
    animator->play(false);
    node->update(100);
    EXPECT_FALSE(animator->isPlaying());
}

}  // namespace
}  // namespace kestrel
