/*
 * Shows a popup whose content area is covered by a page that the scripts open. Opening measures
 * that area once, hands its rectangle to "NoticesBoard.open", then joins the back-key stack and
 * the user events. The back button and the network error event both lead to the application's
 * closeState, by way of the back-key handling or onKeyBack. Closing leaves both lists, closes the
 * page if it is open and may go on to the login reward. The flag open_ pairs each registration
 * with its removal.
 */
#include "src/state/popups/GameActivityNoticeState.h"

#include "Kestrel/src/script/ScriptSystem.h"
#include "src/app/AppGame.h"
#include "src/script/ScriptCall.h"
#include "src/state/popups/LoginReward.h"
#include "wren/base/Director.h"
#include "wren/platform/GLView.h"
#include "wren/ui/Button.h"
#include "wren/ui/Layout.h"
#include "wren/ui/Text.h"
#include "wren/ui/WidgetLookup.h"

namespace {

using TouchType = wren::ui::Widget::TouchEventType;

// A script function of no arguments read as a boolean; false without it.
bool noticeBoardAsks(const char* function) {
    bool answer = false;
    callScriptForBool(function, answer);
    return answer;
}

}  // namespace

GameActivityNoticeState::GameActivityNoticeState(AppGame* owner, const char* name, const std::string& layoutFile)
    : BaseAppState(owner, name, layoutFile) {}

// Covers destruction without a closeState: both lists hold a plain pointer to this object, which
// must not outlive it.
GameActivityNoticeState::~GameActivityNoticeState() {
    if (open_) {
        kestrel::Kestrel::removeUserEventListener(this);
        KeyBackController::instance()->removeListener(this);
    }
}

// Turns the widget's corners from design coordinates, which grow upwards, into view points, which
// grow downwards. With a design height of 640, a frame of 1536 pixels and a scale of 2, a top edge
// at 480 gives (1 - 0.75) * 768 = 192 points from the top. An early return leaves the rectangle as
// it was.
void GameActivityNoticeState::computeWebRect(wren::ui::Widget* content) {
    wren::GLView* view = wren::Director::getInstance()->getOpenGLView();
    if (!content || !view) return;
    const wren::Size box = content->getBoundingBox().size;
    const wren::Vec2 bottomLeft = content->convertToWorldSpace(wren::Vec2(0, 0));
    const wren::Vec2 topRight = content->convertToWorldSpace(wren::Vec2(box.width, box.height));
    const float scale = view->getContentScaleFactor();
    const wren::Size frame(view->getFrameSize().width / scale, view->getFrameSize().height / scale);
    const wren::Size design = view->getDesignResolutionSize();
    if (design.width <= 0 || design.height <= 0) return;
    webRect_.origin.x = bottomLeft.x / design.width * frame.width;
    webRect_.origin.y = (1.0f - topRight.y / design.height) * frame.height;
    webRect_.size.width = (topRight.x - bottomLeft.x) / design.width * frame.width;
    webRect_.size.height = (topRight.y - bottomLeft.y) / design.height * frame.height;
}

bool GameActivityNoticeState::openState(State_Action action) {
    if (!BaseAppState::openState(action)) return false;
    wren::ui::Widget* top = root();
    kestrel::ScriptSystem& scripts = kestrel::ScriptSystem::instance();
    if (scripts.getFunction("NoticesBoard.open")) {
        // Measured only while the rectangle is still zero; later openings reuse the result.
        if (webRect_.equals(wren::Rect())) computeWebRect(wren::ui::findWidgetByName(top, "bg_content"));
        scripts.pushFloat(webRect_.origin.x);
        scripts.pushFloat(webRect_.origin.y);
        scripts.pushFloat(webRect_.size.width);
        scripts.pushFloat(webRect_.size.height);
        scripts.pushUserType("kestrel::WebViewListener", nullptr);
        // The reference keeps this object alive while the scripts run, since they can close the
        // screen from inside the call. The 5 arguments are the four floats above and the null
        // listener, in that order.
        retain();
        scripts.call(5, 0);
        scripts.endCall();
        release();
        // The scripts may have closed the screen.
        if (!root()) return false;
    }
    if (auto* title = dynamic_cast<wren::ui::Text*>(wren::ui::findWidgetByName(root(), "title"))) {
        title->setString(kestrel::Kestrel::text(kestrel::HashString("TID_HELP_NEWS")));
    }
    if (wren::ui::Widget* back = wren::ui::findWidgetByName(root(), "Button_6")) {
        back->addTouchEventListener([this](wren::Ref*, TouchType type) {
            if (type != TouchType::ENDED) return;
            retain();
            KeyBackController::instance()->back();
            release();
        });
    }
    KeyBackController::instance()->addListener(this);
    kestrel::Kestrel::addUserEventListener(this);
    // Set only after both registrations, so a close during the script call above finds nothing to
    // undo.
    open_ = true;
    return true;
}

void GameActivityNoticeState::closeState(State_Action) {
    if (open_) {
        // Cleared first, so a second close coming from the scripts or from the state opened below
        // skips this block.
        open_ = false;
        kestrel::Kestrel::removeUserEventListener(this);
        retain();
        if (noticeBoardAsks("NoticesBoard.isOpened")) callScriptFunction("NoticesBoard.close");
        // The defence tutorial keeps the screen to itself: no offer, and the offer
        // stays for a later close.
        if (!noticeBoardAsks("StepGuideDefend.isGuide") && !loginRewardOffered_) {
            AppGame* app = owner();
            if (app && app->findState("GameActivityState") && LoginReward::isValid()) {
                app->openState("GameActivityState", STATE_ACTION_NONE);
            }
            // Set even when there was no such state or no valid reward, so later closes of this
            // object don't try again.
            loginRewardOffered_ = true;
        }
        release();
        KeyBackController::instance()->removeListener(this);
    }
    BaseAppState::closeState(STATE_ACTION_SLIDE_OUT);
}

void GameActivityNoticeState::notifyWebViewClosed() { callScriptFunction("NoticesBoard.close"); }

bool GameActivityNoticeState::onUserEvent(kestrel::XEvent* event) {
    if (event->m_type == kestrel::EVT_USER && event->m_data.m_user.m_u0 == kNetworkErrorEvent) onKeyBack();
    return false;
}

void GameActivityNoticeState::onKeyBack() {
    if (owner()) owner()->closeState(this);
}
