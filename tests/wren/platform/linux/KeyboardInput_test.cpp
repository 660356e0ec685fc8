/*
 * Follows keyboard frames and typed text from the window to an attached text field. SDL events
 * made by the fixture go through an EventPump to the render view, which edits the field through
 * the IME dispatcher, while a NoticeLog records the keyboard notices sent on the way. Text gets
 * through only while a field is attached, as attaching makes the view first responder and
 * detaching ends that. The frame conversion is checked apart from this with plain numbers, and a
 * last test needs a real window.
 */
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "tests/wren/platform/linux/RenderViewFixture.h"
#include "wren/platform/linux/Device.h"
#include "wren/platform/linux/EventPump.h"
#include "wren/platform/linux/GLContext.h"
#include "wren/text/IMEDispatcher.h"
#include "wren/text/TextFieldTTF.h"

namespace wren {
namespace {

using platform::EventPump;
using platform::RenderView;

TEST(KeyboardFramesTest, FramesAreTurnedWithTheInterfaceAndScaledIntoTheGLView) {
    struct Row {
        const char* what;
        int orientation;
        Rect frame;
        float contentScale;
        float viewportY;
        float scale;
        Rect expected;
        float reference;
    };
    const Size view(320, 480);
    // Frames come in with y counted downwards and go out with y counted upwards: in portrait, 480
    // - 264 - 216 = 0. In landscape the sides swap and the old y becomes x. The landscape-left row
    // is only 162 wide so that its new y, 320 - 162 = 158, differs from 0. The reference is the
    // view's height in portrait and its width in landscape, and an unknown orientation leaves the
    // frame as it is.
    const Row rows[] = {
        {"portrait", 1, Rect(0, 264, 320, 216), 1, 0, 1, Rect(0, 0, 320, 216), 480},
        {"upside down", 2, Rect(10, 0, 300, 216), 1, 0, 1, Rect(10, 0, 300, 216), 480},
        {"landscape right", 3, Rect(0, 264, 320, 216), 1, 0, 1, Rect(264, 0, 216, 320), 320},
        {"landscape left", 4, Rect(0, 264, 162, 216), 1, 0, 1, Rect(264, 158, 216, 162), 320},
        {"unknown", 9, Rect(1, 2, 3, 4), 1, 0, 1, Rect(1, 2, 3, 4), 480},
        {"a screen of scale 2", 1, Rect(0, 264, 320, 216), 2, 0, 1, Rect(0, 0, 640, 432), 480},
        {"a view scaled by 2", 1, Rect(0, 264, 320, 216), 1, 0, 2, Rect(0, 0, 160, 108), 480},
    };
    for (const Row& row : rows) {
        // The same frame goes in as begin and end, so without a viewport offset both must come out
        // equal.
        const RenderView::KeyboardFrames frames = RenderView::convertKeyboardFrames(
            row.frame, row.frame, row.orientation, view, row.contentScale, row.viewportY, row.scale, row.scale);
        EXPECT_EQ(frames.end, row.expected) << row.what;
        EXPECT_EQ(frames.begin, row.expected) << row.what;
        EXPECT_FLOAT_EQ(frames.reference, row.reference) << row.what;
    }
    // A viewport reaching 20 below the surface: the begin frame moves down, both grow.
    const RenderView::KeyboardFrames low = RenderView::convertKeyboardFrames(
        Rect(0, 264, 320, 216), Rect(0, 264, 320, 216), 1, view, 1, -20, 1, 1);
    // Both heights are 216 + 20 = 236, but only the begin frame's y takes the offset of -20.
    EXPECT_EQ(low.begin, Rect(0, -20, 320, 236));
    EXPECT_EQ(low.end, Rect(0, 0, 320, 236));
}

// Writes down the keyboard notices it hears.
class NoticeLog : public IMEDelegate {
public:
    // Holds a copy of the info, because the callbacks only lend a reference to theirs.
    struct Notice {
        std::string name;
        KeyboardNotificationInfo info;
    };
    std::vector<Notice> notices;
    void keyboardWillShow(KeyboardNotificationInfo& info) override { notices.push_back({"will-show", info}); }
    void keyboardDidShow(KeyboardNotificationInfo& info) override { notices.push_back({"did-show", info}); }
    void keyboardWillHide(KeyboardNotificationInfo& info) override { notices.push_back({"will-hide", info}); }
    void keyboardDidHide(KeyboardNotificationInfo& info) override { notices.push_back({"did-hide", info}); }
    std::vector<std::string> names() const {
        std::vector<std::string> out;
        for (const Notice& n : notices) out.push_back(n.name);
        return out;
    }
};

// Supplies attached text fields and hand-made SDL events to the tests, and keeps the fields alive
// until the fixture itself goes.
class KeyboardInputTest : public test::RenderViewTest {
protected:
    void TearDown() override {
        // The orientation is set through a free function and belongs to no fixture object, so a
        // test that turned the interface has to have it put back before the next one.
        platform::setStatusBarOrientation(platform::kOrientationLandscapeRight);
        RenderViewTest::TearDown();
    }

    TextFieldTTF* attachedField() {
        TextFieldTTF* field = TextFieldTTF::textFieldWithPlaceHolder("", "Helvetica", 20);
        // The fixture's own reference, given back in the destructor, keeps the field valid for the
        // whole test.
        field->retain();
        fields_.push_back(field);
        EXPECT_TRUE(field->attachWithIME());
        return field;
    }

    static SDL_Event text(Uint32 type, const std::string& utf8) {
        SDL_Event e{};
        e.type = type;
        char* into = type == SDL_TEXTINPUT ? e.text.text : e.edit.text;
        // strncpy pads a short text with zeros, and the limit leaves the last byte of the array
        // out of the copy.
        std::strncpy(into, utf8.c_str(), SDL_TEXTINPUTEVENT_TEXT_SIZE - 1);
        return e;
    }
    static SDL_Event key(SDL_Keycode code, Uint8 repeat = 0) {
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.keysym.sym = code;
        // Nonzero marks the key events SDL sends while a key is held down.
        e.key.repeat = repeat;
        return e;
    }

    // GoogleTest destroys the fixture after TearDown, so the fields go last. Each is detached
    // before its release, so that none is given up while still attached.
    ~KeyboardInputTest() override {
        for (TextFieldTTF* field : fields_) {
            field->detachWithIME();
            field->release();
        }
    }

    std::vector<TextFieldTTF*> fields_;
};

TEST_F(KeyboardInputTest, OpeningAndClosingPostsTheNoticesOfAKeyboardOfNoHeight) {
    for (int orientation = 1; orientation <= 4; ++orientation) {
        SCOPED_TRACE(orientation);
        platform::setStatusBarOrientation(orientation);
        // Made before the field is attached, or it would miss the two show notices.
        NoticeLog log;
        TextFieldTTF* field = attachedField();
        EXPECT_TRUE(renderView_->isFirstResponder());
        EXPECT_TRUE(renderView_->isTextInputActive());
        EXPECT_TRUE(renderView_->isKeyboardShown());
        field->attachWithIME();  // open already: no second notice
        field->detachWithIME();
        EXPECT_FALSE(renderView_->isFirstResponder());
        EXPECT_FALSE(renderView_->isTextInputActive());
        EXPECT_FALSE(renderView_->isKeyboardShown());
        EXPECT_EQ(log.names(), (std::vector<std::string>{"will-show", "did-show", "will-hide", "did-hide"}));
        for (const NoticeLog::Notice& notice : log.notices) {
            // The expected frame is the same in all four orientations: the view's full width of
            // 480 and no height.
            EXPECT_EQ(notice.info.end, Rect(0, 0, 480, 0)) << notice.name << ": the bottom edge of the view";
            EXPECT_EQ(notice.info.begin, notice.info.end);
            EXPECT_FLOAT_EQ(notice.info.duration, 0.0f);
        }
    }
}

TEST_F(KeyboardInputTest, TheCaretSitsAboveTheKeyboardWhileItShows) {
    platform::setStatusBarOrientation(platform::kOrientationPortrait);
    NoticeLog log;
    renderView_->onKeyboardNotification(RenderView::KeyboardNotice::DidShow, Rect(0, 104, 480, 216),
                                        Rect(0, 104, 480, 216), 0.25f);
    ASSERT_EQ(log.notices.size(), 1u);
    // The view is 320 high, so the frame's y of 104 turns into 320 - 104 - 216 = 0.
    EXPECT_EQ(log.notices[0].info.end, Rect(0, 0, 480, 216));
    EXPECT_FLOAT_EQ(log.notices[0].info.duration, 0.25f);
    // The keyboard's upper edge is at 320 - 216 = 104 from the top, and the caret lies one small
    // font size above it.
    EXPECT_EQ(renderView_->caretRect(), Rect(0, 320 - 216 - RenderView::kSmallSystemFontSize, 480, 0));
    EXPECT_TRUE(renderView_->isKeyboardShown());
    renderView_->onKeyboardNotification(RenderView::KeyboardNotice::DidHide, Rect(), Rect(), 0.25f);
    EXPECT_EQ(renderView_->caretRect(), Rect::ZERO);
    EXPECT_FALSE(renderView_->isKeyboardShown());
}

TEST_F(KeyboardInputTest, WindowTextReachesTheAttachedField) {
    EventPump pump;
    // Not first responder: the window's text goes nowhere.
    pump.dispatch(text(SDL_TEXTINPUT, "x"));
    TextFieldTTF* field = attachedField();
    // One letter in two UTF-8 bytes, which lets the backspace checks below tell letters from
    // bytes.
    pump.dispatch(text(SDL_TEXTINPUT, "\xC3\xA9"));
    EXPECT_EQ(field->getString(), "\xC3\xA9");

    // Composing inserts nothing, and its backspaces are the input method's.
    pump.dispatch(text(SDL_TEXTEDITING, "ka"));
    EXPECT_TRUE(renderView_->hasMarkedText());
    pump.dispatch(key(SDLK_BACKSPACE));
    pump.dispatch(key(SDLK_RETURN));
    EXPECT_EQ(field->getString(), "\xC3\xA9");
    // An empty editing text ends the composition without inserting anything.
    pump.dispatch(text(SDL_TEXTEDITING, ""));
    EXPECT_FALSE(renderView_->hasMarkedText());
    // A committed composition arrives as text.
    pump.dispatch(text(SDL_TEXTEDITING, "ka"));
    // Only the committed text goes in; the marked "ka" is dropped, not added before it.
    pump.dispatch(text(SDL_TEXTINPUT, "\xE3\x81\x8B"));
    EXPECT_FALSE(renderView_->hasMarkedText());
    EXPECT_EQ(field->getString(), "\xC3\xA9\xE3\x81\x8B");

    // Backspace deletes a whole letter, held down it keeps deleting.
    pump.dispatch(key(SDLK_BACKSPACE));
    EXPECT_EQ(field->getString(), "\xC3\xA9");
    pump.dispatch(text(SDL_TEXTINPUT, "ab"));
    pump.dispatch(key(SDLK_BACKSPACE, 1));
    // The literal is split because "a" is a hex digit and would otherwise be read as part of the
    // \xA9 escape.
    EXPECT_EQ(field->getString(), "\xC3\xA9" "a");

    // Return ends the input.
    pump.dispatch(key(SDLK_RETURN));
    EXPECT_EQ(field->getString(), "\xC3\xA9" "a");
    EXPECT_EQ(IMEDispatcher::getInstance()->getAttachedDelegate(), nullptr);
    EXPECT_FALSE(renderView_->isFirstResponder());
    pump.dispatch(text(SDL_TEXTINPUT, "z"));
    EXPECT_EQ(field->getString(), "\xC3\xA9" "a");

    // So does keypad Enter.
    TextFieldTTF* second = attachedField();
    // The field is still empty afterwards: the key ends the input and leaves no line break in the
    // text.
    pump.dispatch(key(SDLK_KP_ENTER));
    EXPECT_EQ(IMEDispatcher::getInstance()->getAttachedDelegate(), nullptr);
    EXPECT_EQ(second->getString(), "");
}

TEST_F(KeyboardInputTest, UnmarkingCommitsTheComposition) {
    TextFieldTTF* field = attachedField();
    renderView_->setMarkedText("ka");
    renderView_->unmarkText();
    EXPECT_EQ(field->getString(), "ka");
    // Nothing is marked any more, so a second call must not insert the text again.
    renderView_->unmarkText();
    EXPECT_EQ(field->getString(), "ka");
    // Closing the keyboard drops a composition in progress.
    renderView_->setMarkedText("ki");
    field->detachWithIME();
    EXPECT_FALSE(renderView_->hasMarkedText());
}

// Needs a display server; run by hand under xvfb-run -a.
TEST(KeyboardWindowTest, SDLTextInputFollowsAttachAndDetach) {
    if (!platform::GLContext::displayAvailable()) GTEST_SKIP() << "no display";
    platform::RenderView::Options options;
    options.frame = Rect(0, 0, 320, 200);
    options.headless = false;
    platform::RenderView* view = platform::RenderView::create(options);
    ASSERT_NE(view, nullptr);
    // Checked before the view becomes first responder, so that the later true comes from that call
    // and not from opening the window.
    EXPECT_FALSE(SDL_IsTextInputActive()) << "a new window takes no text";
    view->becomeFirstResponder();
    EXPECT_TRUE(SDL_IsTextInputActive());
    view->resignFirstResponder();
    EXPECT_FALSE(SDL_IsTextInputActive());
    // The view was not deleted by hand; clearing the pool lets go of what was left to it within
    // this test.
    PoolManager::getInstance()->getCurrentPool()->clear();
}

}  // namespace
}  // namespace wren
