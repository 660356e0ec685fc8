/*
 * Exercises a text field from the keyboard down to the pixels: limits, password mask, placeholder,
 * focus by touch, cloning and drawing. Text comes in by three ways: setText on the widget,
 * insertText straight on its renderer, and the shared keyboard dispatcher, which serves the field
 * that is attached. What happens in the renderer is kept as flags, and the field turns them into
 * events at the next frame. Tests therefore step a frame before they read the log, and clear the
 * log between parts.
 */
#include "wren/ui/TextField.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/wren/text/TextInputFixture.h"
#include "wren/text/IMEDispatcher.h"
#include "wren/ui/UIWRTextField.h"

namespace wren::ui {
namespace {

using Phase = test::WidgetTest::Phase;
using Event = TextField::EventType;

// "é" (two bytes) and "日" (three bytes).
const std::string kE = "\xC3\xA9";
// Its three bytes count as width 2, so bytes and width can be told apart, which the other letter,
// 2 in both, cannot do.
const std::string kSun = "\xE6\x97\xA5";

// The listener: a target object and its member function.
struct EventLog : Ref {
    std::vector<Event> events;
    void onEvent(Ref*, Event type) { events.push_back(type); }
};

class TextFieldTest : public test::TextInputTest {
protected:
    TextField* place(TextField* field) {
        field->setPosition(Vec2(400, 300));
        scene_->addChild(field);
        // Every field placed by a test reports to the same log, so a test with two fields has to
        // know which one it is listening to.
        field->addTargetEventListener(&log_, static_cast<TextField::SEL_TextFieldEvent>(&EventLog::onEvent));
        return field;
    }
    TextField* field() { return place(TextField::create()); }

    static void type(const std::string& text) {
        // Goes through the dispatcher, so a field must have been attached by a tap first. Tests
        // that call insertText on the renderer need no keyboard.
        IMEDispatcher::getInstance()->dispatchInsertText(text.data(), text.size());
    }
    // The text the renderer shows.
    static const std::string& shown(TextField* f) { return f->getRenderer()->Label::getString(); }

    EventLog log_;
    // Another name for the vector inside the log, so clearing this clears what the listener has
    // written.
    std::vector<Event>& events_ = log_.events;
};

TEST_F(TextFieldTest, TypedTextIsCutToTheMaximumWidthAtWholeCharacters) {
    struct Row {
        int maxLength;
        std::string before;
        std::string typed;
        std::string kept;
        const char* why;
        // Whether typing was left out, which the field tells its screen.
        bool refused = true;
    };
    // The limit counts width. With 4 and one two-byte letter present, 2 are left and "ab" fits.
    // With 3 and "a" present, one two-byte letter makes 3 and the next would make 5, so it is left
    // out whole. Text cut at a zero byte does not count as refused. The explicit length of 5 keeps
    // that byte in the string, where a plain literal would end at it.
    const Row rows[] = {
        {5, "", "abcdefg", "abcde", "seven letters keep five"},
        {5, "abcde", "x", "abcde", "nothing goes into a full field"},
        {4, kE, "abc", kE + "ab", "a two-byte letter counts 2: two letters fit"},
        {2, "", kSun + kSun + kSun, kSun, "a three-byte letter counts 2: one fits"},
        {3, "a", kE + kE, "a" + kE, "never a broken letter"},
        {3, "ab", kE, "ab", "a letter of width 2 does not fit in 1"},
        {6, "", std::string("ab\0cd", 5), "ab", "text ends at a zero byte", false},
        {5, "ab", "cde", "abcde", "up to the maximum, nothing left out", false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        TextField* f = field();
        // Set before the limit is switched on, so the row starts from exactly this text.
        f->setText(row.before);
        f->setMaxLengthEnabled(true);
        f->setMaxLength(row.maxLength);
        f->getRenderer()->insertText(row.typed.data(), row.typed.size());
        EXPECT_EQ(f->getText(), row.kept);
        EXPECT_LE(UIWRTextField::textWidth(f->getText()), row.maxLength);
        // Read before a frame runs, as the field's next frame takes the flag away.
        EXPECT_EQ(f->getRenderer()->getInputRefused(), row.refused);
        f->removeFromParent();
    }
}

TEST_F(TextFieldTest, SetTextKeepsWholeCharactersWithinTheMaximumInBytes) {
    TextField* f = field();
    f->setMaxLengthEnabled(true);
    f->setMaxLength(3);
    // 1 + 2 bytes fill the limit of 3 and the second two-byte letter is dropped. Lowered to 2, the
    // limit would cut the remaining one in half, so it goes altogether and "a" is left.
    f->setText("a" + kE + kE);
    EXPECT_EQ(f->getText(), "a" + kE);
    f->setMaxLength(2);  // applies to the text there is
    EXPECT_EQ(f->getText(), "a");
    f->setMaxLengthEnabled(false);
    // Six bytes go in whole: the limit of 2 is still stored but no longer applies.
    f->setText(kSun + kSun);
    EXPECT_EQ(f->getText(), kSun + kSun);
}

TEST_F(TextFieldTest, PasswordModeShowsTheMaskPerWidthUnit) {
    TextField* f = field();
    f->setPasswordEnabled(true);
    f->setPasswordStyleText("*");
    f->getRenderer()->insertText("abc", 3);
    EXPECT_EQ(shown(f), "***");
    EXPECT_EQ(f->getText(), "abc");
    // Deleting takes a character off the real text, and the mask is made again from what remains.
    f->getRenderer()->deleteBackward();
    EXPECT_EQ(shown(f), "**");
    f->setText(kE);
    EXPECT_EQ(shown(f), "**") << "a two-byte letter is two units wide";
    EXPECT_EQ(f->getText(), kE);

    // Only one printable ASCII character can be a mask; the widget keeps what it was given.
    for (const char* refused : {"", "ab", " ", "\x7f", "\xC3\xA9"}) {
        // The renderer goes on using "*" while the widget returns the refused string, so the two
        // getters differ after a refusal. The cases are empty, two characters, a space, the delete
        // character and a letter outside ASCII.
        f->setPasswordStyleText(refused);
        EXPECT_EQ(f->getRenderer()->getPasswordStyleText(), "*") << refused;
        EXPECT_EQ(f->getPasswordStyleText(), refused);
    }
    f->setPasswordStyleText("#");
    // A new mask is applied to the text already there: one letter of width 2 shows two signs.
    EXPECT_EQ(shown(f), "##");
}

TEST_F(TextFieldTest, KeyboardEventsArriveAFrameLater) {
    TextField* f = field();
    // Set before the tap, since the touch that attaches the field also wipes it.
    f->setPlaceHolder("your name");
    EXPECT_EQ(f->getPlaceHolder(), "your name");
    tap(Vec2(400, 300));
    EXPECT_TRUE(events_.empty()) << "nothing before the next frame";
    EXPECT_TRUE(keyboardOpen());
    EXPECT_EQ(f->getPlaceHolder(), "") << "a touch clears the placeholder";
    frames(1);
    EXPECT_EQ(events_, std::vector<Event>{Event::ATTACH_WITH_IME});

    events_.clear();
    type("hi");
    EXPECT_TRUE(events_.empty());
    frames(1);
    EXPECT_EQ(events_, std::vector<Event>{Event::INSERT_TEXT});
    EXPECT_EQ(f->getText(), "hi");

    // Several things in one frame come in a fixed order.
    events_.clear();
    // The text goes from "hi" to "h" to "h!", and the line break closes the keyboard instead of
    // being inserted. The events then come as detach, insert, delete, which is not the order in
    // which things happened, so a listener cannot rebuild the sequence from them.
    IMEDispatcher::getInstance()->dispatchDeleteBackward();
    type("!");
    type("\n");
    frames(1);
    EXPECT_EQ(events_, (std::vector<Event>{Event::DETACH_WITH_IME, Event::INSERT_TEXT, Event::DELETE_BACKWARD}));
    EXPECT_EQ(f->getText(), "h!");
    EXPECT_FALSE(keyboardOpen());

    // The placeholder is gone for good.
    f->setText("");
    // An empty field would show its placeholder here, but the first touch has replaced it with an
    // empty one.
    EXPECT_EQ(shown(f), "");
    events_.clear();
    // A flag is dropped once it has been reported, so idle frames send nothing.
    frames(3);
    EXPECT_TRUE(events_.empty());
}

// Typing past the maximum is told the next frame, after the insert, once a frame; a
// field whose screen asked nothing stays quiet, and a callback that removes the field
// is safe.
TEST_F(TextFieldTest, TypingPastTheMaximumIsToldAFrameLater) {
    TextField* f = field();
    f->setMaxLengthEnabled(true);
    f->setMaxLength(3);
    int told = 0;
    std::string heard;
    // The lambda writes to locals of this test, so they have to outlive its use. Reading the text
    // inside it shows that the accepted part is already in the field when the callback runs.
    f->setInputRefusedCallback([&](TextField* sender) {
        ++told;
        heard = sender->getText();
    });
    tap(Vec2(400, 300));
    frames(1);
    events_.clear();
    type("ab");
    frames(1);
    EXPECT_EQ(told, 0) << "within the maximum";
    // With "ab" present, "c" fills the limit and "d" is left out. The "e" that follows is refused
    // whole, and still both refusals make one call in the frame.
    type("cd");
    type("e");
    EXPECT_EQ(told, 0) << "nothing before the next frame";
    frames(1);
    EXPECT_EQ(told, 1);
    EXPECT_EQ(heard, "abc");
    // One insert for the frame of "ab" and one for the frame of "cd" and "e": several inserts
    // within a frame are reported as one.
    EXPECT_EQ(events_, (std::vector<Event>{Event::INSERT_TEXT, Event::INSERT_TEXT}));
    frames(2);
    EXPECT_EQ(told, 1) << "told once";

    f->setInputRefusedCallback([](TextField* sender) { sender->removeFromParent(); });
    // The field is still full and attached, so this letter is refused and sets off the new
    // callback.
    type("f");
    frames(1);
    EXPECT_EQ(f->getParent(), nullptr);
    f->getRenderer()->detachWithIME();

    TextField* quiet = field();
    quiet->setMaxLengthEnabled(true);
    quiet->setMaxLength(1);
    // Only "x" fits. No callback is set, yet the frame has to clear the flag, or a callback set
    // later would hear of an old refusal.
    quiet->getRenderer()->insertText("xy", 2);
    frames(1);
    EXPECT_FALSE(quiet->getRenderer()->getInputRefused()) << "the frame took the flag";
}

TEST_F(TextFieldTest, AttachCanBeReportedWithoutATouch) {
    TextField* f = field();
    // Raises the flag that leads to the event but does not open the keyboard, as the missing
    // delegate below shows.
    f->setAttachWithIME(true);
    frames(1);
    EXPECT_EQ(events_, std::vector<Event>{Event::ATTACH_WITH_IME});
    EXPECT_EQ(IMEDispatcher::getInstance()->getAttachedDelegate(), nullptr) << "only reported";
    // Flags raised while the field is off screen wait for it.
    f->retain();
    // The reference taken just before keeps the field alive while it has no parent.
    f->removeFromParent();
    f->setAttachWithIME(true);
    events_.clear();
    frames(2);
    EXPECT_TRUE(events_.empty());
    scene_->addChild(f);
    // Released only after the scene holds the field again; given up earlier, it could have been
    // the last reference.
    f->release();
    frames(1);
    EXPECT_EQ(events_, std::vector<Event>{Event::ATTACH_WITH_IME});
}

TEST_F(TextFieldTest, ATouchThatMissesTheAttachedFieldDetachesIt) {
    TextField* f = field();
    f->setSize(Size(200, 40));
    tap(Vec2(400, 300));
    frames(1);
    events_.clear();
    // Far outside the 200 x 40 box around (400, 300). The attached field has to notice a touch
    // that was not meant for it.
    tap(Vec2(100, 100));
    frames(1);
    EXPECT_EQ(events_, std::vector<Event>{Event::DETACH_WITH_IME});
    EXPECT_FALSE(keyboardOpen());
    EXPECT_EQ(IMEDispatcher::getInstance()->getAttachedDelegate(), nullptr);
}

// A field laid out wider and taller than its text (or its placeholder) takes a tap
// anywhere on its laid-out box, about the anchor its text grows from; past that box it
// takes none.
TEST_F(TextFieldTest, ATapAnywhereOnTheLaidOutFieldAttachesIt) {
    struct Row {
        const char* what;
        Vec2 anchor;
        std::string placeHolder;
        Vec2 at;  // from the field's position
        bool attaches;
    };
    // Anchored at the middle of its left side, the 300 x 40 box spans x 0 to 300 and y -20 to 20
    // from the position, so 290 is inside while 310 and -24 are not. Anchored at its centre it
    // spans x -150 to 150, which takes in -140. The same side is out of reach for a left anchor,
    // even at -10.
    const Row rows[] = {
        {"on the placeholder", Vec2(0, 0.5f), "Say", Vec2(5, 0), true},
        {"right of the placeholder", Vec2(0, 0.5f), "Say", Vec2(290, 0), true},
        {"an empty field", Vec2(0, 0.5f), "", Vec2(150, 10), true},
        {"past the laid-out box", Vec2(0, 0.5f), "Say", Vec2(310, 0), false},
        {"below the laid-out box", Vec2(0, 0.5f), "Say", Vec2(150, -24), false},
        {"left of a centred field", Vec2(0.5f, 0.5f), "Say", Vec2(-140, 0), true},
        {"left of a field anchored at its left", Vec2(0, 0.5f), "Say", Vec2(-10, 0), false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // Laid out as a layout file lays it out: its size, then its placeholder.
        TextField* f = field();
        f->setAnchorPoint(row.anchor);
        f->setSize(Size(300, 40));
        f->setPlaceHolder(row.placeHolder);
        ASSERT_TRUE(f->isIgnoreContentAdaptWithSize()) << "the box follows the text";
        // The content is narrower than 100, so a tap at 290 can only be taken by way of the
        // laid-out size.
        ASSERT_LT(f->getContentSize().width, 100.0f);
        events_.clear();
        tap(Vec2(400, 300) + row.at);
        frames(1);
        const bool attached = !events_.empty() && events_.front() == Event::ATTACH_WITH_IME;
        EXPECT_EQ(attached, row.attaches);
        // A tap that misses lets the field go before it leaves.
        tap(Vec2(10, 10));
        // Lets the detach report arrive within this row; the next row clears the log before its
        // own tap.
        frames(1);
        f->removeFromParent();
    }
}

TEST_F(TextFieldTest, AClonedFieldHasTheModelsTextLimitsMaskAndListeners) {
    TextField* model = field();
    model->setPlaceHolder("who");
    model->setMaxLengthEnabled(true);
    model->setMaxLength(4);
    model->setText("abc");
    model->setPasswordEnabled(true);
    model->setPasswordStyleText("#");
    model->setFontSize(30);
    frames(1);  // the model's own reports
    auto* copy = dynamic_cast<TextField*>(model->clone());
    ASSERT_NE(copy, nullptr);
    scene_->addChild(copy);
    EXPECT_EQ(copy->getDescription(), "TextField");
    EXPECT_EQ(copy->getPlaceHolder(), "who");
    EXPECT_EQ(copy->getText(), "abc");
    EXPECT_TRUE(copy->isMaxLengthEnabled());
    EXPECT_EQ(copy->getMaxLength(), 4);
    EXPECT_TRUE(copy->isPasswordEnabled());
    EXPECT_EQ(copy->getPasswordStyleText(), "#");
    EXPECT_EQ(copy->getFontSize(), 30);
    // The limit of 4 was copied with "abc", which leaves room for "d" alone. The mask then shows
    // four signs.
    copy->getRenderer()->insertText("defg", 4);
    EXPECT_EQ(copy->getText(), "abcd");
    EXPECT_EQ(shown(copy), "####");
    events_.clear();
    frames(1);
    // A single event also shows that the copy has flags of its own: typing into it makes the model
    // report nothing.
    EXPECT_EQ(events_, std::vector<Event>{Event::INSERT_TEXT}) << "the copy reports to the model's listener";
}

TEST_F(TextFieldTest, TheTypedTextIsDrawnInTheField) {
    TextField* f = field();
    // No placeholder is set here, so the grey letters looked for below are the ones a new field
    // brings with it.
    f->setFontSize(40);
    // Drawn before the box is read, so that the box fits the text in its new size.
    renderScene();
    const Rect box = f->getBoundingBox();
    // Equal channels mean grey, and the lower bound keeps out the black background.
    auto grey = [](const test::Color& c) { return c.r > 60 && c.r == c.g && c.g == c.b; };
    int placeholder = 0;
    // Scans a row of pixels at half the height, because where the strokes of the letters fall
    // depends on the font.
    for (int x = static_cast<int>(box.getMinX()); x < static_cast<int>(box.getMaxX()); ++x) {
        if (grey(at(static_cast<float>(x), (box.getMinY() + box.getMaxY()) / 2))) ++placeholder;
    }
    EXPECT_GT(placeholder, 0) << "the placeholder is drawn in grey";

    tap(Vec2(400, 300));
    type("WWW");
    // The colour changes between two inserts, so the last letter is typed with the new colour in
    // place.
    f->getRenderer()->setTextColor(Color4B(255, 0, 0, 255));
    type("W");
    frames(1);
    renderScene();
    // The box is read again because it follows the text, and typed letters have replaced the
    // placeholder.
    const Rect typed = f->getBoundingBox();
    int red = 0;
    for (int x = static_cast<int>(typed.getMinX()); x < static_cast<int>(typed.getMaxX()); ++x) {
        const test::Color c = at(static_cast<float>(x), (typed.getMinY() + typed.getMaxY()) / 2);
        if (c.r > 150 && c.g < 60) ++red;
    }
    EXPECT_GT(red, 10) << "the typed text, in its colour";
    // The dispatcher is a single shared instance, so the field lets go of it before the test ends.
    f->getRenderer()->detachWithIME();
}

}  // namespace
}  // namespace wren::ui
