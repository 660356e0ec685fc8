/*
 * Lays out a panel of sample widgets whose pictures are painted in memory and saved as PNG files
 * first. Picture holds the pixels, writeImages saves one file per widget state, and initInFolder
 * then loads those files by name, so the names in the two methods must agree. Positions are given
 * as constants in scene coordinates, and inPanel turns them into positions relative to the panel,
 * because the widgets are its children. The scene is not created if an image cannot be written.
 */
#include "src/scenes/engine/WidgetsScene.h"

#include <cstdint>
#include <filesystem>
#include <system_error>
#include <vector>

#include "wren/platform/FileUtils.h"
#include "wren/platform/linux/GLContext.h"
#include "wren/ui/Button.h"
#include "wren/ui/CheckBox.h"
#include "wren/ui/ImageView.h"
#include "wren/ui/Layout.h"
#include "wren/ui/LayoutParameter.h"
#include "wren/ui/LoadingBar.h"
#include "wren/ui/Slider.h"

namespace {

using wren::Color4B;

// RGBA pixels, first row at the top.
class Picture {
public:
    // The pixels start at zero, which is transparent black; disc relies on that for its corners.
    Picture(int width, int height) : width_(width), height_(height), rgba_(static_cast<size_t>(width) * height * 4) {}

    // Covers x to x + w - 1 and y to y + h - 1, and paints nothing when w or h is zero or less.
    // The colour replaces what was there, alpha included, without blending.
    void fill(int x, int y, int w, int h, Color4B c) {
        for (int row = y; row < y + h; ++row) {
            for (int col = x; col < x + w; ++col) set(col, row, c);
        }
    }
    // The point must lie inside the picture, as the index is not checked. In a picture 320 wide,
    // (160, 1) begins at byte (320 + 160) * 4 = 1920.
    void set(int x, int y, Color4B c) {
        uint8_t* p = &rgba_[(static_cast<size_t>(y) * width_ + x) * 4];
        p[0] = c.r;
        p[1] = c.g;
        p[2] = c.b;
        p[3] = c.a;
    }
    // A rectangle of `fill` inside a frame `border` wide.
    static Picture framed(int w, int h, int border, Color4B frame, Color4B fill) {
        // The whole area is painted in the frame colour, then the inside over it. A 32 x 32
        // picture with a border of 4 gets an inside of 24 x 24 starting at (4, 4).
        Picture picture(w, h);
        picture.fill(0, 0, w, h, frame);
        picture.fill(border, border, w - 2 * border, h - 2 * border, fill);
        return picture;
    }
    // A disc of the colour on a transparent square.
    static Picture disc(int size, Color4B c) {
        Picture picture(size, size);
        const float r = size / 2.0f;
        for (int y = 0; y < size; ++y) {
            for (int x = 0; x < size; ++x) {
                // Measured from the pixel's centre, hence the half, so that the disc comes out
                // symmetrical. With size 32 the radius is 16: pixel (0, 15) gives 240.25 + 0.25,
                // within 256, and is painted, while the corner (0, 0) gives 480.5 and stays clear.
                const float dx = x + 0.5f - r;
                const float dy = y + 0.5f - r;
                if (dx * dx + dy * dy <= r * r) picture.set(x, y, c);
            }
        }
        return picture;
    }
    bool write(const std::string& path) const { return wren::platform::writePNG(path, width_, height_, rgba_.data()); }

private:
    int width_;
    int height_;
    std::vector<uint8_t> rgba_;
};

Picture solid(int w, int h, Color4B c) {
    Picture picture(w, h);
    picture.fill(0, 0, w, h, c);
    return picture;
}

// Subtracts the panel's origin, which is also where initInFolder places the panel. With a panel at
// (100, 50), the point (130, 90) becomes (30, 40).
wren::Vec2 inPanel(wren::Vec2 world) {
    return wren::Vec2(world.x - WidgetsScene::kPanel.origin.x, world.y - WidgetsScene::kPanel.origin.y);
}

}  // namespace

bool WidgetsScene::writeImages(const std::string& folder) {
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    Picture tiles(320, 320);
    // Rows run from the top, so colours 0 and 1 fill the upper quarters and 2 and 3 the lower
    // ones.
    tiles.fill(0, 0, 160, 160, kTileColors[0]);
    tiles.fill(160, 0, 160, 160, kTileColors[1]);
    tiles.fill(0, 160, 160, 160, kTileColors[2]);
    tiles.fill(160, 160, 160, 160, kTileColors[3]);
    const Color4B buttonFrame(20, 90, 40, 255);
    const Color4B pressed(90, 200, 120, 255);
    // All pictures are painted before the first one is written.
    const struct {
        const char* name;
        Picture picture;
    } images[] = {
        {"tiles.png", tiles},
        {"button.png", Picture::framed(32, 32, 4, buttonFrame, kButtonColor)},
        {"button_pressed.png", Picture::framed(32, 32, 4, buttonFrame, pressed)},
        {"box.png", Picture::framed(48, 48, 3, Color4B(60, 60, 60, 255), kBoxColor)},
        {"box_pressed.png", Picture::framed(48, 48, 3, Color4B(60, 60, 60, 255), Color4B(200, 200, 200, 255))},
        {"box_disabled.png", solid(48, 48, Color4B(120, 120, 120, 255))},
        {"cross.png", solid(28, 28, kCrossColor)},
        {"cross_disabled.png", solid(28, 28, Color4B(80, 110, 80, 255))},
        {"slider_bar.png", solid(320, 16, kSliderBarColor)},
        {"slider_progress.png", solid(320, 16, kSliderProgressColor)},
        {"ball.png", Picture::disc(32, kBallColor)},
        {"ball_pressed.png", Picture::disc(32, Color4B(255, 230, 150, 255))},
        {"loading.png", solid(320, 24, kLoadingColor)},
        {"frame.png", Picture::framed(60, 60, 10, kFrameColor, kInsideColor)},
    };
    for (const auto& image : images) {
        // Stops at the first failure; files already written stay in the folder.
        if (!image.picture.write(folder + "/" + image.name)) return false;
    }
    return true;
}

WidgetsScene* WidgetsScene::create(const std::string& folder) {
    auto* scene = new WidgetsScene();
    if (!scene->initInFolder(folder)) {
        delete scene;
        return nullptr;
    }
    scene->autorelease();
    return scene;
}

bool WidgetsScene::initInFolder(const std::string& folder) {
    using namespace wren::ui;
    if (!Scene::init()) return false;
    const std::string where = folder.empty() ? wren::FileUtils::getInstance()->getWritablePath() + "widgets" : folder;
    // Comes before any widget is made, since the widgets below load these files.
    if (!writeImages(where)) return false;
    // Holds `where` by reference, so it must not be kept beyond this method.
    auto file = [&where](const char* name) { return where + "/" + name; };

    panel_ = Layout::create();
    panel_->setContentSize(kPanel.size);
    panel_->setPosition(kPanel.origin);
    panel_->setBackGroundColorType(Layout::BackGroundColorType::GRADIENT);
    panel_->setBackGroundColor(kPanelTop, kPanelBottom);
    addChild(panel_);

    // Clipped by stencil: the image hangs out of the layout, only its part inside shows.
    Layout* clip = Layout::create();
    clip->setContentSize(kClip.size);
    // The clip is a child of the panel, while the tiles inside it are placed relative to the clip.
    clip->setPosition(inPanel(kClip.origin));
    clip->setBackGroundColorType(Layout::BackGroundColorType::SOLID);
    clip->setBackGroundColor(wren::Color3B(60, 60, 60));
    clip->setClippingEnabled(true);
    ImageView* tiles = ImageView::create(file("tiles.png"));
    tiles->setPosition(wren::Vec2(160, 160));
    clip->addChild(tiles);
    panel_->addChild(clip);

    Layout* column = Layout::create();
    column->setContentSize(kButtons.size);
    column->setPosition(inPanel(kButtons.origin));
    // The column arranges its buttons itself, which is why they are given no position.
    column->setLayoutType(Layout::Type::VERTICAL);
    for (int i = 0; i < 2; ++i) {
        Button* button = Button::create();
        button->setScale9Enabled(true);
        button->loadTextures(file("button.png"), file("button_pressed.png"), "");
        // The middle 16 x 16 of the 32 x 32 picture stretches, and the 8 pixel caps keep the 4
        // pixel frame at its own thickness. At 200 x 64 the middle grows to 184 x 48.
        button->setCapInsets(wren::Rect(8, 8, 16, 16));
        button->setContentSize(wren::Size(200, 64));
        button->setName(kButtonTitles[i]);
        button->setTitleText(kButtonTitles[i]);
        button->setTitleFontSize(kTitleSize);
        column->addChild(button);
        // Fetched once the button is in the column. The cast is unchecked and relies on the
        // vertical layout using linear parameters, so another layout type would need another cast.
        auto* parameter = static_cast<LinearLayoutParameter*>(button->getLayoutParameter());
        parameter->setGravity(LinearLayoutParameter::LinearGravity::CENTER_HORIZONTAL);
        parameter->setMargin(Margin(0, 32, 0, 0));
        buttons_[i] = button;
    }
    panel_->addChild(column);

    CheckBox* box = CheckBox::create();
    // The cross is 28 wide on a box of 48, which leaves 10 on either side when centred, so the
    // box's 3 pixel frame stays visible around it.
    box->loadTextures(file("box.png"), file("box_pressed.png"), file("cross.png"), file("box_disabled.png"),
                      file("cross_disabled.png"));
    box->setSelectedState(true);
    box->setPosition(inPanel(kCheckBox));
    panel_->addChild(box);

    Slider* slider = Slider::create();
    slider->loadBarTexture(file("slider_bar.png"));
    slider->loadProgressBarTexture(file("slider_progress.png"));
    slider->loadBallTextures(file("ball.png"), file("ball_pressed.png"), "");
    // With the anchor at the corner, kSlider names the lower left corner of the bar; the loading
    // bar and the stretched image below are placed the same way.
    slider->setAnchorPoint(wren::Vec2(0, 0));
    slider->setPosition(inPanel(kSlider));
    // Halfway, so that both the bar and the progress picture show.
    slider->setPercent(50);
    panel_->addChild(slider);

    LoadingBar* bar = LoadingBar::create();
    bar->loadTexture(file("loading.png"));
    bar->setAnchorPoint(wren::Vec2(0, 0));
    bar->setPosition(inPanel(kLoadingBar));
    bar->setPercent(50);
    panel_->addChild(bar);

    ImageView* stretched = ImageView::create();
    stretched->setScale9Enabled(true);
    stretched->loadTexture(file("frame.png"));
    // The insets match the frame exactly: the border is 10 and the inside 60 - 2 * 10 = 40. Only
    // the plain inside stretches both ways, so the frame stays 10 thick at whatever size kScale9
    // gives.
    stretched->setCapInsets(wren::Rect(10, 10, 40, 40));
    stretched->setContentSize(kScale9.size);
    stretched->setAnchorPoint(wren::Vec2(0, 0));
    stretched->setPosition(inPanel(kScale9.origin));
    panel_->addChild(stretched);
    return true;
}
