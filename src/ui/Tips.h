#pragma once

#include "wren/math/Color.h"
#include "wren/ui/Widget.h"

// The floating tip lines of the whole game, one widget for the run: so far it keeps
// the configuration the UI configuration gives it; the lines themselves come later.
// The application adds it to the game scene, which then owns it.
class Tips : public wren::ui::Widget {
public:
    static constexpr int kDefaultMaxLines = 15;

    // Made on first use, at the centre of the window. Once the scene holding it has
    // gone, the next call makes a new one.
    static Tips* instance();

    ~Tips() override;

    // The colour and opacity lines start with, and how many show at once.
    void setConfig(const wren::Color3B& colour, int maxLines, int opacity);
    const wren::Color3B& configuredColour() const { return colour_; }
    int maxLines() const { return maxLines_; }
    int lineOpacity() const { return opacity_; }

private:
    Tips() = default;

    wren::Color3B colour_{255, 0, 0};
    int maxLines_ = kDefaultMaxLines;
    int opacity_ = 255;
};
