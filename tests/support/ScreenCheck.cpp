#include "tests/support/ScreenCheck.h"

#include <cxxabi.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <typeinfo>
#include <utility>

#include "wren/base/Director.h"
#include "wren/base/UnicodeConversion.h"
#include "wren/nodes/Node.h"
#include "wren/nodes/ProtectedNode.h"
#include "wren/nodes/Scene.h"
#include "wren/nodes/Sprite.h"
#include "wren/platform/Device.h"
#include "wren/renderer/TextureCache.h"
#include "wren/text/Label.h"
#include "wren/ui/Button.h"
#include "wren/ui/Layout.h"
#include "wren/ui/ScrollView.h"
#include "wren/ui/Text.h"
#include "wren/ui/TextAtlas.h"
#include "wren/ui/TextBMFont.h"
#include "wren/ui/TextField.h"
#include "wren/ui/Widget.h"
#include "wren/ui/WidgetImage.h"

namespace skyfort::test {

namespace {

// Points of slack for the rasteriser's rounding: a box that reaches one point past
// another still lies inside it, and two that share less than this do not overlap.
constexpr float kSlack = 1.0f;

struct RuleName {
    ScreenRule rule;
    const char* name;
};

constexpr RuleName kRuleNames[] = {
    {ScreenRule::TextEmpty, "text-empty"},       {ScreenRule::TextId, "text-id"},
    {ScreenRule::TextBytes, "text-bytes"},       {ScreenRule::TextFit, "text-fit"},
    {ScreenRule::TextLanguage, "text-language"},
    {ScreenRule::Overlap, "overlap"},            {ScreenRule::CloseCovered, "close-covered"},
    {ScreenRule::PictureMissing, "picture-missing"}, {ScreenRule::PictureBlank, "picture-blank"},
};

std::string shortClassName(const wren::Node* node) {
    const char* mangled = typeid(*node).name();
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> demangled(abi::__cxa_demangle(mangled, nullptr, nullptr, &status),
                                                     std::free);
    std::string name = status == 0 && demangled ? demangled.get() : mangled;
    const size_t colons = name.rfind("::");
    return colons == std::string::npos ? name : name.substr(colons + 2);
}

// The children a node draws: its own, then a protected node's (a scroll view's inner
// container stands for the children it returns as its own).
std::vector<wren::Node*> drawnChildren(const wren::Node* node) {
    std::vector<wren::Node*> out(node->getChildren().begin(), node->getChildren().end());
    if (const auto* holder = dynamic_cast<const wren::ProtectedNode*>(node)) {
        const auto* scroll = dynamic_cast<const wren::ui::ScrollView*>(node);
        for (wren::Node* child : holder->getProtectedChildren()) {
            if (scroll && child == scroll->getInnerContainer()) continue;
            out.push_back(child);
        }
    }
    return out;
}

// A node's own name, else its class; a later sibling of the same name gets "#2", "#3".
std::string elementName(const wren::Node* node) {
    const std::string own = node->getName().empty() ? std::string("~").append(shortClassName(node)) : node->getName();
    const wren::Node* parent = node->getParent();
    if (!parent) return own;
    int before = 0;
    for (const wren::Node* sibling : drawnChildren(parent)) {
        if (sibling == node) break;
        const std::string other = sibling->getName().empty() ? std::string("~").append(shortClassName(sibling)) : sibling->getName();
        if (other == own) ++before;
    }
    return before == 0 ? own : own + "#" + std::to_string(before + 1);
}

bool isInnerContainer(const wren::Node* node) {
    const auto* scroll = node->getParent() ? dynamic_cast<const wren::ui::ScrollView*>(node->getParent()) : nullptr;
    return scroll && scroll->getInnerContainer() == node;
}

// The node's world box: its content rectangle through its transform.
wren::Rect worldBox(const wren::Node* node, const wren::Size& size) {
    const wren::Mat4 transform = node->getNodeToWorldTransform();
    float minX = 0, minY = 0, maxX = 0, maxY = 0;
    bool first = true;
    for (const auto& corner : {wren::Vec2(0, 0), wren::Vec2(size.width, 0), wren::Vec2(0, size.height),
                               wren::Vec2(size.width, size.height)}) {
        wren::Vec3 point(corner.x, corner.y, 0.0f);
        transform.transformPoint(&point);
        if (first) {
            minX = maxX = point.x;
            minY = maxY = point.y;
            first = false;
        } else {
            minX = std::min(minX, point.x);
            maxX = std::max(maxX, point.x);
            minY = std::min(minY, point.y);
            maxY = std::max(maxY, point.y);
        }
    }
    return wren::Rect(minX, minY, maxX - minX, maxY - minY);
}

wren::Rect worldBox(const wren::Node* node) { return worldBox(node, node->getContentSize()); }

bool hasArea(const wren::Rect& r) { return r.size.width > kSlack && r.size.height > kSlack; }

wren::Rect intersection(const wren::Rect& a, const wren::Rect& b) {
    const float x0 = std::max(a.getMinX(), b.getMinX());
    const float y0 = std::max(a.getMinY(), b.getMinY());
    const float x1 = std::min(a.getMaxX(), b.getMaxX());
    const float y1 = std::min(a.getMaxY(), b.getMaxY());
    if (x1 <= x0 || y1 <= y0) return wren::Rect(x0, y0, 0, 0);
    return wren::Rect(x0, y0, x1 - x0, y1 - y0);
}

bool contains(const wren::Rect& outer, const wren::Rect& inner) {
    return inner.getMinX() >= outer.getMinX() - kSlack && inner.getMinY() >= outer.getMinY() - kSlack &&
           inner.getMaxX() <= outer.getMaxX() + kSlack && inner.getMaxY() <= outer.getMaxY() + kSlack;
}

std::string box(const wren::Rect& r) {
    char text[96];
    std::snprintf(text, sizeof text, "(%.0f,%.0f %.0fx%.0f)", r.origin.x, r.origin.y, r.size.width, r.size.height);
    return text;
}

std::string quoted(const std::string& text) {
    std::string shown = text.size() > 48 ? text.substr(0, 45) + "..." : text;
    for (char& c : shown) {
        if (c == '\n') c = ' ';
    }
    return "\"" + shown + "\"";
}

bool validUtf8(const std::string& text) {
    const auto* begin = reinterpret_cast<const uint8_t*>(text.data());
    return wren::isLegalUtf8String(&begin, begin + text.size());
}

// A text id left untranslated ("TID_" and capitals, digits or "_"), or a format slot
// nobody filled ("%d", "%s", "%.1f", ...): the reason, or empty.
std::string unresolvedPart(const std::string& text) {
    const size_t id = text.find("TID_");
    if (id != std::string::npos) {
        size_t end = id + 4;
        while (end < text.size() && (std::isupper(static_cast<unsigned char>(text[end])) ||
                                     std::isdigit(static_cast<unsigned char>(text[end])) || text[end] == '_')) {
            ++end;
        }
        if (end > id + 4) return "text id " + text.substr(id, end - id);
    }
    for (size_t i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != '%') continue;
        size_t j = i + 1;
        while (j < text.size() && (std::isdigit(static_cast<unsigned char>(text[j])) || text[j] == '.' || text[j] == '-')) {
            ++j;
        }
        if (j < text.size() && std::string_view("dsufxlc").find(text[j]) != std::string_view::npos) {
            return "format slot " + text.substr(i, j - i + 1);
        }
    }
    return std::string();
}

// A window's close button: a name that says so, or the title "X". (The layouts' close
// tag, -1, is also every widget's tag that code makes.)
bool isCloseButton(const wren::ui::Widget* widget) {
    std::string name = widget->getName();
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
    if (name.find("close") != std::string::npos || name.find("exit") != std::string::npos) return true;
    const auto* button = dynamic_cast<const wren::ui::Button*>(widget);
    return button && (button->getTitleText() == "X" || button->getTitleText() == "\xC3\x97");
}

struct Seen {
    wren::Node* node = nullptr;
    int parent = -1;
    // The top-level node it lies in.
    int top = -1;
    int order = -1;
    // What its clipping ancestors and the screen leave visible of the world.
    wren::Rect clip;
};

class Walk {
public:
    Walk(wren::Node* root, const wren::Rect& area) {
        const std::vector<wren::Node*> tops = drawnChildren(root);
        // The root draws itself first: its own children below zero are seldom.
        for (wren::Node* top : tops) visit(top, -1, area);
        for (size_t i = 0; i < seen_.size(); ++i) index_[seen_[i].node] = static_cast<int>(i);
    }

    const std::vector<Seen>& seen() const { return seen_; }
    int indexOf(const wren::Node* node) const {
        const auto it = index_.find(node);
        return it == index_.end() ? -1 : it->second;
    }

    bool isAncestor(int ancestor, int of) const {
        for (int i = seen_[of].parent; i >= 0; i = seen_[i].parent) {
            if (i == ancestor) return true;
        }
        return false;
    }

private:
    void visit(wren::Node* node, int parent, const wren::Rect& clip) {
        if (!node->isVisible()) return;
        const int self = static_cast<int>(seen_.size());
        Seen entry;
        entry.node = node;
        entry.parent = parent;
        entry.top = parent < 0 ? self : seen_[parent].top;
        entry.clip = clip;
        seen_.push_back(entry);
        // A label's children are its letters.
        if (dynamic_cast<wren::Label*>(node)) {
            seen_[self].order = order_++;
            return;
        }
        wren::Rect inner = clip;
        if (const auto* layout = dynamic_cast<const wren::ui::Layout*>(node); layout && layout->isClippingEnabled()) {
            inner = intersection(clip, worldBox(node));
        }
        std::vector<wren::Node*> children = drawnChildren(node);
        const bool widget = dynamic_cast<wren::ui::Widget*>(node) != nullptr;
        // As drawn: the children below zero, the node, the rest.
        std::stable_sort(children.begin(), children.end(), [](const wren::Node* a, const wren::Node* b) {
            return (a->getLocalZOrder() < 0) && !(b->getLocalZOrder() < 0);
        });
        bool drawnSelf = false;
        for (wren::Node* child : children) {
            if (!drawnSelf && child->getLocalZOrder() >= 0) {
                seen_[self].order = order_++;
                drawnSelf = true;
            }
            // A widget's labels are its renderers, read through the widget.
            if (widget && dynamic_cast<wren::Label*>(child) && !dynamic_cast<wren::ui::Widget*>(child) &&
                child->getParent() == node && !isListed(node, child)) {
                continue;
            }
            visit(child, self, inner);
        }
        if (!drawnSelf) seen_[self].order = order_++;
    }

    // Whether the child is one of the node's own children rather than a renderer.
    static bool isListed(const wren::Node* node, const wren::Node* child) {
        for (const wren::Node* c : node->getChildren()) {
            if (c == child) return true;
        }
        return false;
    }

    std::vector<Seen> seen_;
    std::map<const wren::Node*, int> index_;
    int order_ = 0;
};

}  // namespace

const char* screenRuleName(ScreenRule rule) {
    for (const RuleName& row : kRuleNames) {
        if (row.rule == rule) return row.name;
    }
    return "?";
}

bool screenRuleFromName(const std::string& name, ScreenRule& rule) {
    for (const RuleName& row : kRuleNames) {
        if (name == row.name) {
            rule = row.rule;
            return true;
        }
    }
    return false;
}

std::string ScreenFault::key() const { return screen + " " + screenRuleName(rule) + " " + path; }

struct ScreenCheck::Miss {
    wren::Node* renderer;
    std::string name;
};

ScreenCheck::ScreenCheck(ScreenNamer namer, ForeignText foreign)
    : namer_(std::move(namer)), foreign_(std::move(foreign)) {
    wren::ui::setImageMissHandler([this](wren::Node* renderer, const std::string& name) {
        if (!renderer) return;
        renderer->retain();
        misses_.push_back({renderer, name});
    });
}

ScreenCheck::~ScreenCheck() {
    wren::ui::setImageMissHandler(nullptr);
    forgetMisses();
}

void ScreenCheck::forgetMisses() {
    for (Miss& miss : misses_) miss.renderer->release();
    misses_.clear();
}

std::vector<ScreenFault> ScreenCheck::checkRunningScene() {
    wren::Director* director = wren::Director::getInstance();
    wren::Node* scene = director->getRunningScene();
    if (!scene) return {};
    return check(scene, wren::Rect(wren::Vec2::ZERO, director->getWinSize()));
}

std::vector<ScreenFault> ScreenCheck::check(wren::Node* root, const wren::Rect& area) {
    const Walk walk(root, area);
    const std::vector<Seen>& seen = walk.seen();

    // The screen of a top-level node, and a node's path below it.
    std::map<const wren::Node*, std::string> screens;
    const auto screenOf = [&](const wren::Node* top) {
        auto it = screens.find(top);
        if (it != screens.end()) return it->second;
        std::string name = namer_ ? namer_(top) : std::string();
        if (name.empty()) name = elementName(top);
        return screens[top] = name;
    };
    // A node's top-level node and path, by its parents: the same for nodes the walk
    // did not take (hidden ones).
    const auto locate = [&](const wren::Node* node, std::string& screen, std::string& path) {
        std::vector<std::string> names;
        const wren::Node* at = node;
        while (at && at->getParent() != root) {
            if (!isInnerContainer(at)) names.push_back(elementName(at));
            at = at->getParent();
        }
        if (!at) return false;
        screen = screenOf(at);
        path.clear();
        for (auto it = names.rbegin(); it != names.rend(); ++it) path += (path.empty() ? "" : "/") + *it;
        if (path.empty()) path = ".";
        return true;
    };
    // Faults name the widget a renderer draws for.
    const auto owner = [](const wren::Node* node) {
        for (const wren::Node* at = node; at; at = at->getParent()) {
            if (dynamic_cast<const wren::ui::Widget*>(at)) return at;
        }
        return node;
    };

    std::map<std::string, ScreenFault> faults;
    const auto add = [&](ScreenRule rule, const wren::Node* node, const std::string& suffix, const std::string& detail) {
        ScreenFault fault;
        fault.rule = rule;
        if (!locate(owner(node), fault.screen, fault.path)) return;
        fault.path += suffix;
        fault.detail = detail;
        faults.emplace(fault.key(), fault);
    };

    // ---- texts ----
    // The nearest ancestor with a box: the parent a text must fit in.
    const auto parentBox = [&](int index, wren::Rect& out) {
        for (int i = seen[index].parent; i >= 0; i = seen[i].parent) {
            const wren::Node* node = seen[i].node;
            if (isInnerContainer(node)) continue;
            const wren::Rect r = worldBox(node);
            if (hasArea(r)) {
                out = r;
                return true;
            }
        }
        return false;
    };
    for (size_t i = 0; i < seen.size(); ++i) {
        wren::Node* node = seen[i].node;
        wren::Label* label = nullptr;
        std::string shown;
        bool required = true;
        // A button's title lies in the button, other texts in their parent.
        bool ownBox = false;
        if (auto* text = dynamic_cast<wren::ui::Text*>(node)) {
            label = dynamic_cast<wren::Label*>(text->getVirtualRenderer());
            shown = text->getString();
        } else if (auto* bitmap = dynamic_cast<wren::ui::TextBMFont*>(node)) {
            label = dynamic_cast<wren::Label*>(bitmap->getVirtualRenderer());
            shown = bitmap->getString();
        } else if (auto* atlas = dynamic_cast<wren::ui::TextAtlas*>(node)) {
            label = dynamic_cast<wren::Label*>(atlas->getVirtualRenderer());
            shown = label ? label->getString() : std::string();
        } else if (auto* field = dynamic_cast<wren::ui::TextField*>(node)) {
            // What the field draws: its text, or its hint while it is empty.
            label = dynamic_cast<wren::Label*>(field->getVirtualRenderer());
            shown = label ? label->wren::Label::getString() : std::string();
        } else if (auto* button = dynamic_cast<wren::ui::Button*>(node)) {
            // A button without a title shows its picture, or the texts it holds.
            if (button->getTitleText().empty()) continue;
            label = button->getTitleRenderer();
            shown = button->getTitleText();
            ownBox = true;
        } else if (auto* plain = dynamic_cast<wren::Label*>(node)) {
            label = plain;
            shown = plain->wren::Label::getString();
            required = false;
        } else {
            continue;
        }
        if (!label || label->getDisplayedOpacity() == 0) continue;
        // Where it stands on the screen: an empty text has no box, only its place.
        const wren::Rect extent = worldBox(label);
        const wren::Rect clip = seen[i].clip;
        const wren::Vec2 place = node->convertToWorldSpace(
            wren::Vec2(node->getContentSize().width * 0.5f, node->getContentSize().height * 0.5f));
        const bool onScreen = hasArea(intersection(extent, clip)) || clip.containsPoint(place);
        if (!onScreen) continue;
        if (shown.empty()) {
            if (required) add(ScreenRule::TextEmpty, node, "", "at " + box(extent));
            continue;
        }
        if (!validUtf8(shown)) {
            add(ScreenRule::TextBytes, node, "", "not UTF-8: " + quoted(shown));
            continue;
        }
        if (const std::string part = unresolvedPart(shown); !part.empty()) {
            add(ScreenRule::TextId, node, "", part + " in " + quoted(shown));
        }
        if (foreign_ && foreign_(shown)) add(ScreenRule::TextLanguage, node, "", quoted(shown));
        // Lines its own box leaves out.
        const wren::Size& dimensions = label->getDimensions();
        if (label->getFontKind() == wren::LabelFontKind::SYSTEM_FONT && dimensions.height > 0.0f) {
            const wren::Device::TextLines lines = wren::Device::measureText(shown.c_str(), label->getFontDefinition());
            if (lines.shown < lines.lines || lines.size.height > dimensions.height + kSlack) {
                add(ScreenRule::TextFit, node, "",
                    quoted(shown) + " needs " + std::to_string(lines.lines) + " lines, its box " + box(worldBox(label)) +
                        " shows " + std::to_string(lines.shown));
                continue;
            }
        }
        wren::Rect parent = ownBox ? worldBox(node) : wren::Rect();
        if (!hasArea(extent) || !(ownBox ? hasArea(parent) : parentBox(static_cast<int>(i), parent))) continue;
        if (!contains(parent, extent)) {
            add(ScreenRule::TextFit, node, "", quoted(shown) + " drawn at " + box(extent) + " leaves " + box(parent));
        }
    }

    // ---- touchable widgets ----
    struct Touchable {
        int index;
        wren::Rect rect;
    };
    std::vector<Touchable> touchables;
    for (size_t i = 0; i < seen.size(); ++i) {
        auto* widget = dynamic_cast<wren::ui::Widget*>(seen[i].node);
        if (!widget || !widget->isTouchEnabled() || !widget->isEnabled()) continue;
        bool enabled = true;
        for (wren::Node* at = widget->getParent(); at && enabled; at = at->getParent()) {
            if (const auto* above = dynamic_cast<const wren::ui::Widget*>(at)) enabled = above->isEnabled();
        }
        if (!enabled) continue;
        const wren::Rect rect = intersection(worldBox(widget), seen[i].clip);
        if (hasArea(rect)) touchables.push_back({static_cast<int>(i), rect});
    }
    // A widget that a widget drawn above covers whole never sees a touch.
    std::vector<bool> reachable(touchables.size(), true);
    for (size_t a = 0; a < touchables.size(); ++a) {
        for (size_t b = 0; b < touchables.size() && reachable[a]; ++b) {
            if (a == b || seen[touchables[b].index].order < seen[touchables[a].index].order) continue;
            if (contains(touchables[b].rect, touchables[a].rect)) reachable[a] = false;
        }
    }
    for (size_t a = 0; a < touchables.size(); ++a) {
        if (!reachable[a]) continue;
        for (size_t b = a + 1; b < touchables.size(); ++b) {
            if (!reachable[b]) continue;
            const wren::Rect& ra = touchables[a].rect;
            const wren::Rect& rb = touchables[b].rect;
            if (!hasArea(intersection(ra, rb)) || contains(ra, rb) || contains(rb, ra)) continue;
            const wren::Node* na = seen[touchables[a].index].node;
            const wren::Node* nb = seen[touchables[b].index].node;
            std::string sa, pa, sb, pb;
            if (!locate(na, sa, pa) || !locate(nb, sb, pb)) continue;
            // In a fixed order, so that the pair reads the same on every run.
            if (std::make_pair(sb, pb) < std::make_pair(sa, pa)) {
                std::swap(sa, sb);
                std::swap(pa, pb);
                std::swap(na, nb);
            }
            ScreenFault fault;
            fault.rule = ScreenRule::Overlap;
            fault.screen = sa;
            fault.path = pa + " & " + (sb == sa ? "" : sb + ":") + pb;
            fault.detail = box(worldBox(na)) + " and " + box(worldBox(nb));
            faults.emplace(fault.key(), fault);
        }
    }
    // A close button under a widget drawn above it; a layer over the whole screen is
    // a modal one, and may.
    for (const Touchable& close : touchables) {
        const auto* button = dynamic_cast<const wren::ui::Widget*>(seen[close.index].node);
        if (!isCloseButton(button)) continue;
        for (const Touchable& cover : touchables) {
            if (cover.index == close.index || seen[cover.index].order < seen[close.index].order) continue;
            if (walk.isAncestor(cover.index, close.index) || contains(cover.rect, area)) continue;
            if (!hasArea(intersection(cover.rect, close.rect))) continue;
            std::string closeScreen, closePath, coverScreen, coverPath;
            if (!locate(button, closeScreen, closePath) || !locate(seen[cover.index].node, coverScreen, coverPath)) {
                continue;
            }
            add(ScreenRule::CloseCovered, button, " under " + (coverScreen == closeScreen ? "" : coverScreen + ":") + coverPath,
                box(close.rect) + " under " + box(cover.rect));
        }
    }

    // ---- pictures ----
    wren::Texture2D* white = wren::Director::getInstance()->getTextureCache()->getTextureForKey(wren::Sprite::kWhiteTextureKey);
    for (size_t i = 0; white && i < seen.size(); ++i) {
        const auto* sprite = dynamic_cast<const wren::Sprite*>(seen[i].node);
        if (!sprite || sprite->getBatchNode() || sprite->getTexture() != white || sprite->getDisplayedOpacity() == 0) {
            continue;
        }
        const wren::Rect shown = intersection(worldBox(sprite), seen[i].clip);
        if (hasArea(shown)) add(ScreenRule::PictureBlank, sprite, "", "a white square " + box(shown));
    }
    for (const Miss& miss : misses_) add(ScreenRule::PictureMissing, miss.renderer, " = " + miss.name, "not found");
    forgetMisses();

    std::vector<ScreenFault> out;
    out.reserve(faults.size());
    for (auto& [key, fault] : faults) out.push_back(std::move(fault));
    return out;
}

}  // namespace skyfort::test
