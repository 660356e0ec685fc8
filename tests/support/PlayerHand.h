#pragma once

// A player's hand on the sample game (SampleGame.h): what a person does and sees, and
// nothing else. Widgets are found by name and tapped at their centre through the GL
// view, so one that is hidden or covered takes no tap; the back key is the keyboard's;
// resources are read as the game's own scripts keep them.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "Kestrel/src/common/HashString.h"
#include "Kestrel/src/common/Kestrel.h"
#include "Kestrel/src/script/ScriptSystem.h"
#include "src/state/shell/BaseAppState.h"
#include "src/state/shell/WaittingState.h"
#include "src/state/shell/XMessageBox.h"
#include "src/ui/Tips.h"
#include "tests/support/SampleGame.h"
#include "wren/ui/Layout.h"
#include "wren/ui/Text.h"
#include "wren/ui/TextField.h"
#include "wren/ui/Widget.h"
#include "wren/ui/WidgetLookup.h"

namespace skyfort::test {

// Shown on screen: the node and every parent visible.
inline bool onScreen(const wren::Node* node) {
    if (!node) return false;
    for (; node; node = node->getParent()) {
        if (!node->isVisible()) return false;
    }
    return true;
}

inline std::string textOf(const wren::Node* widget) {
    if (const auto* text = dynamic_cast<const wren::ui::Text*>(widget)) return text->getString();
    if (const auto* field = dynamic_cast<const wren::ui::TextField*>(widget)) return field->getText();
    return std::string();
}

// The words of a text id in the language shown.
inline std::string translated(const char* id) { return kestrel::Kestrel::text(kestrel::HashString(id)); }

// Every widget of that name below the root (the root too), in depth order.
inline std::vector<wren::ui::Widget*> allNamed(wren::ui::Widget* root, const std::string& name) {
    std::vector<wren::ui::Widget*> out;
    if (!root) return out;
    if (root->getName() == name) out.push_back(root);
    for (wren::Node* child : root->getChildren()) {
        if (auto* widget = dynamic_cast<wren::ui::Widget*>(child)) {
            for (wren::ui::Widget* found : allNamed(widget, name)) out.push_back(found);
        }
    }
    return out;
}

// The first of that name below the root that shows.
inline wren::ui::Widget* shownNamed(wren::ui::Widget* root, const std::string& name) {
    for (wren::ui::Widget* widget : allNamed(root, name)) {
        if (onScreen(widget)) return widget;
    }
    return nullptr;
}

// A figure the scripts answer of a resource, by its key; -1 without the scripts.
inline int32_t resourceFigure(const char* function, const char* name) {
    int32_t amount = -1;
    kestrel::ScriptSystem& scripts = kestrel::ScriptSystem::instance();
    if (!scripts.getFunction(function)) return amount;
    scripts.pushUInt(kestrel::HashString(name).id());
    if (scripts.call(1, 1)) amount = scripts.popInt();
    scripts.endCall();
    return amount;
}

// A resource of the player's, as the scripts keep it, and what its stores hold at most.
inline int32_t playerResource(const char* name) { return resourceFigure("ResouceMgr.getResouceWithId", name); }
inline int32_t playerCapacity(const char* name) { return resourceFigure("ResouceMgr.getResouceCapsWithId", name); }

// A script function's whole-number answer; -1 without it.
inline int32_t scriptNumber(const char* function) {
    int32_t value = -1;
    kestrel::ScriptSystem& scripts = kestrel::ScriptSystem::instance();
    if (!scripts.getFunction(function)) return value;
    if (scripts.call(0, 1)) value = scripts.popInt();
    scripts.endCall();
    return value;
}

// A tip line with these words shows.
inline bool tipShown(const std::string& text) {
    for (const wren::ui::Text* line : Tips::instance()->lines()) {
        if (line && line->getString() == text && onScreen(line) && line->getOpacity() > 0) return true;
    }
    return false;
}

class PlayerHand {
public:
    explicit PlayerHand(SampleGame& game) : game_(game) {}

    SampleGame& game() { return game_; }

    void frames(int count) {
        for (int i = 0; i < count; ++i) game_.frame();
    }

    // Frames until `done` holds; false after `limit`.
    bool until(const std::function<bool()>& done, int limit) {
        for (int i = 0; i < limit; ++i) {
            if (done()) return true;
            game_.frame();
        }
        return done();
    }

    // The state of that name while it is up.
    BaseAppState* state(const char* name) const {
        BaseAppState* found = game_.app->findState(name);
        return found && found->isActive() ? found : nullptr;
    }
    // Its tree while it is up; null otherwise.
    wren::ui::Widget* screen(const char* name) const {
        BaseAppState* found = state(name);
        return found ? found->root() : nullptr;
    }
    static wren::ui::Widget* find(wren::ui::Widget* root, const char* name) {
        return root ? wren::ui::findWidgetByName(root, name) : nullptr;
    }

    static bool curtainDown() { return WaittingState::instance()->isShown(); }
    // The state is up and the transition's curtain gone.
    bool arrived(const char* name) const { return state(name) && !curtainDown(); }
    bool reach(const char* name, int limit = 900) {
        return until([&] { return arrived(name); }, limit);
    }

    // A tap at the widget's centre, then `after` frames for the game to answer. False,
    // untapped, for a widget that is missing or does not show.
    bool tap(const wren::Node* widget, int after = 30) {
        if (!onScreen(widget)) return false;
        game_.tapWidget(widget);
        frames(after);
        return true;
    }
    bool tapIn(const char* stateName, const char* name, int after = 30) {
        return tap(shownNamed(screen(stateName), name), after);
    }

    // The back key, then `after` frames.
    void back(int after = 20) {
        game_.pressBack();
        frames(after);
    }

    // The message box's OK, when it asks.
    bool confirm(int after = 30) {
        XMessageBox* box = XMessageBox::instance();
        if (!box || !box->root() || !box->isActive()) return false;
        return tap(find(box->root(), "btn_ok"), after);
    }

    // A finger down on the first point of the design (y up), moved through the others
    // a frame each, and up on the last.
    void drag(const std::vector<wren::Vec2>& points) {
        if (points.empty()) return;
        wren::GLView* view = game_.director->getOpenGLView();
        const intptr_t finger = 1;
        wren::Vec2 at = game_.framePoint(points.front());
        view->handleTouchesBegin(1, &finger, &at.x, &at.y);
        game_.frame();
        for (const wren::Vec2& point : points) {
            at = game_.framePoint(point);
            view->handleTouchesMove(1, &finger, &at.x, &at.y);
            game_.frame();
        }
        view->handleTouchesEnd(1, &finger, &at.x, &at.y);
        game_.frame();
    }
    // The points of a straight line, `steps` moves after its start.
    static std::vector<wren::Vec2> line(wren::Vec2 from, wren::Vec2 to, int steps) {
        std::vector<wren::Vec2> points;
        for (int i = 0; i <= steps; ++i) points.push_back(from + (to - from) * (float(i) / float(steps)));
        return points;
    }

private:
    SampleGame& game_;
};

}  // namespace skyfort::test
