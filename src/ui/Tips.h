#pragma once

#include <vector>

#include "wren/math/Color.h"
#include "wren/math/Geometry.h"
#include "wren/ui/Widget.h"

namespace wren::ui {
class Text;
}

// The floating tip lines of the whole game, one widget for the run, standing at the
// middle of the window: each tip is a line that stays a little over three seconds,
// fades and goes; the newest line is the lowest and older ones stack above it. When
// the configured number of lines shows, the oldest line is taken for the new tip.
// The application adds the widget to the game scene, which then owns it.
class Tips : public wren::ui::Widget {
public:
    static constexpr int kDefaultMaxLines = 15;
    static constexpr const char* kFontFile = "datafiles/font/DroidSans.ttf";
    static constexpr int kFontSize = 25;
    // A line waits, then fades, then goes: every line lives the sum from its (re)start.
    static constexpr float kStaySeconds = 3.15f;
    static constexpr float kFadeSeconds = 1.2f;
    // Lines let go at once fade this long.
    static constexpr float kQuickFadeSeconds = 0.2f;
    // A line may be this share of the window wide before it wraps in a taller box.
    static constexpr float kWidthShare = 0.9f;
    static constexpr float kTallLines = 2.3f;
    static constexpr float kLineSpacing = 1.2f;
    // The newest line stands this share of the window height above the middle.
    static constexpr float kBaseShare = 0.05f;
    static constexpr const char* kMeasureText = "Default Test";
    static const wren::Color3B kImportantColour;  // orange
    static const wren::Color3B kPlainColour;      // green

    // Made on first use, at the centre of the window. Once the scene holding it has
    // gone, the next call makes a new one; so it does for tips no scene took once the
    // director they were made under has given way to another.
    static Tips* instance();
    // The scene takes the tips (at `zOrder`) and with them the reference instance()
    // held: from then on the scene, and whatever still runs on them, keeps them alive.
    static void giveToScene(wren::Node* scene, int zOrder);

    ~Tips() override;

    // The colour and opacity lines start with, and how many show at once (at least
    // one: the configuration can be updated from a download).
    void setConfig(const wren::Color3B& colour, int maxLines, int opacity);
    const wren::Color3B& configuredColour() const { return colour_; }
    int maxLines() const { return maxLines_; }
    int lineOpacity() const { return opacity_; }

    // Shows the text as a new line, orange when important, else green. The text is
    // shown as it is.
    void addTips(const char* text, bool important = true);

    // Every line shown fades now and goes: a screen puts up what the player must act
    // on where the lines would stand over it (a drawn route's confirm).
    void letGo();

    // The lines on screen, oldest first.
    const std::vector<wren::ui::Text*>& lines() const { return lines_; }
    int shownCount() const { return shown_; }
    // The size of one standard line, measured with the first tip of the run.
    const wren::Size& lineSize() const { return lineSize_; }

private:
    Tips() = default;

    // The end of a line's life: the oldest line goes; the others stay where they are
    // until the next tip is laid out.
    void removeOldestLine();
    void layoutLines();
    // A tip wider than the share of the window wraps in a box of kTallLines lines.
    void fitWidth(wren::ui::Text* line, const char* text);
    void startLife(wren::ui::Text* line);

    std::vector<wren::ui::Text*> lines_;
    int shown_ = 0;
    int maxLines_ = kDefaultMaxLines;
    wren::Color3B colour_{255, 0, 0};
    int opacity_ = 255;
    bool measured_ = false;
    wren::Size lineSize_;
};
