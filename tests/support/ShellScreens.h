#pragma once

// The name tables of the shell's dialogs (the system prompt, the message box, the
// transition curtain) for the screen harness: every widget the code looks up, by its
// exact name, in a flat colour of its own.

#include "tests/support/ScreenHarness.h"

namespace skyfort::test {

using Kind = FixtureWidget::Kind;

// "SystemNotice.ejson": the notice window in the middle with its texts and buttons;
// the layout's own busy widget beside it.
struct PromptColours {
    static constexpr Rgb kRoot{20, 20, 30};
    static constexpr Rgb kWindow{40, 60, 160};
    static constexpr Rgb kSure{60, 190, 70};
    static constexpr Rgb kClose{200, 40, 40};
    static constexpr Rgb kIcon{230, 200, 40};
    static constexpr Rgb kBusy{120, 120, 120};
};

inline const FixtureLayout& promptLayout() {
    using C = PromptColours;
    static const FixtureLayout rows = {
        {"NoticeMenuWindow", Kind::Panel, "", 368, 170, 400, 300, C::kWindow},
        {"title", Kind::Label, "NoticeMenuWindow", 200, 270, 0, 0, {255, 255, 255}, "title"},
        {"content", Kind::Label, "NoticeMenuWindow", 200, 170, 0, 0, {255, 255, 255}, "content"},
        {"sure", Kind::Button, "NoticeMenuWindow", 200, 50, 160, 60, C::kSure},
        {"resicon", Kind::Image, "sure", 30, 30, 30, 30, C::kIcon},
        {"resNum", Kind::Label, "sure", 100, 30, 0, 0, {255, 255, 255}, "0"},
        {"close", Kind::Button, "NoticeMenuWindow", 380, 280, 40, 40, C::kClose},
        {"netLoading", Kind::Image, "", 568, 320, 64, 64, C::kBusy},
    };
    return rows;
}

// "XMessageBox.ejson": the touch-swallowing cover and the four panels, each with the
// children the box fills.
struct MessageBoxColours {
    static constexpr Rgb kCover{10, 10, 10};
    static constexpr Rgb kPanel{70, 50, 110};
    static constexpr Rgb kOk{50, 170, 60};
    static constexpr Rgb kCancel{170, 60, 50};
    static constexpr Rgb kClose{150, 150, 40};
};

inline const FixtureLayout& messageBoxLayout() {
    using C = MessageBoxColours;
    const Rgb white{255, 255, 255};
    static const FixtureLayout rows = {
        {"mainCover", Kind::Panel, "", 0, 0, 1136, 640, C::kCover},
        {"btn_close", Kind::Button, "", 1100, 600, 50, 50, C::kClose},
        {"okCancel", Kind::Panel, "", 318, 120, 500, 400, C::kPanel},
        {"title", Kind::Label, "okCancel", 250, 360, 0, 0, white, "title"},
        {"content", Kind::Label, "okCancel", 250, 220, 0, 0, white, "content"},
        {"btn_ok", Kind::Button, "okCancel", 130, 60, 140, 60, C::kOk},
        {"btn_cancel", Kind::Button, "okCancel", 370, 60, 140, 60, C::kCancel},
        {"btn_clone", Kind::Button, "okCancel", 470, 370, 40, 40, C::kClose},
        {"gems", Kind::Panel, "", 318, 120, 500, 400, C::kPanel},
        {"title", Kind::Label, "gems", 250, 360, 0, 0, white, "title"},
        {"content", Kind::Label, "gems", 250, 220, 0, 0, white, "content"},
        {"costNum", Kind::Label, "gems", 250, 150, 0, 0, white, "X0"},
        {"btn_buyGems", Kind::Button, "gems", 250, 60, 160, 60, C::kOk},
        {"energy", Kind::Panel, "", 318, 120, 500, 400, C::kPanel},
        {"title", Kind::Label, "energy", 250, 360, 0, 0, white, "title"},
        {"content", Kind::Label, "energy", 250, 300, 0, 0, white, "content"},
        {"content1", Kind::Label, "energy", 250, 250, 0, 0, white, "content1"},
        {"content2", Kind::Label, "energy", 250, 200, 0, 0, white, "content2"},
        {"energyNum", Kind::Label, "energy", 250, 150, 0, 0, white, "X 0"},
        {"btn_energy_sure", Kind::Button, "energy", 130, 60, 140, 60, C::kOk},
        {"btn_energy_close", Kind::Button, "energy", 370, 60, 140, 60, C::kCancel},
        {"battleResult", Kind::Panel, "", 318, 120, 500, 400, C::kPanel},
        {"title", Kind::Label, "battleResult", 250, 360, 0, 0, white, "title"},
        {"content", Kind::Label, "battleResult", 250, 300, 0, 0, white, "content"},
        {"content1", Kind::Label, "battleResult", 250, 220, 0, 0, white, "content1"},
        {"btn_result_sure", Kind::Button, "battleResult", 130, 60, 140, 60, C::kOk},
        {"btn_result_close", Kind::Button, "battleResult", 370, 60, 140, 60, C::kCancel},
    };
    return rows;
}

// "WaittingState.ejson": the four doors in a node at the middle of the window, each
// anchored at the corner that meets the others when closed, standing open (a door's
// size further out) until they close; the sword, hammer and shield in
// "Panel_Fighting", the tools out of sight.
struct CurtainColours {
    static constexpr Rgb kDoor{110, 80, 40};
    static constexpr Rgb kSword{200, 200, 210};
    static constexpr Rgb kHammer{90, 90, 100};
    static constexpr Rgb kShield{180, 30, 30};
};

inline const FixtureLayout& curtainLayout() {
    using C = CurtainColours;
    constexpr float w = 568, h = 320;
    static const FixtureLayout rows = {
        {"doors", Kind::Panel, "", w, h, 0, 0, {0, 0, 0}},
        {"Image_up_left", Kind::Image, "doors", -w, h, w, h, C::kDoor, "", true, 1, 0},
        {"Image_up_right", Kind::Image, "doors", w, h, w, h, C::kDoor, "", true, 0, 0},
        {"Image_down_left", Kind::Image, "doors", -w, -h, w, h, C::kDoor, "", true, 1, 1},
        {"Image_down_right", Kind::Image, "doors", w, -h, w, h, C::kDoor, "", true, 0, 1},
        {"Panel_Fighting", Kind::Panel, "", w, h, 0, 0, {0, 0, 0}},
        {"Image_shield", Kind::Image, "Panel_Fighting", 0, 0, 160, 160, C::kShield},
        {"Image_sword", Kind::Image, "Panel_Fighting", -w, h, 60, 240, C::kSword},
        {"Image_hammer", Kind::Image, "Panel_Fighting", w, h, 80, 200, C::kHammer},
    };
    return rows;
}

// The text ids the dialogs show.
inline LanguageTexts shellTexts() {
    return identityTexts({{"TID_BTN_OK"},
                          {"TID_BTN_CANCEL"},
                          {"TID_BTN_CLOSE"},
                          {"TID_DEAR_LRADER"},
                          {"TID_MESSAGE_WARRIOR"},
                          {"TID_MESSAGE_HAVE_ENERGY"},
                          {"TID_MESSAGE_TIME_ENERGY"}});
}

// The dialogs' layouts and texts, before the start-up.
class ShellScreenTest : public ScreenTest {
public:
    void SetUp() override {
        ScreenTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        writeScreen("SystemNotice.ejson", promptLayout(), PromptColours::kRoot, false);
        writeScreen("XMessageBox.ejson", messageBoxLayout(), MessageBoxColours::kCover, false);
        writeScreen("WaittingState.ejson", curtainLayout(), {0, 0, 0}, false);
        writeLanguage(shellTexts());
    }
};

}  // namespace skyfort::test
