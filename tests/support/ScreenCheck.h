#pragma once

// The screen check: what a player sees of a widget tree, held against the rules every
// screen keeps in both languages and at every design resolution.
//
// - every visible text shows something, no text id ("TID_...") or unfilled format slot,
//   only valid UTF-8, nothing the caller knows for a text of another language, and fits
//   inside its parent's box as drawn (a text that its own box cuts lines off counts too),
//   inside the screen and inside the panels that clip it, but for what their scrolling
//   brings into view (a plain panel scrolls the way what it holds outgrows it);
// - a text or a button stands inside the panel it is drawn on (the picture or fill its
//   screen draws last under its middle, larger than it; a bar's fill tells an amount and
//   is no panel), or what passes an edge stands on a panel beside it: a label that runs
//   past its dialog's edge, a button half on a block read as strays (a close or back
//   button sits on its window's corner);
// - no text is crossed by a picture, a bar, a panel or another text that its screen draws
//   after it (a modal layer over the whole screen may, and so may a menu the screen
//   raised over the text's branch, a tip floating by in its lane or a picture moving
//   on its way to rest; a tip in its lane is not held to what lies over it);
// - every text stands out from what lies under it: a contrast ratio of at least 3, as the
//   accessibility guidelines measure it (a text over nothing the tree draws is not held);
// - every button shows what it does: a caption, or a picture that draws a symbol;
// - no two touchable widgets a finger can reach overlap unless one contains the other;
// - no touchable widget is drawn over a window's close button (but a modal layer over
//   the whole screen);
// - nothing is drawn over a button that shows and that the player can still reach: no
//   popup over the buttons of the screen beneath it (a layer over the whole screen that
//   dims them may: they wait behind it; a clear cover dims nothing), no element of its
//   own screen that crosses it from outside its box over its middle or a quarter of it
//   (a symbol, a caption or a badge in its box is its face, a tip floating by in its
//   lane passes as it passes over texts, and a window hiding it whole lies over it);
// - one close button at a time where the player can reach it, and no title twice: the
//   same words in a large font shown twice on one screen, outside its lists and buttons;
// - every picture a widget is given is found, and no white placeholder square shows
//   where one should be;
// - a picture of a resource (a widget that a resource's word, or a cost's, names) is that
//   resource's one picture, as the heads-up display draws it;
// - asked of a badge, its figure (none while hidden) is what the screen it opens counts.
//
// It reads the tree as the last frame left it (sorted children, laid-out labels), in
// design points. A fault names the screen (the top-level node under the checked root it
// lies in) and the widget by its path of names from there.

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "wren/math/Geometry.h"

namespace wren {
class Node;
}

namespace skyfort::test {

enum class ScreenRule {
    TextEmpty,
    TextId,
    TextBytes,
    TextFit,
    TextLanguage,
    Overlap,
    CloseCovered,
    PictureMissing,
    PictureBlank,
    TextCovered,
    TextContrast,
    ButtonUnlabelled,
    BadgeCount,
    ResourcePicture,
    PanelEdge,
    ButtonCovered,
    CloseTwice,
    TitleTwice,
};

// "text-empty", "text-id", "text-bytes", "text-fit", "text-language", "overlap",
// "close-covered", "picture-missing", "picture-blank", "text-covered", "text-contrast",
// "button-unlabelled", "badge-count", "resource-picture", "panel-edge", "button-covered",
// "close-twice", "title-twice".
const char* screenRuleName(ScreenRule rule);
bool screenRuleFromName(const std::string& name, ScreenRule& rule);

struct ScreenFault {
    ScreenRule rule = ScreenRule::TextEmpty;
    std::string screen;
    // The widget's names from below the screen's node ("." for the node itself); two
    // widgets joined by " & " (an overlap, two close buttons, a title twice) or " under "
    // (a covered close button, text or button);
    // a missing picture's name after " = ".
    std::string path;
    // For people: the text, the boxes.
    std::string detail;

    // "<screen> <rule> <path>": what the list of known faults names.
    std::string key() const;
};

// A resource's one picture: the sprite frame the heads-up display draws it with (read
// from `sheet` while no screen has that loaded), and the words (lower case) by which a
// picture's widget's name shows it is of the resource. A name with any of `not_` (a bar,
// a pack for sale) is no picture of it. An entry with no frame names the pictures of a
// cost in any resource: one of the others' pictures.
struct ResourcePictureOf {
    std::string resource;
    std::string frame;
    std::vector<std::string> words;
    std::vector<std::string> not_;
    std::string sheet;
};

class ScreenCheck {
public:
    // The screen a top-level node stands for; empty leaves its own name (or class).
    using ScreenNamer = std::function<std::string(const wren::Node* top)>;

    // Whether a whole shown text belongs to a language the screen does not speak.
    using ForeignText = std::function<bool(const std::string& shown)>;

    // The lane of the screen a top-level node floats in for a moment (the game's tips):
    // what a picture or a text of it laid in the lane (its middle inside) crosses is not
    // covered; one laid beyond the lane covers like any other. An empty rectangle for a
    // node that does not float.
    using Floating = std::function<wren::Rect(const wren::Node* top)>;

    // Listens for the pictures widgets miss from now on, until it goes.
    explicit ScreenCheck(ScreenNamer namer = {}, ForeignText foreign = {}, Floating floating = {});
    ~ScreenCheck();
    ScreenCheck(const ScreenCheck&) = delete;
    ScreenCheck& operator=(const ScreenCheck&) = delete;

    // The faults of what shows under `root` inside `area` (the screen's design
    // rectangle), and of the pictures missed since the last check by widgets that still
    // stand under it, in a fixed order. Each fault once.
    std::vector<ScreenFault> check(wren::Node* root, const wren::Rect& area);
    // The faults under the running scene, over the director's whole design area.
    std::vector<ScreenFault> checkRunningScene();
    // Misses so far are not this check's.
    void forgetMisses();

    // The resources' pictures the checks from now on hold pictures to.
    void setResourcePictures(std::vector<ResourcePictureOf> pictures) { resources_ = std::move(pictures); }
    // A badge's figure (0 while it or what holds it is hidden) against what the screen it
    // opens counts, told by `counter` for people: a fault when they differ, named under
    // `root` as the other faults are.
    std::vector<ScreenFault> checkBadge(wren::Node* root, const wren::Node* badge, int counted,
                                        const std::string& counter);

private:
    struct Miss;
    std::vector<Miss> misses_;
    ScreenNamer namer_;
    ForeignText foreign_;
    Floating floating_;
    std::vector<ResourcePictureOf> resources_;
};

}  // namespace skyfort::test
