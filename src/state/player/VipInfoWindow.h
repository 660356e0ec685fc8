#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Kestrel/src/common/Kestrel.h"
#include "src/state/shell/ScreenListener.h"
#include "src/ui/KeyBackController.h"
#include "wren/base/Ref.h"
#include "wren/math/Color.h"

namespace pugi {
class xml_node;
}  // namespace pugi

namespace wren::ui {
class ListView;
class RichText;
class Widget;
}  // namespace wren::ui

// The VIP panel of the profile layout ("VipPage"): the player's level, the points
// towards the next one, and a page of privilege lines per level, read from the VIP
// file. It is not a screen of its own: the profile creates, shows and drops it.
class VipInfoWindow : public wren::Ref, public ScreenListener, public KeyBackListener {
public:
    static constexpr const char* kConfigFile = "datafiles/vip/vip.xml";
    // The scripts' answer to "VIP.getVIPInfo": data 1 the level, data 2 the points.
    static constexpr int32_t kLoadVipInfoEvent = 22;
    // The levels with a tab, and the level that counts as the top.
    static constexpr int kTabCount = 5;
    static constexpr int kTopLevel = 5;
    // The shop page of gem packs.
    static constexpr int32_t kGemShopPage = 7;

    // One level of the file.
    struct VipData {
        int32_t gems = 0;
        float dollars = 4.99f;
        std::string texture;
        // The line texts with their numbers in.
        std::vector<std::string> lines;
    };
    // The same level's lines: number (-1 for a text-only line) and translated text,
    // its "%d" still in.
    struct VipSayInfo {
        std::vector<int32_t> numbers;
        std::vector<std::string> texts;
    };
    // A piece of a line as shown: its text and whether it is a number (drawn white).
    struct Piece {
        std::string text;
        bool number = false;
        bool operator==(const Piece&) const = default;
    };

    explicit VipInfoWindow(wren::ui::Widget* root);
    ~VipInfoWindow() override;

    // Reads the file and wires the widgets; false (logged) when it does not load,
    // the window then keeping no records and no handlers.
    bool loadVipConfig(const std::string& path);
    // The levels of a parsed file, in document order: every element under the
    // first "vip" element from the first "privilege" on.
    static void readVipConfig(const pugi::xml_node& document, std::vector<VipData>& levels,
                              std::vector<VipSayInfo>& lines);

    // Hidden until the scripts answer (or, opened directly, until the caller's own
    // request is answered); on the back-key stack and listening until onKeyBack.
    void show(bool direct);
    // Off the back-key stack and deaf, as its page goes with the profile's layout.
    void detach();
    // The page of a new opening of the profile: records, tip line and selection are
    // dropped (loadVipConfig reads them again). One window serves every opening, since
    // the engine layer drops a removed listener only at its next dispatch.
    void rebind(wren::ui::Widget* root);
    bool onUserEvent(kestrel::XEvent* event) override;
    void onKeyBack() override;

    // A privilege line split for showing: before the first "%d", the number (with a
    // percent sign when one follows within three characters, the rest then dropped),
    // the rest. Empty pieces are left out; number -1 keeps the text whole.
    static std::vector<Piece> privilegeLinePieces(const std::string& text, int32_t number);
    // The tip line: the text split at its first two "%d", the gems and the level in
    // their places; what follows the second "%d" is not shown.
    static std::vector<Piece> tipPieces(const std::string& text, int32_t gems, int32_t level);

    const std::vector<VipData>& levels() const { return levels_; }
    const std::vector<VipSayInfo>& lines() const { return lines_; }
    wren::ui::Widget* selectedTab() const { return selectedTab_; }
    bool openedDirectly() const { return direct_; }

private:
    void initWidgets();
    void showProgress(int32_t level, int32_t points);
    void showPrivilegePage(int32_t level);
    void onTabTouched(wren::ui::Widget* tab);
    // The tab layer "bt_layer_vip_<level>" of the page panel, or null.
    wren::ui::Widget* tabLayer(int32_t level) const;
    // Shows the tab's button or its pressed image.
    static void markTab(wren::ui::Widget* button, bool pressed);
    void clearTip();

    wren::ui::Widget* root_;
    std::vector<VipData> levels_;
    std::vector<VipSayInfo> lines_;
    wren::ui::RichText* tip_ = nullptr;
    wren::ui::Widget* selectedTab_ = nullptr;
    wren::ui::ListView* list_ = nullptr;
    bool direct_ = false;
};
