#pragma once

// The tutorial overlay for screen tests that follow where the guide's arrow goes: the
// smallest layout its screen opens with (every piece it insists on, the dialogs' boxes
// and the arrow's two captions), and the start of the tutorial through its user event.

#include "src/app/UserEventCodes.h"
#include "src/state/tutorial/FirstGuide.h"
#include "src/state/tutorial/FirstGuideState.h"
#include "tests/support/ScreenHarness.h"

namespace skyfort::test {

inline FixtureLayout guideOverlayLayout() {
    using Kind = FixtureWidget::Kind;
    FixtureLayout rows;
    for (const char* side : {"dialog_left", "dialog_right"}) {
        rows.push_back({side, Kind::Image, "", 300, 200, 400, 160, {200, 200, 60}});
        rows.push_back({"box", Kind::Panel, side, 100, 20, 280, 120, {60, 60, 200}});
        rows.push_back({"say", Kind::Label, "box", 160, 60, 200, 40});
    }
    rows.push_back({"cover", Kind::Panel, "", 0, 0, 1136, 640, {20, 20, 20}});
    rows.push_back({"arrow", Kind::Image, "", 500, 300, 40, 60, {250, 250, 0}});
    rows.push_back({"title", Kind::Label, "arrow", 20, 70, 100, 20});
    rows.push_back({"num", Kind::Label, "arrow", 20, -20, 100, 20});
    rows.push_back({"arrow_bias", Kind::Image, "", 600, 300, 40, 60, {0, 250, 250}});
    rows.push_back({"nickname", Kind::Panel, "", 368, 220, 400, 200, {80, 80, 80}});
    rows.push_back({"nickname_ok", Kind::Button, "nickname", 200, 40, 120, 40, {0, 200, 0}});
    rows.push_back({"hander", Kind::Image, "", 0, 0, 40, 40, {255, 128, 0}});
    rows.push_back({"shade", Kind::Panel, "", 0, 0, 1136, 640, {0, 0, 0}});
    return rows;
}

// Writes the overlay's layout and sends the start event: the overlay lies over the
// scene and the screens found by name are bound.
inline void startGuide(ScreenTest& test) {
    test.writeScreen("FirstGuideState.ejson", guideOverlayLayout(), GameTest::kStateColour, false);
    kestrel::XEvent event;
    event.m_type = kestrel::EVT_USER;
    event.m_data.m_user = {USER_EVT_FIRST_GUIDE_INIT, 0, 0, 0};
    FirstGuide::instance()->onUserEvent(&event);
}

// The overlay over the scene and the tutorial running, whether or not the start found
// the screens it binds: for the screens' tests that follow where the guide's arrow goes.
inline FirstGuideState* runGuideOverOverlay(ScreenTest& test) {
    startGuide(test);
    FirstGuide::instance()->setRunning(true);
    return FirstGuide::instance()->overlay();
}

}  // namespace skyfort::test
