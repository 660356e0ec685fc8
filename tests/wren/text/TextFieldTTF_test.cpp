/*
 * Exercises the text field together with the IME dispatcher, from attaching and typing to the
 * cursor and the field's destruction. Tests send input through the dispatcher or call the field
 * directly, then compare the typed text, the text the label shows, the keyboard requests and the
 * cursor's place in the node tree. Helper delegates log the notices, refuse to detach, or remove
 * their field in the middle of a callback. Cursor checks depend on stepping frames, because the
 * cursor enters the tree on a blink tick and not on attaching.
 */
#include "wren/text/TextFieldTTF.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "tests/wren/text/TextInputFixture.h"
#include "wren/text/IMEDispatcher.h"

namespace wren {
namespace {

// A delegate that writes down what the dispatcher tells it.
class Recorder : public IMEDelegate {
public:
    // The log is held by reference and shared, so entries of several recorders land in one list in
    // call order; it must outlive them all.
    Recorder(std::string name, std::vector<std::string>& log) : name_(std::move(name)), log_(log) {}
    bool canAttachWithIME() override { return true; }
    bool canDetachWithIME() override { return true; }
    void didAttachWithIME() override { note("attach"); }
    void didDetachWithIME() override { note("detach"); }
    void insertText(const char* text, size_t length) override { note("insert " + std::string(text, length)); }
    void deleteBackward() override { note("delete"); }
    void keyboardWillShow(KeyboardNotificationInfo&) override { note("will-show"); }
    void keyboardDidShow(KeyboardNotificationInfo&) override { note("did-show"); }
    void keyboardWillHide(KeyboardNotificationInfo&) override { note("will-hide"); }
    void keyboardDidHide(KeyboardNotificationInfo&) override { note("did-hide"); }

private:
    void note(const std::string& what) { log_.push_back(name_ + " " + what); }
    std::string name_;
    std::vector<std::string>& log_;
};

// A field delegate that can refuse to let go of the keyboard.
struct Holder : TextFieldDelegate {
    // True makes the field refuse to detach, which also keeps another field from attaching.
    bool keep = false;
    bool onTextFieldDetachWithIME(TextFieldTTF*) override { return keep; }
};

// A field delegate that takes its field out of the tree (its screen closes) when told
// of one kind of keyboard input.
struct Closer : TextFieldDelegate {
    // Picks the one callback that closes the field; the others just return false.
    enum class On { INSERT, DELETE, DETACH } on = On::INSERT;
    int closed = 0;
    bool onTextFieldInsertText(TextFieldTTF* sender, const char*, size_t) override { return close(sender, On::INSERT); }
    bool onTextFieldDeleteBackward(TextFieldTTF* sender, const char*, size_t) override {
        return close(sender, On::DELETE);
    }
    bool onTextFieldDetachWithIME(TextFieldTTF* sender) override { return close(sender, On::DETACH); }

private:
    // The parent check lets a field be closed once, so a second callback of the same kind does
    // nothing. The answer is false in either case, the same one Holder gives when it lets go.
    bool close(TextFieldTTF* sender, On what) {
        if (what == on && sender->getParent()) {
            sender->removeFromParent();
            ++closed;
        }
        return false;
    }
};

const Color4B kPlaceHolderGrey(127, 127, 127, 255);

class TextFieldTTFTest : public test::TextInputTest {
protected:
    // The scene holds the field once it is added, so the returned pointer stays usable until the
    // field leaves the tree and the pool is cleared.
    TextFieldTTF* field(const std::string& placeHolder = "name") {
        TextFieldTTF* made = TextFieldTTF::textFieldWithPlaceHolder(placeHolder, "Helvetica", 24);
        made->setPosition(Vec2(300, 300));
        scene_->addChild(made);
        return made;
    }
    // The text the label shows, which may be the placeholder or bullets.
    static const std::string& shown(TextFieldTTF* f) { return f->Label::getString(); }
};

TEST_F(TextFieldTTFTest, NoticesReachEveryDelegateNewestFirstAttachedOrNot) {
    std::vector<std::string> log;
    Recorder first("first", log);
    Recorder second("second", log);
    {
        // Lives in an inner scope so that it is destroyed before the will-hide notice at the end,
        // for which the expected log has entries from second and first only.
        Recorder third("third", log);
        KeyboardNotificationInfo info;
        IMEDispatcher* dispatcher = IMEDispatcher::getInstance();
        dispatcher->dispatchKeyboardWillShow(info);
        // Attaching changes who gets text but not who gets notices: the did-hide that follows
        // still reaches all three, third before second.
        ASSERT_TRUE(second.attachWithIME());
        dispatcher->dispatchKeyboardDidHide(info);
        // Text goes to the attached one only.
        dispatcher->dispatchInsertText("x", 1);
        // Neither the empty nor the null text leaves a log entry, even though the null one comes
        // with length 3.
        dispatcher->dispatchInsertText("", 0);
        dispatcher->dispatchInsertText(nullptr, 3);
        dispatcher->dispatchDeleteBackward();
        EXPECT_TRUE(second.detachWithIME());
        EXPECT_FALSE(second.detachWithIME()) << "only the attached delegate detaches";
    }
    // A delegate that is gone hears nothing more.
    KeyboardNotificationInfo info;
    IMEDispatcher::getInstance()->dispatchKeyboardWillHide(info);
    const std::vector<std::string> expected = {
        "third will-show", "second will-show", "first will-show", "second attach", "third did-hide",
        "second did-hide", "first did-hide",   "second insert x", "second delete", "second detach",
        "second will-hide", "first will-hide"};
    EXPECT_EQ(log, expected);
}

TEST_F(TextFieldTTFTest, AttachingAgainDetachesFirst) {
    std::vector<std::string> log;
    Recorder recorder("r", log);
    EXPECT_TRUE(recorder.attachWithIME());
    EXPECT_TRUE(recorder.attachWithIME());
    EXPECT_EQ(log, (std::vector<std::string>{"r attach", "r detach", "r attach"}));
    EXPECT_TRUE(recorder.detachWithIME());

    // A field blinks again after re-attaching.
    TextFieldTTF* f = field();
    ASSERT_TRUE(f->attachWithIME());
    ASSERT_TRUE(f->attachWithIME());
    EXPECT_TRUE(f->isCursorBlinking());
    EXPECT_TRUE(f->detachWithIME());
    EXPECT_FALSE(f->isCursorBlinking());
}

TEST_F(TextFieldTTFTest, InsertedTextStopsAtALineFeedWhichEndsTheInput) {
    struct Row {
        std::string typed;
        std::string kept;
        bool stillAttached;
    };
    // "ab\ncd" keeps "ab": the line feed and what follows it are dropped. The last row is five
    // bytes but three characters, so it tells a character count from a byte count.
    const Row rows[] = {
        {"ab", "ab", true},
        {std::string("ab\ncd", 5), "ab", false},
        {"\n", "", false},
        {"\xC3\xA9t\xC3\xA9", "\xC3\xA9t\xC3\xA9", true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.typed);
        TextFieldTTF* f = field();
        keyboard_->requests.clear();
        ASSERT_TRUE(f->attachWithIME());
        EXPECT_TRUE(keyboardOpen());
        IMEDispatcher::getInstance()->dispatchInsertText(row.typed.data(), row.typed.size());
        EXPECT_EQ(f->getString(), row.kept);
        EXPECT_EQ(f->getCharCount(), TextFieldTTF::countCharacters(row.kept));
        EXPECT_EQ(IMEDispatcher::getInstance()->getAttachedDelegate() == f, row.stillAttached);
        EXPECT_EQ(keyboardOpen(), row.stillAttached) << "the line feed closes the keyboard";
        // A line feed has already detached the field; the other rows do it here, so that the next
        // row starts with nothing attached.
        if (row.stillAttached) f->detachWithIME();
        f->removeFromParent();
    }
}

TEST_F(TextFieldTTFTest, DeletingTakesWholeCharactersAndAnEmptyFieldShowsThePlaceholder) {
    TextFieldTTF* f = field("who");
    f->setTextColor(Color4B(10, 200, 30, 255));
    // Two characters in three bytes: the first deleteBackward must take both bytes of the last
    // character to leave "a".
    f->setString("a\xC3\xA9");
    EXPECT_EQ(f->getCharCount(), 2);
    EXPECT_EQ(f->getTextColor(), Color4B(10, 200, 30, 255));
    f->deleteBackward();
    EXPECT_EQ(f->getString(), "a");
    EXPECT_EQ(f->getCharCount(), 1);
    f->deleteBackward();
    EXPECT_EQ(f->getString(), "");
    EXPECT_EQ(f->getCharCount(), 0);
    EXPECT_EQ(shown(f), "who");
    EXPECT_EQ(f->getTextColor(), kPlaceHolderGrey);
    f->deleteBackward();  // nothing left: nothing happens
    EXPECT_EQ(shown(f), "who");
    // A new placeholder shows at once while the field is empty, not over typed text.
    f->setPlaceHolder("nobody");
    EXPECT_EQ(shown(f), "nobody");
    f->setString("x");
    f->setPlaceHolder("ignored");
    EXPECT_EQ(shown(f), "x");
}

TEST_F(TextFieldTTFTest, SecureEntryShowsABulletPerByte) {
    TextFieldTTF* f = field();
    f->setString("\xC3\xA9");
    f->setSecureTextEntry(true);
    // The typed character takes two bytes, so two bullets are expected, each three bytes long in
    // UTF-8. Only the shown text changes; getString and getContentText go on giving what was
    // typed.
    EXPECT_EQ(shown(f), "\xE2\x80\xA2\xE2\x80\xA2");
    EXPECT_EQ(f->getString(), "\xC3\xA9");
    EXPECT_EQ(f->getContentText(), "\xC3\xA9");
    f->setSecureTextEntry(false);
    EXPECT_EQ(shown(f), "\xC3\xA9");
}

TEST_F(TextFieldTTFTest, ASecondFieldAttachesOnlyWhenTheFirstLetsGo) {
    Holder holder;
    TextFieldTTF* first = field();
    TextFieldTTF* second = field();
    first->setDelegate(&holder);
    ASSERT_TRUE(first->attachWithIME());
    frames(31);  // half a second: the cursor shows
    ASSERT_NE(first->getCursor()->getParent(), nullptr);
    EXPECT_TRUE(first->getCursor()->isVisible());

    holder.keep = true;
    EXPECT_FALSE(second->attachWithIME());
    EXPECT_EQ(IMEDispatcher::getInstance()->getAttachedDelegate(), first);
    EXPECT_TRUE(first->isCursorBlinking());

    holder.keep = false;
    EXPECT_TRUE(second->attachWithIME());
    EXPECT_EQ(IMEDispatcher::getInstance()->getAttachedDelegate(), second);
    EXPECT_FALSE(first->isCursorBlinking());
    EXPECT_FALSE(first->getCursor()->isVisible());
    EXPECT_TRUE(second->detachWithIME());
    // The holder lives on this test's stack while the scene still holds the field, so the pointer
    // is cleared before the holder goes.
    first->setDelegate(nullptr);
}

TEST_F(TextFieldTTFTest, TheCursorBlinksBesideTheFieldWhileAttached) {
    TextFieldTTF* f = field();
    Label* cursor = f->getCursor();
    ASSERT_NE(cursor, nullptr);
    EXPECT_EQ(cursor->getName(), "cursor");
    EXPECT_EQ(cursor->getParent(), nullptr);
    ASSERT_TRUE(f->attachWithIME());
    // The first blink tick comes after half a second: 29 frames stop short of it, 31 are past it,
    // and 30 more reach the next tick, which hides the cursor again.
    frames(29);
    EXPECT_EQ(cursor->getParent(), nullptr) << "no tick yet";
    frames(2);
    // The cursor is a child of the field's parent, not of the field, so it does not leave the tree
    // merely because its field does.
    EXPECT_EQ(cursor->getParent(), scene_);
    EXPECT_EQ(cursor->getLocalZOrder(), TextFieldTTF::kCursorZOrder);
    EXPECT_TRUE(cursor->isVisible());
    // Stretched to 1.4 times its height, as far as the field is tall.
    EXPECT_LE(cursor->getScaleY(), 1.4f);
    EXPECT_LE(cursor->getBoundingBox().size.height, f->getBoundingBox().size.height + 0.5f);
    frames(30);
    EXPECT_FALSE(cursor->isVisible());
    f->detachWithIME();
    EXPECT_FALSE(cursor->isVisible());
    EXPECT_FALSE(keyboardOpen());
}

// The cursor stands after the last letter, in the middle of the text's line, inside
// the field's box as its parent sees it: in a one-line box, a box that wraps, a box
// that centres its text, and an empty field (the start of the line).
TEST_F(TextFieldTTFTest, TheCursorStandsAtTheEndOfTheTextInsideTheField) {
    // Zero width and height mean no fixed box: the field is then as large as its text.
    struct Case {
        const char* what;
        unsigned width;
        unsigned height;
        TextHAlignment align;
        TextVAlignment vertical;
        const char* text;
    };
    const Case cases[] = {
        {"a line without a box", 0, 0, TextHAlignment::LEFT, TextVAlignment::TOP, "Eagle Rock"},
        {"a one-line box", 360, 44, TextHAlignment::LEFT, TextVAlignment::TOP, "Eagle Rock"},
        {"a box centring its line", 360, 44, TextHAlignment::CENTER, TextVAlignment::CENTER, "Eagle Rock"},
        {"a box the text wraps in", 160, 120, TextHAlignment::LEFT, TextVAlignment::TOP,
         "Eagle Rock of the Northern Skies"},
        {"an empty box", 360, 44, TextHAlignment::LEFT, TextVAlignment::CENTER, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TextFieldTTF* f = field("");
        f->setAnchorPoint(Vec2(0.5f, 0.5f));
        f->setDimensions(c.width, c.height);
        f->setAlignment(c.align, c.vertical);
        ASSERT_TRUE(f->attachWithIME());
        frames(31);
        // The text is set after the cursor has come up, so the cursor has to follow the change.
        // The box is read after this because in the first case its size comes from the text.
        f->setString(c.text);
        const Rect box = f->getBoundingBox();
        const Vec2 at = f->getCursor()->getPosition();
        EXPECT_GE(at.x, box.getMinX() - 0.5f);
        EXPECT_LE(at.x, box.getMaxX() + 0.5f);
        EXPECT_GE(at.y, box.getMinY() - 0.5f);
        EXPECT_LE(at.y, box.getMaxY() + 0.5f);
        if (c.height > 0) {
            const Rect caret = f->getCursor()->getBoundingBox();
            EXPECT_GE(caret.getMinY(), box.getMinY() - 0.5f) << "the cursor reaches below its field";
            EXPECT_LE(caret.getMaxY(), box.getMaxY() + 0.5f) << "the cursor reaches above its field";
            EXPECT_FLOAT_EQ(f->getCursor()->getScaleY(), 1.4f) << "a field with room gets the whole cursor";
        }
        // The branches split the five cases: the empty field, the field without a box, and the
        // other three, where the exact end of the letters is not worked out and 20 units past the
        // left edge is enough.
        if (*c.text == 0) {
            EXPECT_NEAR(at.x, box.getMinX(), 0.5f) << "an empty field's cursor is not at its start";
        } else if (c.align == TextHAlignment::LEFT && c.width == 0) {
            // The box is the text: the cursor is at its right end, mid-height.
            EXPECT_NEAR(at.x, box.getMaxX(), 1.0f);
            EXPECT_NEAR(at.y, (box.getMinY() + box.getMaxY()) / 2.0f, 1.0f);
        } else {
            // After the letters, not over the first one.
            EXPECT_GT(at.x, box.getMinX() + 20.0f);
        }
        // Y grows upwards, so the upper half has the larger y. Of the five cases only the one-line
        // box meets this condition; the wrapped one is left out by its width of 160, as its last
        // line may stand lower.
        if (c.vertical == TextVAlignment::TOP && c.height > 0 && std::strlen(c.text) > 0 && c.width > 200) {
            EXPECT_GT(at.y, (box.getMinY() + box.getMaxY()) / 2.0f) << "a top line's cursor is not in its upper half";
        }
        f->detachWithIME();
        f->removeFromParent();
    }
}

TEST_F(TextFieldTTFTest, AFieldDestroyedWhileAttachedClosesTheKeyboardAndTakesItsCursorAlong) {
    TextFieldTTF* f = field();
    ASSERT_TRUE(f->attachWithIME());
    frames(31);
    Label* cursor = f->getCursor();
    ASSERT_EQ(cursor->getParent(), scene_);
    // Counted while the cursor is in the tree, so the count must fall by two although only the
    // field is removed by hand.
    const ssize_t before = scene_->getChildrenCount();
    keyboard_->requests.clear();
    f->removeFromParent();
    pool_.clear();  // the field goes now
    EXPECT_EQ(IMEDispatcher::getInstance()->getAttachedDelegate(), nullptr);
    EXPECT_EQ(keyboard_->requests, std::vector<bool>{false});
    EXPECT_EQ(scene_->getChildrenCount(), before - 2) << "the field and its cursor";
    frames(60);  // nothing blinks any more
}

// The keyboard handling after the delegate's answer still runs on a live field, which
// goes once the frame is over.
TEST_F(TextFieldTTFTest, AFieldClosedByItsDelegateGoesCleanly) {
    struct Row {
        Closer::On on;
        const char* typed;
        bool backspace;
    };
    // In the DETACH row the line feed ends the input, which is what asks the delegate; the DELETE
    // row types first and closes on the backspace that follows.
    const Row rows[] = {{Closer::On::INSERT, "ab", false}, {Closer::On::DETACH, "ab\n", false},
                        {Closer::On::DELETE, "ab", true}};
    for (const Row& row : rows) {
        SCOPED_TRACE(static_cast<int>(row.on));
        Closer closer;
        closer.on = row.on;
        TextFieldTTF* f = field();
        f->setDelegate(&closer);
        ASSERT_TRUE(f->attachWithIME());
        pool_.clear();  // only the scene holds the field now
        IMEDispatcher::getInstance()->dispatchInsertText(row.typed, std::strlen(row.typed));
        if (row.backspace) IMEDispatcher::getInstance()->dispatchDeleteBackward();
        EXPECT_EQ(closer.closed, 1);
        // The field is out of the tree but not yet freed. This line and the detach below still use
        // it, so the pool must not be cleared before them.
        EXPECT_EQ(f->getParent(), nullptr);
        f->detachWithIME();
        // The field goes here, while its delegate still exists, so the delegate pointer needs no
        // resetting.
        pool_.clear();
        EXPECT_EQ(IMEDispatcher::getInstance()->getAttachedDelegate(), nullptr);
    }
}

TEST_F(TextFieldTTFTest, AParentDroppingItsChildrenLeavesNothingDangling) {
    // The parent drops the cursor while the field lives on.
    Node* parent = Node::create();
    scene_->addChild(parent);
    TextFieldTTF* f = TextFieldTTF::textFieldWithPlaceHolder("p", "Helvetica", 20);
    parent->addChild(f);
    // Keeps the field alive after the parent drops it; the release at the end of this part gives
    // the reference back.
    f->retain();
    ASSERT_TRUE(f->attachWithIME());
    frames(31);
    ASSERT_EQ(f->getCursor()->getParent(), parent);
    // This drops the cursor too, as it is the parent's child. The field stays attached, so the
    // blink ticks that follow run with no parent to put the cursor in.
    parent->removeAllChildren();
    pool_.clear();
    frames(31);  // the field has no parent now: the cursor stays out
    EXPECT_EQ(f->getCursor()->getParent(), nullptr);
    f->setString("still here");
    f->detachWithIME();
    f->release();

    // The parent itself goes while the field and its cursor live on.
    Node* home = Node::create();
    home->retain();
    TextFieldTTF* g = TextFieldTTF::textFieldWithPlaceHolder("q", "Helvetica", 20);
    g->retain();
    home->addChild(g);
    scene_->addChild(home);
    ASSERT_TRUE(g->attachWithIME());
    frames(31);
    ASSERT_EQ(g->getCursor()->getParent(), home);
    home->removeFromParent();
    // With the scene's reference and this one given up, the parent is gone once the pool is
    // cleared. The field is still retained, so both parent pointers must then read null and not
    // point at a destroyed node.
    home->release();
    pool_.clear();
    EXPECT_EQ(g->getParent(), nullptr);
    EXPECT_EQ(g->getCursor()->getParent(), nullptr);
    g->detachWithIME();
    g->release();
    pool_.clear();
}

}  // namespace
}  // namespace wren
