#pragma once

// The screens' test harness: the game started as the program starts it (GameFixture.h)
// over fixture data that each screen test describes in a few tables, with time moved
// by hand.
//
// - Layouts: one name table per screen (FixtureWidget rows: the names exactly as the
//   screen looks them up, misspellings kept), written as the layout file the screen
//   loads, every widget a flat colour so that pixels tell them apart.
// - Language: an identity set, each text id standing for itself plus the printf slots
//   its users fill, so that a test reads which text went where.
// - Scripts: a recording module. `record` defines dotted functions that append
//   "Name(arg, ...)" to the Lua list CALLS and answer what `answer` preset (a value,
//   or a function called with the arguments); a path not recorded stays missing (nil).
// - Time: each step is one frame of exactly 1/60 s on the fake clock: the director's
//   scheduler and actions, the engine layer's timers (the client's clock among them)
//   and its event queue all run once.
// - User events are posted to the engine layer's queue and drained by a frame or at
//   once; tips and the back-key stack are read back.

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "Kestrel/src/common/Kestrel.h"
#include "src/fight/FightModel.h"
#include "src/fight/FightResult.h"
#include "src/game/controller/GameController.h"
#include "src/state/tutorial/FirstGuide.h"
#include "src/ui/FormatHelpers.h"
#include "src/ui/KeyBackController.h"
#include "src/ui/Tips.h"
#include "tests/support/EmbeddedData.h"
#include "tests/support/GameFixture.h"
#include "wren/base/Director.h"
#include "wren/platform/GLView.h"
#include "wren/platform/linux/DeviceServicesLinux.h"
#include "wren/ui/Button.h"
#include "wren/ui/Text.h"
#include "wren/ui/Widget.h"

namespace skyfort::test {

// One widget of a fixture layout.
struct FixtureWidget {
    enum class Kind { Panel, Button, Label, Image, Bar, List, Field };

    std::string name;
    Kind kind = Kind::Panel;
    // The parent's name; empty for the root.
    std::string parent;
    // Position in the parent and size, in points; anchors are the centre but for
    // panels, whose origin is their lower-left corner.
    float x = 0, y = 0, width = 0, height = 0;
    Rgb colour{255, 255, 255};
    // A label's text or a button's title.
    std::string text = {};
    bool visible = true;
    // The point of the widget its position names, as a share of its size (panels
    // and lists keep their lower-left corner).
    float anchorX = 0.5f, anchorY = 0.5f;
    // Whether a panel, label or image takes touches (buttons always do).
    bool touchable = false;
    // Whether a panel clips its children (and their touches) to its box.
    bool clip = false;
    // The widget's tag, as layouts give buttons theirs (close -1, back -2).
    int tag = 0;
};
using FixtureLayout = std::vector<FixtureWidget>;

// The flat picture every button and image of a fixture layout is drawn with, tinted
// by its colour; it lies beside the layouts.
inline constexpr const char* kFlatImage = "flat.png";

inline std::string fixtureNumber(float value) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

// The JSON layout of the rows: a root panel of `width` x `height` in `rootColour`
// (none when `rootColoured` is false), the rows as its descendants.
inline std::string fixtureLayout(const FixtureLayout& rows, int width, int height, Rgb rootColour,
                                 bool rootColoured = true) {
    auto colourOptions = [](const char* prefix, Rgb c) {
        return std::string(", \"") + prefix + "R\": " + std::to_string(c.r) + ", \"" + prefix +
               "G\": " + std::to_string(c.g) + ", \"" + prefix + "B\": " + std::to_string(c.b);
    };
    auto escaped = [](const std::string& text) {
        std::string out;
        for (char c : text) {
            if (c == '"' || c == '\\') out += '\\';
            out += c;
        }
        return out;
    };
    auto widgetJson = [&](const FixtureWidget& w, const std::string& children) {
        std::string options = "\"name\": \"" + escaped(w.name) + "\", \"x\": " + fixtureNumber(w.x) +
                              ", \"y\": " + fixtureNumber(w.y) + ", \"width\": " + fixtureNumber(w.width) +
                              ", \"height\": " + fixtureNumber(w.height) +
                              ", \"visible\": " + (w.visible ? "true" : "false") + ", \"tag\": " + std::to_string(w.tag);
        if (w.kind != FixtureWidget::Kind::Panel && w.kind != FixtureWidget::Kind::List) {
            options += ", \"anchorPointX\": " + fixtureNumber(w.anchorX) + ", \"anchorPointY\": " + fixtureNumber(w.anchorY);
        }
        if (w.touchable) options += ", \"touchAble\": true";
        if (w.clip) options += ", \"clipAble\": true";
        const std::string image = "{\"path\": \"" + std::string(kFlatImage) + "\", \"resourceType\": 0}";
        std::string classname;
        switch (w.kind) {
        case FixtureWidget::Kind::Panel:
            classname = "Panel";
            options += ", \"colorType\": 1" + colourOptions("bgColor", w.colour) + ", \"bgColorOpacity\": 255";
            break;
        case FixtureWidget::Kind::Button:
            classname = "Button";
            options += ", \"touchAble\": true, \"scale9Enable\": true, \"scale9Width\": " + fixtureNumber(w.width) +
                       ", \"scale9Height\": " + fixtureNumber(w.height) + ", \"normalData\": " + image +
                       ", \"text\": \"" + escaped(w.text) + "\"" + colourOptions("color", w.colour);
            break;
        case FixtureWidget::Kind::Label:
            classname = "Label";
            options += ", \"text\": \"" + escaped(w.text) + "\", \"fontSize\": 20" + colourOptions("color", w.colour);
            break;
        case FixtureWidget::Kind::Bar:
            // A loading bar, empty until the screen fills it.
            classname = "LoadingBar";
            options += ", \"scale9Enable\": true, \"textureData\": " + image + ", \"direction\": 0, \"percent\": 0" +
                       colourOptions("color", w.colour);
            break;
        case FixtureWidget::Kind::List:
            // A vertical list that clips and takes touches, its items stacked from the top.
            classname = "ListView";
            options += ", \"direction\": 1, \"gravity\": 2, \"itemMargin\": 4, \"clipAble\": true, \"touchAble\": true, " +
                       std::string("\"innerWidth\": ") + fixtureNumber(w.width) + ", \"innerHeight\": " + fixtureNumber(w.height) +
                       ", \"colorType\": 1" + colourOptions("bgColor", w.colour) + ", \"bgColorOpacity\": 255";
            break;
        case FixtureWidget::Kind::Field:
            classname = "TextField";
            options += ", \"text\": \"" + escaped(w.text) + "\", \"fontSize\": 20, \"touchAble\": true" +
                       colourOptions("color", w.colour);
            break;
        case FixtureWidget::Kind::Image:
            classname = "ImageView";
            options += ", \"scale9Enable\": true, \"scale9Width\": " + fixtureNumber(w.width) +
                       ", \"scale9Height\": " + fixtureNumber(w.height) + ", \"fileNameData\": " + image +
                       colourOptions("color", w.colour);
            break;
        }
        return "{\"classname\": \"" + classname + "\", \"options\": {" + options + "}, \"children\": [" + children +
               "]}";
    };
    // A row's parent is the latest row of the parent's name above it, so that names
    // may repeat in different places ("list" in two panels).
    std::vector<size_t> parentOf(rows.size(), rows.size());
    for (size_t j = 0; j < rows.size(); ++j) {
        for (size_t i = j; i-- > 0;) {
            if (rows[i].name == rows[j].parent) {
                parentOf[j] = i;
                break;
            }
        }
    }
    // Children before parents are written: a parent's rows come first in the table,
    // so the tree is built from the back. A later row of the same name starts a family
    // of its own (two panels may share a name under different parents).
    std::vector<std::string> json(rows.size());
    for (size_t i = rows.size(); i-- > 0;) {
        std::string children;
        for (size_t j = i + 1; j < rows.size(); ++j) {
            if (parentOf[j] != i) continue;
            if (!children.empty()) children += ", ";
            children += json[j];
        }
        json[i] = widgetJson(rows[i], children);
    }
    std::string top;
    for (size_t i = 0; i < rows.size(); ++i) {
        if (!rows[i].parent.empty()) continue;
        if (!top.empty()) top += ", ";
        top += json[i];
    }
    const std::string background =
        rootColoured ? "\"colorType\": 1" + colourOptions("bgColor", rootColour) + ", \"bgColorOpacity\": 255"
                     : "\"colorType\": 0";
    return "{\"version\": \"1.2.0.0\", \"designWidth\": " + std::to_string(width) +
           ", \"designHeight\": " + std::to_string(height) +
           ", \"widgetTree\": {\"classname\": \"Panel\", \"options\": {\"name\": \"root\", \"width\": " +
           std::to_string(width) + ", \"height\": " + std::to_string(height) + ", " + background +
           "}, \"children\": [" + top + "]}}";
}

// A text id and the printf slots its users fill ("%d", "%s %d"), or none.
struct IdentityText {
    const char* id;
    const char* slots = "";
};

// Each id's text is the id itself, then its slots after a space.
inline LanguageTexts identityTexts(std::initializer_list<IdentityText> ids) {
    LanguageTexts texts;
    for (const IdentityText& t : ids) {
        const std::string slots = t.slots ? t.slots : "";
        texts.emplace_back(t.id, slots.empty() ? std::string(t.id) : std::string(t.id) + " " + slots);
    }
    return texts;
}

// The recording module. Arguments are written with tostring, strings in quotes.
inline constexpr const char* kRecorderScript = R"lua(
CALLS = {}
ANSWERS = {}
local function show(v)
    if type(v) == "string" then return string.format("%q", v) end
    return tostring(v)
end
function RECORD(path)
    -- As the native side looks it up: a global, or the field after the first dot.
    local head, field = path:match("^([^%.]+)%.(.+)$")
    local owner = _G
    if head then
        owner = rawget(_G, head)
        if type(owner) ~= "table" then owner = {} rawset(_G, head, owner) end
    else
        field = path
    end
    owner[field] = function(...)
        local args = {}
        for i = 1, select("#", ...) do args[i] = show((select(i, ...))) end
        CALLS[#CALLS + 1] = path .. "(" .. table.concat(args, ", ") .. ")"
        local answer = ANSWERS[path]
        if type(answer) == "function" then return answer(...) end
        return answer
    end
end
)lua";

// A label's text or a button's title; "(none)" for anything else.
inline std::string widgetText(const wren::ui::Widget* widget) {
    if (auto* label = dynamic_cast<const wren::ui::Text*>(widget)) return label->getString();
    if (auto* button = dynamic_cast<const wren::ui::Button*>(widget)) return button->getTitleText();
    return "(none)";
}

// Its members are open to the table-driven tests' rows.
class ScreenTest : public GameTest {
public:
    static constexpr int64_t kFrameMicros = 16667;

    void SetUp() override {
        GameTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        wren::platform::resetDeviceServices();
        // A test of the game's own start before this one (SampleGame) leaves the tutorial
        // state of its run behind.
        FirstGuide::instance()->reset();
        const std::vector<uint8_t> white(4 * 4 * 4, 255);
        writeLayout(kFlatImage, skyfort::embedded::encodePNG(4, 4, white));
        // The tip lines' font, the sample data's copy.
        const std::string font = readFile(SKYFORT_SOURCE_DIR "/assets/" + std::string(Tips::kFontFile));
        ASSERT_FALSE(font.empty()) << "the sample data's tip font";
        writeBundle(Tips::kFontFile, font);
    }

    void TearDown() override {
        GameTest::TearDown();
        GameController& controller = GameController::instance();
        controller.setGameMode(0);
        controller.touchEnabled = controller.moveEnabled = controller.defendScreen = false;
        controller.towerControlSelected = false;
        // The whole tutorial state, its pending start included: a home entry of this test
        // must not keep the next one's from asking the scripts.
        FirstGuide::instance()->reset();
        FightModel::instance().setState(FightModel::kStateIdle);
        FightResult::instance().reset();
    }

    // ---- fixture data ----
    // The layout the screen loads from the layout folder.
    void writeScreen(const std::string& file, const FixtureLayout& rows, Rgb rootColour = kStateColour,
                     bool rootColoured = true) {
        writeLayout(file, fixtureLayout(rows, kFrameWidth, kFrameHeight, rootColour, rootColoured));
    }
    // The English texts (written before the start-up reads them), with the shared
    // ones of the start-up.
    void writeLanguage(const LanguageTexts& texts) {
        LanguageTexts all = englishTexts();
        all.insert(all.end(), texts.begin(), texts.end());
        writeBundle("datafiles/language/ENG.mlt", languageFile(all));
    }
    // The start-up through its first tick, and the table of states.
    AppGame* startScreens() {
        // As in a fresh process: the words of this test's language texts, not those
        // an earlier test of the same program cached.
        clearWordCaches();
        AppGame* app = startWithScripts();
        registerTestScreens(app);
        app->initLogic();
        runLua(kRecorderScript);
        return app;
    }
    // Test screens filed under a state's name before the start-up files the real ones.
    virtual void registerTestScreens(AppGame*) {}

    // A script of the sample game (under assets/), run as it stands.
    void runSampleScript(const std::string& path) {
        const std::string source = readFile(SKYFORT_SOURCE_DIR "/assets/" + path);
        ASSERT_FALSE(source.empty()) << path;
        runLua(source);
    }

    // ---- the recording module ----
    void record(std::initializer_list<const char*> paths) {
        for (const char* path : paths) runLua(std::string("RECORD(\"") + path + "\")");
    }
    // `lua` is an expression: a value, or a function taking the call's arguments.
    void answer(const std::string& path, const std::string& lua) {
        runLua("ANSWERS[\"" + path + "\"] = " + lua);
    }
    // The calls since the last read, in order.
    std::vector<std::string> calls() {
        return lua() ? kestrel::test::takeStringList(lua(), "CALLS") : std::vector<std::string>();
    }

    // ---- time and events ----
    // Frames of exactly 1/60 s.
    void step(int frames = 1) {
        for (int i = 0; i < frames; ++i) {
            beforeFrame();
            clock_.advanceMicros(kFrameMicros);
            director_->mainLoop();
        }
    }
    // Frames until `seconds` have passed (rounded to whole frames).
    void stepSeconds(double seconds) { step(static_cast<int>(seconds * 60.0 + 0.5)); }
    // A user event in the engine layer's queue; false when the queue is full.
    static bool post(int32_t code, int32_t d0 = 0, int32_t d1 = 0, int32_t d2 = 0) {
        kestrel::XEvent event;
        event.m_type = kestrel::EVT_USER;
        event.m_data.m_user = {code, d0, d1, d2};
        return kestrel::Kestrel::insertEvent(event);
    }
    // Dispatches what the queue holds now, as a frame's end does.
    static void drainEvents() {
        if (kestrel::KestrelPrivate* layer = kestrel::Kestrel::privateInstance()) layer->eventHandle();
    }
    static int queuedEvents() {
        kestrel::KestrelPrivate* layer = kestrel::Kestrel::privateInstance();
        return layer ? layer->eventQueue().size() : 0;
    }

    // ---- touches ----
    // A finger down and up on the middle of the widget, through the GL view.
    void tap(const wren::ui::Widget* widget, intptr_t finger = 1) {
        ASSERT_NE(widget, nullptr);
        const wren::Size size = widget->getContentSize();
        const wren::Vec2 world = widget->convertToWorldSpace(wren::Vec2(size.width / 2, size.height / 2));
        tapAt(world, finger);
    }
    // At a point of the design (y up).
    void tapAt(wren::Vec2 world, intptr_t finger = 1) {
        wren::GLView* view = director_->getOpenGLView();
        const float x = world.x;
        const float y = static_cast<float>(kFrameHeight) - world.y;
        view->handleTouchesBegin(1, &finger, &x, &y);
        view->handleTouchesEnd(1, &finger, &x, &y);
    }

    // ---- what shows ----
    struct TipLine {
        std::string text;
        wren::Color3B colour;
        uint8_t opacity;
        wren::Vec2 position;
        wren::Size size;
    };
    // The tip lines, oldest first.
    static std::vector<TipLine> tipLines() {
        std::vector<TipLine> out;
        for (wren::ui::Text* line : Tips::instance()->lines()) {
            out.push_back({line->getString(), line->getColor(), line->getOpacity(), line->getPosition(),
                           line->getContentSize()});
        }
        return out;
    }
    static const std::vector<KeyBackListener*>& backStack() { return KeyBackController::instance()->listeners(); }
    static int spinners() { return wren::platform::activityIndicatorCount(); }

private:
    static std::string readFile(const std::string& path) {
        std::string bytes;
        if (FILE* file = std::fopen(path.c_str(), "rb")) {
            char buffer[65536];
            for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, file)) > 0;) bytes.append(buffer, n);
            std::fclose(file);
        }
        return bytes;
    }
};

}  // namespace skyfort::test
