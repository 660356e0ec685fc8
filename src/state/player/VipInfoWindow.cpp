/*
 * Fills a VIP page inside a widget tree that it is handed and does not build. loadVipConfig parses
 * the level records and then wires the buttons; show hides the page and, unless opened directly,
 * asks the scripts for the player's data; the user event that answers selects a tab, draws the
 * progress and reveals the page. That event and a tab touch both lead to showPrivilegePage, which
 * rebuilds the tip line and the list. levels_ and lines_ are filled side by side, so index level -
 * 1 fits both. loadVipConfig has to run before the event arrives, and again after rebind, which
 * empties the records.
 */
#include "src/state/player/VipInfoWindow.h"

#include <pugixml.hpp>

#include "Kestrel/src/common/Logger.h"
#include "Kestrel/src/common/XmlFile.h"
#include "src/app/AppGame.h"
#include "src/script/ScriptCall.h"
#include "src/state/shop/ShopState.h"
#include "src/ui/CheckedFormat.h"
#include "src/ui/ScreenWidgets.h"
#include "src/world/visuals/TextureController.h"
#include "wren/ui/ImageView.h"
#include "wren/ui/ListView.h"
#include "wren/ui/LoadingBar.h"
#include "wren/ui/RichText.h"
#include "wren/ui/Text.h"

namespace {

constexpr const char* kVipWindowTag = "VipInfoWindow";
// Two characters long: the splitting functions at the end skip it with a literal 2, so a mark of
// another length means changing them too.
constexpr const char* kNumberMark = "%d";
const wren::Color3B kVipNumberColour(255, 255, 255);

using wren::ui::Widget;

// A rich text piece in the given look.
wren::ui::RichElementText* vipPiece(const VipInfoWindow::Piece& piece, const wren::Color3B& textColour,
                                    const std::string& font, float size) {
    return wren::ui::RichElementText::create(1, piece.number ? kVipNumberColour : textColour, 255, piece.text, font,
                                             size);
}

}  // namespace

VipInfoWindow::VipInfoWindow(Widget* root) : root_(root) {
    // The window holds its own reference to the root, given back in the destructor or exchanged in
    // rebind, so root_ stays valid if the layout lets go of the page first.
    if (root_) root_->retain();
    setUserEventEnabled(true);
}

VipInfoWindow::~VipInfoWindow() {
    // show puts the window on the back-key stack and onKeyBack does not itself take it off, so
    // this removal keeps the stack from holding a dead listener.
    KeyBackController::instance()->removeListener(this);
    // The tip carries a reference of its own, so releasing the root alone would leave it alive.
    clearTip();
    if (root_) root_->release();
}

bool VipInfoWindow::loadVipConfig(const std::string& path) {
    kestrel::XmlFile file;
    if (!file.load(path)) {
        kestrel::Logger::instance()->error(kVipWindowTag, "load vip.xml fail!");
        return false;
    }
    readVipConfig(file.document(), levels_, lines_);
    // Wired after the parse, so a tab has its records by the time it can be touched. After a
    // failed load this is not reached and list_ is not looked up.
    initWidgets();
    return true;
}

void VipInfoWindow::readVipConfig(const pugi::xml_node& document, std::vector<VipData>& levels,
                                  std::vector<VipSayInfo>& lines) {
    levels.clear();
    lines.clear();
    // A missing "vip" or "privilege" gives a null node, on which the loop does not start: the
    // vectors are then empty and the load still counts as a success.
    const pugi::xml_node first = document.child("vip").child("privilege");
    // The walk takes siblings of any name, and an element's position decides its level: the first
    // is level 1. Comments and text between elements are skipped and do not shift the count.
    for (pugi::xml_node element = first; element; element = element.next_sibling()) {
        if (element.type() != pugi::node_element) continue;
        VipData level;
        // The fallbacks serve a missing attribute. A level with 0 gems is passed over by
        // showProgress as long as the points are not negative.
        level.gems = element.attribute("gems").as_int(0);
        level.dollars = element.attribute("dollars").as_float(4.99f);
        level.texture = element.attribute("texture").as_string();
        VipSayInfo say;
        for (const pugi::xml_node& line : element.children()) {
            if (line.type() != pugi::node_element) continue;
            const pugi::xml_attribute num = line.attribute("num");
            const std::string text = translatedText(line.attribute("content").as_string());
            // -1 doubles as the mark of a text-only line, so a "num" of -1 in the file is also
            // shown as plain text by privilegeLinePieces.
            const int32_t number = num ? num.as_int() : -1;
            // numbers and texts grow together, one entry for each line, because showPrivilegePage
            // reads both with the same index.
            say.numbers.push_back(number);
            say.texts.push_back(text);
            // The translation is downloadable: its slots are checked, never trusted.
            level.lines.push_back(num ? formatChecked(text, {number}) : text);
        }
        levels.push_back(std::move(level));
        lines.push_back(std::move(say));
    }
}

void VipInfoWindow::initWidgets() {
    setWidgetText(childWidget(root_, "title"), translatedText("TID_VIP_TITLE"));
    setWidgetText(childWidget(root_, "recharge"), translatedText("TID_RECHARGE"));
    Widget* page = childWidget(root_, "bg_vip");
    setWidgetText(childWidget(page, "tip"), translatedText("TID_VIP_PRIVILEGE"));
    // Null when the widget is missing or of another type, which is why the uses of list_ test it
    // first.
    list_ = dynamic_cast<wren::ui::ListView*>(childWidget(root_, "List_Vip_Privilege"));
    if (list_) {
        list_->setVisible(true);
        list_->setTouchEnabled(true);
    }
    // The "say" label is a hidden model: showPrivilegePage copies its position, colour and font to
    // the lines it builds.
    if (Widget* say = childWidget(page, "say")) {
        say->setVisible(false);
        say->setTag(0);
    }
    // Levels count from 1, so the layers looked up are "bt_layer_vip_1" to "bt_layer_vip_5".
    for (int level = 1; level <= kTabCount; ++level) {
        Widget* tab = childWidget(tabLayer(level), "bt_vip");
        onTouchEnded(tab, [this, tab] { onTabTouched(tab); });
    }
    // Captures nothing of the window, so the shop still opens if popping the stack takes the
    // window with it.
    onTouchEnded(childWidget(root_, "recharge"), [] {
        KeyBackController::instance()->popToBottom();
        if (auto* shop = dynamic_cast<ShopState*>(AppGame::instance()->findState("ShopState"))) {
            shop->open(kGemShopPage);
        }
    });
    onTouchEnded(childWidget(root_, "VipReturn"), [this] {
        // The window may go with the profile below: what it needs is read first.
        const bool direct = direct_;
        // The tab gets its normal look back while the members can still be read; after the first
        // back() just the local copy is used.
        markTab(selectedTab_, false);
        KeyBackController::instance()->back();
        // A directly opened window leaves two steps of the back-key stack, its own and the one
        // beneath it.
        if (direct) KeyBackController::instance()->back();
    });
    onTouchEnded(childWidget(root_, "VipCancelButton"), [] { KeyBackController::instance()->popToBottom(); });
}

Widget* VipInfoWindow::tabLayer(int32_t level) const {
    return childWidget(childWidget(root_, "bg_vip"), "bt_layer_vip_" + std::to_string(level));
}

// The pressed image is a sibling of the button, found through the parent, and takes the opposite
// visibility, so one of the two is seen at a time. A null button is ignored, which lets callers
// unmark before anything was selected.
void VipInfoWindow::markTab(Widget* button, bool pressed) {
    if (!button) return;
    button->setVisible(!pressed);
    if (Widget* image = childWidget(button->getWidgetParent(), "image_press")) image->setVisible(pressed);
}

// The page is hidden first so that the data of an earlier opening is not seen during the wait.
// onUserEvent reveals it; without an answer it stays hidden.
void VipInfoWindow::show(bool direct) {
    if (root_) {
        root_->setVisible(false);
        root_->setEnabled(false);
    }
    direct_ = direct;
    // Listening starts before the script call, so an answer that comes during the call is not
    // missed.
    setListening(true);
    KeyBackController::instance()->addListener(this);
    if (!direct) callScriptFunction("VIP.getVIPInfo");
}

bool VipInfoWindow::onUserEvent(kestrel::XEvent* event) {
    if (event->m_type != kestrel::EVT_USER || event->m_data.m_user.m_u0 != kLoadVipInfoEvent) return false;
    const int32_t level = event->m_data.m_user.m_u1;
    const int32_t points = event->m_data.m_user.m_u2;
    loadFrame(childWidget(root_, "Image_Vip"), TextureController::instance()->getVipIcon(level));
    // Without the function the highest level is the one with a tab of its own.
    int32_t maxLevel = kTopLevel;
    callScriptForInt("DataConfig.getMaxVipLv", maxLevel);
    // The page shown first is that of the level to reach: with a maximum of 5, level 2 selects tab
    // 3 and level 5 stays on 5. A number without a tab finds no button and leaves the selection
    // unchanged.
    const int32_t selected = level != maxLevel ? level + 1 : level;
    if (Widget* button = childWidget(tabLayer(selected), "bt_vip")) {
        markTab(button, true);
        selectedTab_ = button;
    }
    showProgress(level, points);
    if (root_) {
        root_->setVisible(true);
        root_->setEnabled(true);
    }
    return true;
}

// Hides and empties the page but keeps the records and the selection, unlike rebind.
void VipInfoWindow::onKeyBack() {
    if (root_) {
        root_->setEnabled(false);
        root_->setVisible(false);
    }
    if (list_) list_->removeAllItems();
    setListening(false);
}

void VipInfoWindow::rebind(Widget* root) {
    detach();
    // The tip sits in the old tree, so it is taken out while the old root is still held.
    clearTip();
    // The new root is retained before the old one is released; with the same root passed again,
    // the other order could destroy it in between.
    if (root) root->retain();
    if (root_) root_->release();
    root_ = root;
    levels_.clear();
    lines_.clear();
    // These point into the old tree without a reference of their own. initWidgets finds the list
    // again, and the next answer or tab touch sets the selection.
    selectedTab_ = nullptr;
    list_ = nullptr;
    direct_ = false;
}

void VipInfoWindow::detach() {
    KeyBackController::instance()->removeListener(this);
    setListening(false);
}

// The threshold is the gems of the first record above the points, so the file has to list its
// levels by rising gems. With records of 10, 50 and 100 and 50 points, 50 > 50 fails and the
// threshold is 100.
void VipInfoWindow::showProgress(int32_t level, int32_t points) {
    int32_t threshold = 0;
    for (const VipData& record : levels_) {
        if (record.gems > points) {
            threshold = record.gems;
            break;
        }
    }
    // A threshold of 0 means that no record lies above the points, or that there are no records.
    // Counting it as the top also keeps the division below away from zero.
    const bool top = threshold == 0 || level == kTopLevel;
    Widget* group = childWidget(root_, "bg_loading");
    const std::string format = translatedText("TID_VIP");
    setWidgetText(childWidget(group, "vip_cur"), formatChecked(format, {level}));
    setWidgetText(childWidget(group, "vip_next"), formatChecked(format, {top ? level : level + 1}));
    setWidgetText(childWidget(group, "num"), std::to_string(points) + "/" + std::to_string(threshold));
    if (auto* bar = dynamic_cast<wren::ui::LoadingBar*>(childWidget(group, "loading"))) {
        // 100.0 makes the sum a double: 30 of 120 points give 25, and a large product does not
        // overflow an integer.
        bar->setPercent(top ? 100.0f : static_cast<float>(points * 100.0 / threshold));
    }
    showPrivilegePage(top ? level : level + 1);
}

// Undoes both holds on the tip, the parent's and the one taken in showPrivilegePage. The null
// afterwards makes a repeated call harmless.
void VipInfoWindow::clearTip() {
    if (!tip_) return;
    tip_->removeFromParent();
    tip_->release();
    tip_ = nullptr;
}

void VipInfoWindow::showPrivilegePage(int32_t level) {
    if (level <= 0) level = 1;
    // A page only for a level the file has.
    if (static_cast<size_t>(level) > levels_.size()) return;
    const VipData& record = levels_[level - 1];
    const VipSayInfo& say = lines_[level - 1];

    clearTip();
    // The "tips" label stays hidden and lends its place, size, colour and font to a rich text,
    // which can draw the numbers in another colour.
    if (auto* tips = dynamic_cast<wren::ui::Text*>(childWidget(root_, "tips"))) {
        const std::string format = translatedText("TID_VIP_BUY_TIP");
        tips->setString(formatChecked(format, {record.gems, level}));
        tips->setVisible(false);
        tip_ = wren::ui::RichText::create();
        tip_->ignoreContentAdaptWithSize(false);
        tip_->setAnchorPoint(tips->getAnchorPoint());
        tip_->setPosition(tips->getPosition());
        tip_->setContentSize(tips->getContentSize());
        for (const Piece& piece : tipPieces(format, record.gems, level)) {
            tip_->pushBackElement(vipPiece(piece, tips->getColor(), tips->getFontName(), tips->getFontSize()));
        }
        root_->addChild(tip_);
        // Keeps tip_ valid even if the root drops its children first; clearTip gives this
        // reference back.
        tip_->retain();
    }

    Widget* page = childWidget(root_, "bg_vip");
    setWidgetText(childWidget(page, "tip"), formatChecked(translatedText("TID_VIP_PRIVILEGE"), {level}));
    if (!list_) return;
    list_->removeAllItems();
    auto* sayLabel = dynamic_cast<wren::ui::Text*>(childWidget(page, "say"));
    if (!sayLabel) return;
    const float lineHeight = static_cast<float>(sayLabel->getFontSize() + 4);
    const float lineWidth = list_->getContentSize().width;
    for (size_t i = 0; i < say.texts.size(); ++i) {
        auto* line = wren::ui::RichText::create();
        line->ignoreContentAdaptWithSize(false);
        line->setPosition(sayLabel->getPosition());
        line->setContentSize(wren::Size(lineWidth, lineHeight));
        for (const Piece& piece : privilegeLinePieces(say.texts[i], say.numbers[i])) {
            line->pushBackElement(
                vipPiece(piece, sayLabel->getColor(), sayLabel->getFontName(), sayLabel->getFontSize()));
        }
        list_->pushBackItem(line);
    }
}

void VipInfoWindow::onTabTouched(Widget* tab) {
    if (!tab) return;
    // A tab's tag is its level number: it is compared here and names the page below, so the layout
    // has to tag the buttons with their levels.
    if (selectedTab_ && tab->getTag() == selectedTab_->getTag()) return;
    if (list_) list_->removeAllItems();
    markTab(selectedTab_, false);
    markTab(tab, true);
    selectedTab_ = tab;
    showPrivilegePage(tab->getTag());
}

// "Build %d huts" with 3 gives "Build ", "3" and " huts". "Get %d%% more" with 5 gives "Get " and
// "5%", as a percent sign follows the mark at once.
std::vector<VipInfoWindow::Piece> VipInfoWindow::privilegeLinePieces(const std::string& text, int32_t number) {
    std::vector<Piece> pieces;
    auto add = [&pieces](std::string part, bool isNumber) {
        if (!part.empty()) pieces.push_back({std::move(part), isNumber});
    };
    const size_t mark = number == -1 ? std::string::npos : text.find(kNumberMark);
    if (mark == std::string::npos) {
        add(text, false);
        return pieces;
    }
    add(text.substr(0, mark), false);
    const size_t after = mark + 2;
    bool percent = false;
    // Looks at up to three characters after the mark, so "%d %%" counts as a percentage too. The
    // bound on the text size keeps a mark at the very end from reading past it.
    for (size_t i = after; i < after + 3 && i < text.size(); ++i) percent = percent || text[i] == '%';
    if (percent) {
        add(std::to_string(number) + "%", true);
    } else {
        add(std::to_string(number), true);
        add(text.substr(after), false);
    }
    return pieces;
}

std::vector<VipInfoWindow::Piece> VipInfoWindow::tipPieces(const std::string& text, int32_t gems, int32_t level) {
    std::vector<Piece> pieces;
    auto add = [&pieces](std::string part, bool isNumber) {
        if (!part.empty()) pieces.push_back({std::move(part), isNumber});
    };
    const size_t first = text.find(kNumberMark);
    // Without a mark, first is npos and substr returns the whole text, which is then the sole
    // piece.
    add(text.substr(0, first), false);
    if (first == std::string::npos) return pieces;
    const size_t second = text.find(kNumberMark, first + 2);
    add(std::to_string(gems), true);
    // The text between the marks: in "Spend %d for VIP %d" they stand at 6 and 17, so 17 - 6 - 2 =
    // 9 characters, " for VIP ", are taken. Without a second mark the rest of the text is taken.
    add(text.substr(first + 2, second == std::string::npos ? std::string::npos : second - first - 2), false);
    if (second != std::string::npos) add(std::to_string(level), true);
    return pieces;
}
