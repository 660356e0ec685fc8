#include "src/ui/Tips.h"

#include "wren/base/Director.h"

namespace {

Tips* s_tips = nullptr;

}  // namespace

Tips* Tips::instance() {
    if (!s_tips) {
        auto* tips = new Tips();
        tips->init();
        const wren::Size window = wren::Director::getInstance()->getWinSize();
        tips->setPosition(window.width / 2.0f, window.height / 2.0f);
        s_tips = tips;
    }
    return s_tips;
}

Tips::~Tips() {
    if (s_tips == this) s_tips = nullptr;
}

void Tips::setConfig(const wren::Color3B& colour, int maxLines, int opacity) {
    colour_ = colour;
    maxLines_ = maxLines;
    opacity_ = opacity;
}
