#include "tests/support/ScreenCheck.h"

#include <cxxabi.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <set>
#include <typeinfo>
#include <utility>

#include "tests/support/TexelSampler.h"

#include "wren/actions/ActionInstant.h"
#include "wren/actions/ActionInterval.h"
#include "wren/actions/ActionManager.h"
#include "wren/actions/Animate.h"
#include "wren/actions/PropertyActions.h"
#include "wren/base/Director.h"
#include "wren/base/UnicodeConversion.h"
#include "wren/extension/ScrollView.h"
#include "wren/extension/Scale9Sprite.h"
#include "wren/nodes/Layer.h"
#include "wren/nodes/Node.h"
#include "wren/nodes/ProtectedNode.h"
#include "wren/nodes/Scene.h"
#include "wren/nodes/Sprite.h"
#include "wren/nodes/SpriteFrameCache.h"
#include "wren/platform/Device.h"
#include "wren/platform/FileUtils.h"
#include "wren/renderer/TextureCache.h"
#include "wren/text/Label.h"
#include "wren/ui/Button.h"
#include "wren/ui/ImageView.h"
#include "wren/ui/Layout.h"
#include "wren/ui/LoadingBar.h"
#include "wren/ui/ScrollView.h"
#include "wren/ui/Slider.h"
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
    {ScreenRule::TextCovered, "text-covered"},   {ScreenRule::TextContrast, "text-contrast"},
    {ScreenRule::ButtonUnlabelled, "button-unlabelled"},
    {ScreenRule::BadgeCount, "badge-count"},     {ScreenRule::ResourcePicture, "resource-picture"},
    {ScreenRule::PanelEdge, "panel-edge"},       {ScreenRule::ButtonCovered, "button-covered"},
    {ScreenRule::CloseTwice, "close-twice"},     {ScreenRule::TitleTwice, "title-twice"},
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

// A text is crossed when something drawn after it hides more than this many points of its
// box each way (the line spacing of stacked texts stays clear of it) ...
constexpr float kCoverSlack = 3.0f;
// ... at more than this opacity.
constexpr float kCoverAlpha = 0.25f;
// A ground that hides what lies under it.
constexpr float kOpaqueCover = 0.9f;
// The least contrast ratio a text keeps with what lies under it (large text, in the
// accessibility guidelines' measure).
constexpr float kMinContrast = 3.0f;
// Something that crosses a button from outside its box hides it when it lies over its
// middle or over this share of it (a badge on its corner takes less).
constexpr float kButtonHidden = 0.25f;
// Texts from this font size up are a screen's titles and headings: shown twice, the
// second copy is a stray.
constexpr float kTitleFontSize = 22.0f;

// The relative luminance of a colour (0..1 a channel), as the guidelines define it.
float luminance(const float rgb[3]) {
    float out = 0.0f;
    const float weights[3] = {0.2126f, 0.7152f, 0.0722f};
    for (int c = 0; c < 3; ++c) {
        const float v = std::clamp(rgb[c], 0.0f, 1.0f);
        const float linear = v <= 0.04045f ? v / 12.92f : std::pow((v + 0.055f) / 1.055f, 2.4f);
        out += weights[c] * linear;
    }
    return out;
}

float contrastRatio(const float a[3], const float b[3]) {
    const float la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05f) / (std::min(la, lb) + 0.05f);
}

std::string trimmed(const std::string& text) {
    const size_t first = text.find_first_not_of(" \t\n");
    if (first == std::string::npos) return std::string();
    return text.substr(first, text.find_last_not_of(" \t\n") - first + 1);
}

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

// A window's close button: a name that says so ("close" anywhere, "exit" at its end: a
// guild's "exit_guild" leaves the guild), or the title "X". (The layouts' close tag, -1,
// is also every widget's tag that code makes.)
bool isCloseButton(const wren::ui::Widget* widget) {
    std::string name = widget->getName();
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
    if (name.find("close") != std::string::npos) return true;
    if (name.size() >= 4 && name.compare(name.size() - 4, 4, "exit") == 0) return true;
    const auto* button = dynamic_cast<const wren::ui::Button*>(widget);
    return button && (button->getTitleText() == "X" || button->getTitleText() == "\xC3\x97");
}

// A window's back button, on its corner across from the close button: a name that says
// so, or the title "<".
bool isBackButton(const wren::ui::Widget* widget) {
    std::string name = widget->getName();
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
    if (name.find("back") != std::string::npos || name.find("return") != std::string::npos) return true;
    const auto* button = dynamic_cast<const wren::ui::Button*>(widget);
    return button && button->getTitleText() == "<";
}

// Whether an action leaves its node where it stands: an endless loop (a glow, a flame)
// never takes it to rest anywhere else, and neither does a fade, a tint, a scale, a turn,
// a frame animation, a pause, a call, or a sequence or a spawn of those. Anything else
// (a move, the game's own moves) takes it on its way to rest.
bool staysInPlace(const wren::Action* action) {
    if (!action || dynamic_cast<const wren::RepeatForever*>(action) || dynamic_cast<const wren::ActionInstant*>(action) ||
        dynamic_cast<const wren::FadeTo*>(action) || dynamic_cast<const wren::TintTo*>(action) ||
        dynamic_cast<const wren::ScaleTo*>(action) || dynamic_cast<const wren::RotateTo*>(action) ||
        dynamic_cast<const wren::RotateBy*>(action) || dynamic_cast<const wren::Animate*>(action) ||
        dynamic_cast<const wren::DelayTime*>(action)) {
        return true;
    }
    if (const auto* sequence = dynamic_cast<const wren::Sequence*>(action)) {
        return staysInPlace(sequence->getAction(0)) && staysInPlace(sequence->getAction(1));
    }
    if (const auto* spawn = dynamic_cast<const wren::Spawn*>(action)) {
        return staysInPlace(spawn->getOne()) && staysInPlace(spawn->getTwo());
    }
    return false;
}

// The size a label's letters are drawn at; 0 for a bitmap font, which has none to tell.
float fontSizeOf(const wren::Label* label) {
    switch (label->getFontKind()) {
    case wren::LabelFontKind::TTF:
        return static_cast<float>(label->getTTFConfig().fontSize);
    case wren::LabelFontKind::SYSTEM_FONT:
        return label->getSystemFontSize();
    default:
        return 0.0f;
    }
}

// Whether a text shows words (a letter of any script), not only figures and signs.
bool hasWords(const std::string& text) {
    return std::any_of(text.begin(), text.end(),
                       [](char c) { return std::isalpha(static_cast<unsigned char>(c)) || (c & 0x80) != 0; });
}

std::string lowered(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

// The resource a picture shows by its widget's name (its frame's may be a sheet's
// plain colour put to any use); null for none.
const ResourcePictureOf* resourceNamed(const std::vector<ResourcePictureOf>& resources,
                                       const wren::ui::ImageView* image) {
    const std::string name = lowered(image->getName());
    const auto in = [&name](const std::string& word) { return name.find(word) != std::string::npos; };
    for (const ResourcePictureOf& resource : resources) {
        if (std::any_of(resource.not_.begin(), resource.not_.end(), in)) return nullptr;
        if (std::any_of(resource.words.begin(), resource.words.end(), in)) return &resource;
    }
    return nullptr;
}

// A resource's picture: its frame where a screen loaded its sheet, else the frame read
// from the sheet's own files, so that the check changes no frame the screens look up.
wren::Sprite* referencePicture(const ResourcePictureOf& resource) {
    if (wren::SpriteFrame* frame = wren::SpriteFrameCache::getInstance()->getSpriteFrameByName(resource.frame)) {
        return wren::Sprite::createWithSpriteFrame(frame);
    }
    if (resource.sheet.empty()) return nullptr;
    wren::FileUtils* files = wren::FileUtils::getInstance();
    const wren::ValueMap sheet = files->getValueMapFromFile(files->fullPathForFilename(resource.sheet));
    const auto frames = sheet.find("frames");
    if (frames == sheet.end() || frames->second.getType() != wren::Value::Type::MAP) return nullptr;
    const auto entry = frames->second.asValueMap().find(resource.frame);
    if (entry == frames->second.asValueMap().end() || entry->second.getType() != wren::Value::Type::MAP) return nullptr;
    const auto rect = entry->second.asValueMap().find("frame");
    float x = 0, y = 0, w = 0, h = 0;
    if (rect == entry->second.asValueMap().end() ||
        std::sscanf(rect->second.asString().c_str(), "{{%f,%f},{%f,%f}}", &x, &y, &w, &h) != 4) {
        return nullptr;
    }
    const size_t dot = resource.sheet.rfind('.');
    wren::Texture2D* texture =
        wren::Director::getInstance()->getTextureCache()->addImage(resource.sheet.substr(0, dot) + ".png");
    return texture ? wren::Sprite::createWithTexture(texture, wren::Rect(x, y, w, h)) : nullptr;
}

// Whether two pictures look alike, whatever their sizes: their mean colours, and both or
// neither drawing a symbol.
bool samePicture(TexelSampler& texels, const wren::Sprite* a, const wren::Sprite* b, std::string& detail) {
    const wren::Rect whole(0, 0, 1, 1);
    const TexelSampler::Mean ma = texels.mean(a, whole);
    const TexelSampler::Mean mb = texels.mean(b, whole);
    if (!ma.known || !mb.known) return true;
    constexpr float kTolerance = 0.06f;
    const bool alike = std::abs(ma.r - mb.r) <= kTolerance && std::abs(ma.g - mb.g) <= kTolerance &&
                       std::abs(ma.b - mb.b) <= kTolerance && std::abs(ma.a - mb.a) <= kTolerance &&
                       texels.showsSymbol(a) == texels.showsSymbol(b);
    char text[160];
    std::snprintf(text, sizeof text, "(%d,%d,%d) where the display's is (%d,%d,%d)", int(ma.r * 255), int(ma.g * 255),
                  int(ma.b * 255), int(mb.r * 255), int(mb.g * 255), int(mb.b * 255));
    detail = text;
    return alike;
}

struct Seen {
    wren::Node* node = nullptr;
    int parent = -1;
    // The top-level node it lies in.
    int top = -1;
    int order = -1;
    // What its clipping ancestors and the screen leave visible of the world.
    wren::Rect clip;
    // What its clipping ancestors cut off across the way they scroll (a panel that does
    // not scroll cuts each way): no scrolling brings that into view.
    wren::Rect fixedClip;
};

class Walk {
public:
    Walk(wren::Node* root, const wren::Rect& area) {
        const std::vector<wren::Node*> tops = drawnChildren(root);
        // The root draws itself first: its own children below zero are seldom.
        // Nothing cut yet: a box larger than any screen.
        const wren::Rect everything(-1.0e6f, -1.0e6f, 2.0e6f, 2.0e6f);
        for (wren::Node* top : tops) visit(top, -1, area, everything);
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
    void visit(wren::Node* node, int parent, const wren::Rect& clip, const wren::Rect& fixedClip) {
        if (!node->isVisible()) return;
        const int self = static_cast<int>(seen_.size());
        Seen entry;
        entry.node = node;
        entry.parent = parent;
        entry.top = parent < 0 ? self : seen_[parent].top;
        entry.clip = clip;
        entry.fixedClip = fixedClip;
        seen_.push_back(entry);
        // A label's children are its letters.
        if (dynamic_cast<wren::Label*>(node)) {
            seen_[self].order = order_++;
            return;
        }
        wren::Rect inner = clip;
        wren::Rect innerFixed = fixedClip;
        if (const auto* layout = dynamic_cast<const wren::ui::Layout*>(node); layout && layout->isClippingEnabled()) {
            const wren::Rect own = worldBox(node);
            inner = intersection(clip, own);
            using Direction = wren::ui::ScrollView::Direction;
            const auto* scroll = dynamic_cast<const wren::ui::ScrollView*>(node);
            Direction way = scroll ? scroll->getDirection() : Direction::NONE;
            if (!scroll) {
                // A list of the game's own making clips in a plain panel: it scrolls the way
                // what it holds outgrows it.
                const wren::Rect held = heldExtent(node, own);
                const bool taller = held.size.height > own.size.height + kSlack;
                const bool wider = held.size.width > own.size.width + kSlack;
                way = taller && wider ? Direction::BOTH
                      : taller        ? Direction::VERTICAL
                      : wider         ? Direction::HORIZONTAL
                                      : Direction::NONE;
            }
            wren::Rect cut = own;
            if (way == Direction::VERTICAL || way == Direction::BOTH) {
                cut.origin.y = fixedClip.origin.y;
                cut.size.height = fixedClip.size.height;
            }
            if (way == Direction::HORIZONTAL || way == Direction::BOTH) {
                cut.origin.x = fixedClip.origin.x;
                cut.size.width = fixedClip.size.width;
            }
            innerFixed = intersection(fixedClip, cut);
        }
        // As drawn: its own children below zero, then its protected ones below zero, the
        // node, the protected ones from zero, its own from zero.
        std::vector<wren::Node*> own(node->getChildren().begin(), node->getChildren().end());
        std::vector<wren::Node*> kept;
        if (const auto* holder = dynamic_cast<const wren::ProtectedNode*>(node)) {
            const auto* scroll = dynamic_cast<const wren::ui::ScrollView*>(node);
            for (wren::Node* child : holder->getProtectedChildren()) {
                if (!scroll || child != scroll->getInnerContainer()) kept.push_back(child);
            }
        }
        const auto below = [](const wren::Node* n) { return n->getLocalZOrder() < 0; };
        const auto ownSplit = std::stable_partition(own.begin(), own.end(), below);
        const auto keptSplit = std::stable_partition(kept.begin(), kept.end(), below);
        std::vector<wren::Node*> children(own.begin(), ownSplit);
        children.insert(children.end(), kept.begin(), keptSplit);
        const size_t belowCount = children.size();
        children.insert(children.end(), keptSplit, kept.end());
        children.insert(children.end(), ownSplit, own.end());
        const bool widget = dynamic_cast<wren::ui::Widget*>(node) != nullptr;
        bool drawnSelf = false;
        for (size_t c = 0; c < children.size(); ++c) {
            wren::Node* child = children[c];
            if (!drawnSelf && c == belowCount) {
                seen_[self].order = order_++;
                drawnSelf = true;
            }
            // A widget's labels are its renderers, read through the widget.
            if (widget && dynamic_cast<wren::Label*>(child) && !dynamic_cast<wren::ui::Widget*>(child) &&
                child->getParent() == node && !isListed(node, child)) {
                continue;
            }
            visit(child, self, inner, innerFixed);
        }
        if (!drawnSelf) seen_[self].order = order_++;
    }

    // What the node's visible descendants cover together with `start`, down to the
    // panels that clip on their own.
    static wren::Rect heldExtent(const wren::Node* node, wren::Rect start) {
        for (const wren::Node* child : node->getChildren()) {
            if (!child->isVisible()) continue;
            const wren::Rect own = worldBox(child);
            if (own.size.width > 0.0f && own.size.height > 0.0f) {
                const float x0 = std::min(start.getMinX(), own.getMinX());
                const float y0 = std::min(start.getMinY(), own.getMinY());
                start = wren::Rect(x0, y0, std::max(start.getMaxX(), own.getMaxX()) - x0,
                                   std::max(start.getMaxY(), own.getMaxY()) - y0);
            }
            const auto* layout = dynamic_cast<const wren::ui::Layout*>(child);
            if (!(layout && layout->isClippingEnabled())) start = heldExtent(child, start);
        }
        return start;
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

ScreenCheck::ScreenCheck(ScreenNamer namer, ForeignText foreign, Floating floating)
    : namer_(std::move(namer)), foreign_(std::move(foreign)), floating_(std::move(floating)) {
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

std::vector<ScreenFault> ScreenCheck::checkBadge(wren::Node* root, const wren::Node* badge, int counted,
                                               const std::string& counter) {
    if (!root || !badge) return {};
    // Shown only when it and all that holds it are.
    bool visible = true;
    const wren::Node* top = badge;
    for (const wren::Node* at = badge; at && at != root; at = at->getParent()) {
        visible = visible && at->isVisible();
        top = at;
    }
    // Its figure: the first text under it that shows one.
    int figure = 0;
    if (visible) {
        std::vector<const wren::Node*> pending = {badge};
        while (!pending.empty() && figure == 0) {
            const wren::Node* node = pending.front();
            pending.erase(pending.begin());
            std::string shown;
            if (const auto* text = dynamic_cast<const wren::ui::Text*>(node)) shown = text->getString();
            if (const auto* label = dynamic_cast<const wren::Label*>(node)) shown = label->getString();
            if (!trimmed(shown).empty()) figure = std::atoi(trimmed(shown).c_str());
            for (const wren::Node* child : node->getChildren()) pending.push_back(child);
        }
    }
    if (figure == counted) return {};
    ScreenFault fault;
    fault.rule = ScreenRule::BadgeCount;
    std::string name = namer_ ? namer_(top) : std::string();
    fault.screen = name.empty() ? elementName(top) : name;
    std::vector<std::string> names;
    for (const wren::Node* at = badge; at && at != top; at = at->getParent()) {
        if (!isInnerContainer(at)) names.push_back(elementName(at));
    }
    for (auto it = names.rbegin(); it != names.rend(); ++it) fault.path += (fault.path.empty() ? "" : "/") + *it;
    if (fault.path.empty()) fault.path = ".";
    fault.detail = "shows " + std::to_string(figure) + " where " + counter + " counts " + std::to_string(counted);
    return {fault};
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
    // The nearest ancestor with a box: the parent a text must fit in. A text field's box
    // follows its text, and its caret stands past its end: what is in a field fits in
    // the field's own parent.
    const auto parentBox = [&](int index, wren::Rect& out) {
        for (int i = seen[index].parent; i >= 0; i = seen[i].parent) {
            const wren::Node* node = seen[i].node;
            if (isInnerContainer(node) || dynamic_cast<const wren::ui::TextField*>(node)) continue;
            const wren::Rect r = worldBox(node);
            if (hasArea(r)) {
                out = r;
                return true;
            }
        }
        return false;
    };
    // The texts that show words, for the rules on what lies over and under them.
    struct ShownText {
        int index;
        const wren::Label* label;
        wren::Rect box;
    };
    std::vector<ShownText> texts;
    // Those that do not fit their parent or the screen: their panel's edge is told once.
    std::set<int> unfit;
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
        if (hasArea(extent)) texts.push_back({static_cast<int>(i), label, intersection(extent, clip)});
        // A field holding more than it shows scrolls its start under the left edge of the
        // panel that clips it, its end and caret in view: its fit is that of what shows.
        wren::Rect fitted = extent;
        if (dynamic_cast<const wren::ui::TextField*>(node) && extent.getMinX() < clip.getMinX() - kSlack &&
            extent.getMaxX() > clip.getMinX()) {
            fitted = wren::Rect(clip.getMinX(), extent.getMinY(), extent.getMaxX() - clip.getMinX(), extent.size.height);
        }
        // Cut by the screen's edge: what lies beyond it no one reads.
        if (hasArea(intersection(fitted, area)) && !contains(area, fitted)) {
            add(ScreenRule::TextFit, node, "", quoted(shown) + " drawn at " + box(extent) + " leaves the screen");
            unfit.insert(static_cast<int>(i));
            continue;
        }
        // Cut by a panel that clips it where no scrolling brings the rest into view.
        const wren::Rect& fixedClip = seen[i].fixedClip;
        if (hasArea(intersection(fitted, fixedClip)) && !contains(fixedClip, fitted)) {
            add(ScreenRule::TextFit, node, "",
                quoted(shown) + " drawn at " + box(extent) + " is cut by the panel clipping it at " + box(fixedClip));
            unfit.insert(static_cast<int>(i));
            continue;
        }
        // Lines its own box leaves out.
        const wren::Size& dimensions = label->getDimensions();
        if (label->getFontKind() == wren::LabelFontKind::SYSTEM_FONT && dimensions.height > 0.0f) {
            const wren::Device::TextLines lines = wren::Device::measureText(shown.c_str(), label->getFontDefinition());
            if (lines.shown < lines.lines || lines.size.height > dimensions.height + kSlack) {
                add(ScreenRule::TextFit, node, "",
                    quoted(shown) + " needs " + std::to_string(lines.lines) + " lines, its box " + box(worldBox(label)) +
                        " shows " + std::to_string(lines.shown));
                unfit.insert(static_cast<int>(i));
                continue;
            }
        }
        wren::Rect parent = ownBox ? worldBox(node) : wren::Rect();
        if (!hasArea(extent) || !(ownBox ? hasArea(parent) : parentBox(static_cast<int>(i), parent))) continue;
        if (!contains(parent, fitted)) {
            add(ScreenRule::TextFit, node, "", quoted(shown) + " drawn at " + box(extent) + " leaves " + box(parent));
            unfit.insert(static_cast<int>(i));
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
        // Behind a modal layer it waits for the modal window to go: what that window
        // draws over it (its own close button) covers nothing the player can reach.
        const bool waits = std::any_of(touchables.begin(), touchables.end(), [&](const Touchable& other) {
            return seen[other.index].order > seen[close.index].order && !walk.isAncestor(other.index, close.index) &&
                   contains(other.rect, area);
        });
        if (waits) continue;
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

    // ---- what lies over and under the texts; what buttons show ----
    TexelSampler texels;
    struct Drawn {
        enum class Kind { Picture, Fill, Text };
        int index;
        Kind kind;
        wren::Rect box;
    };
    std::vector<Drawn> drawn;
    for (size_t i = 0; i < seen.size(); ++i) {
        const wren::Node* node = seen[i].node;
        Drawn::Kind kind;
        if (const auto* sprite = dynamic_cast<const wren::Sprite*>(node)) {
            if (!sprite->getTexture() || sprite->getDisplayedOpacity() == 0) continue;
            kind = Drawn::Kind::Picture;
        } else if (const auto* fill = dynamic_cast<const wren::LayerColor*>(node)) {
            if (fill->getDisplayedOpacity() == 0) continue;
            kind = Drawn::Kind::Fill;
        } else {
            continue;
        }
        const wren::Rect shown = intersection(worldBox(node), seen[i].clip);
        if (hasArea(shown)) drawn.push_back({static_cast<int>(i), kind, shown});
    }
    for (const ShownText& text : texts) drawn.push_back({text.index, Drawn::Kind::Text, text.box});
    std::stable_sort(drawn.begin(), drawn.end(),
                     [&seen](const Drawn& a, const Drawn& b) { return seen[a.index].order < seen[b.index].order; });
    // How much of `part` of the screen a picture or a fill hides, and in what colour.
    const auto coverOf = [&](const Drawn& d, const wren::Rect& part, float rgb[3]) -> float {
        const wren::Node* node = seen[d.index].node;
        const wren::Color3B& tint = node->getDisplayedColor();
        const float opacity = node->getDisplayedOpacity() / 255.0f;
        if (d.kind == Drawn::Kind::Fill) {
            rgb[0] = tint.r / 255.0f;
            rgb[1] = tint.g / 255.0f;
            rgb[2] = tint.b / 255.0f;
            return opacity;
        }
        const wren::Rect whole = worldBox(node);
        if (!hasArea(whole)) return -1.0f;
        const wren::Rect inside = intersection(part, whole);
        const wren::Rect fraction((inside.getMinX() - whole.getMinX()) / whole.size.width,
                                  (inside.getMinY() - whole.getMinY()) / whole.size.height,
                                  inside.size.width / whole.size.width, inside.size.height / whole.size.height);
        const TexelSampler::Mean mean = texels.mean(static_cast<const wren::Sprite*>(node), fraction);
        if (!mean.known) return -1.0f;
        rgb[0] = mean.r * tint.r / 255.0f;
        rgb[1] = mean.g * tint.g / 255.0f;
        rgb[2] = mean.b * tint.b / 255.0f;
        return mean.a * opacity;
    };
    // A layer over the whole screen, drawn after the index: what lies under it waits
    // behind a modal window.
    const auto behindModal = [&](int index) {
        for (const Drawn& d : drawn) {
            if (d.kind != Drawn::Kind::Text && seen[d.index].order > seen[index].order && contains(d.box, area)) {
                return true;
            }
        }
        return false;
    };
    std::vector<bool> waiting(seen.size(), false);
    for (const ShownText& text : texts) waiting[text.index] = behindModal(text.index);

    // Whether a picture or a fill drawn between two texts hides the lower one where the
    // upper crosses it (a popup's ground under its own texts).
    const auto hiddenBetween = [&](const Seen& lower, const Seen& upper, const wren::Rect& part) {
        for (const Drawn& e : drawn) {
            const Seen& between = seen[e.index];
            if (e.kind == Drawn::Kind::Text || between.order <= lower.order || between.order >= upper.order) continue;
            if (!contains(e.box, part)) continue;
            float rgb[3];
            if (coverOf(e, part, rgb) >= kOpaqueCover) return true;
        }
        return false;
    };
    // The same words drawn twice in one place (a tab's title and its caption) read as once.
    const auto sameWords = [&](const ShownText& text, const wren::Rect& box, const wren::Node* over) {
        const auto shownOf = [&](const wren::Node* node) {
            for (const ShownText& t : texts) {
                if (seen[t.index].node == node) return t.label->getString();
            }
            return std::string();
        };
        const auto middle = [](const wren::Rect& r) {
            return wren::Vec2(r.origin.x + r.size.width * 0.5f, r.origin.y + r.size.height * 0.5f);
        };
        const wren::Vec2 a = middle(box), b = middle(text.box);
        return shownOf(over) == text.label->getString() && std::abs(a.x - b.x) <= kSlack * 2 &&
               std::abs(a.y - b.y) <= kSlack * 2;
    };
    // Whether the screen raised the branch of `cover` over that of `text` where the two
    // part (a higher local z-order) as a menu it opened over the list it acts on: the
    // raised branch takes touches where it covers. A picture merely given a higher
    // z-order (a colour square, a glow) is not a menu.
    const auto raisedOver = [&](int cover, int text) {
        std::vector<int> chain;
        for (int i = text; i >= 0; i = seen[i].parent) chain.push_back(i);
        for (int b = cover; b >= 0; b = seen[b].parent) {
            const auto it = std::find(chain.begin(), chain.end(), seen[b].parent);
            if (it == chain.end()) continue;
            if (it == chain.begin() || seen[b].node->getLocalZOrder() <= seen[*(it - 1)].node->getLocalZOrder()) {
                return false;
            }
            for (int i = cover;; i = seen[i].parent) {
                const auto* widget = dynamic_cast<const wren::ui::Widget*>(seen[i].node);
                if (widget && widget->isTouchEnabled()) return true;
                if (i == b) return false;
            }
        }
        return false;
    };
    // A picture on its way somewhere (a move runs on it or what holds it, to its end) is
    // judged where it comes to rest, not where this frame caught it. What runs without
    // moving it (a fade, a frame animation, a glow's endless loop) is judged where it is.
    const auto moving = [&](int index) {
        for (int i = index; i >= 0; i = seen[i].parent) {
            wren::Node* node = seen[i].node;
            const wren::ActionManager* actions = node->getActionManager();
            if (!actions) continue;
            for (int64_t a = 0; const wren::Action* action = actions->getRunningActionAt(a, node); ++a) {
                if (!staysInPlace(action)) return true;
            }
        }
        return false;
    };
    for (const ShownText& text : texts) {
        if (waiting[text.index]) continue;
        const Seen& at = seen[text.index];
        std::string textScreen, textPath;
        if (!locate(owner(at.node), textScreen, textPath)) continue;
        // A tip in its lane floats by for a moment: what the platform lays over
        // everything (a web page's view) may hide it meanwhile.
        if (floating_) {
            const wren::Rect lane = floating_(seen[at.top].node);
            const wren::Vec2 middle(text.box.origin.x + text.box.size.width * 0.5f,
                                    text.box.origin.y + text.box.size.height * 0.5f);
            if (hasArea(lane) && lane.containsPoint(middle)) continue;
        }
        for (const Drawn& d : drawn) {
            const Seen& over = seen[d.index];
            // Another screen's pictures may lie over this one's (a popup's); its texts not.
            if (over.order <= at.order || d.index == text.index) continue;
            if (over.top != at.top && d.kind != Drawn::Kind::Text) continue;
            if (walk.isAncestor(d.index, text.index) || contains(d.box, area)) continue;
            const wren::Rect crossed = intersection(text.box, d.box);
            if (crossed.size.width <= kCoverSlack || crossed.size.height <= kCoverSlack) continue;
            // The tips that float over every screen for a moment cross what they pass when
            // they are laid in their lane; one laid beyond it covers.
            if (floating_) {
                const wren::Rect lane = floating_(seen[over.top].node);
                const wren::Vec2 middle(d.box.origin.x + d.box.size.width * 0.5f, d.box.origin.y + d.box.size.height * 0.5f);
                if (hasArea(lane) && lane.containsPoint(middle)) continue;
            }
            if (d.kind != Drawn::Kind::Text) {
                float rgb[3];
                if (coverOf(d, crossed, rgb) < kCoverAlpha) continue;
            } else if (sameWords(text, d.box, over.node) || (over.top != at.top && hiddenBetween(at, over, crossed))) {
                continue;
            }
            if (raisedOver(d.index, text.index) || moving(d.index)) continue;
            std::string overScreen, overPath;
            if (!locate(owner(over.node), overScreen, overPath) || (overScreen == textScreen && overPath == textPath)) {
                continue;
            }
            add(ScreenRule::TextCovered, at.node, " under " + (overScreen == textScreen ? "" : overScreen + ":") + overPath,
                quoted(text.label->getString()) + " at " + box(text.box) + " crossed at " + box(crossed));
        }
    }

    for (const ShownText& text : texts) {
        if (waiting[text.index]) continue;
        const wren::Label* label = text.label;
        if (label->getFontKind() != wren::LabelFontKind::TTF && label->getFontKind() != wren::LabelFontKind::SYSTEM_FONT) {
            continue;
        }
        const Seen& at = seen[text.index];
        const wren::Vec2 centre(text.box.origin.x + text.box.size.width * 0.5f,
                                text.box.origin.y + text.box.size.height * 0.5f);
        // What lies under the text's middle, laid front to back until nothing shows through.
        float under[3] = {0, 0, 0};
        float covered = 0.0f;
        bool known = true;
        for (auto it = drawn.rbegin(); it != drawn.rend() && covered < 0.98f; ++it) {
            if (seen[it->index].order >= at.order || it->kind == Drawn::Kind::Text) continue;
            if (!it->box.containsPoint(centre)) continue;
            float rgb[3];
            const float alpha = coverOf(*it, text.box, rgb);
            if (alpha < 0.0f) {
                known = false;
                break;
            }
            for (int c = 0; c < 3; ++c) under[c] += (1.0f - covered) * alpha * rgb[c];
            covered += (1.0f - covered) * alpha;
        }
        // Over what the tree does not draw (the scene below the widgets) nothing is known.
        if (!known || covered < 0.5f) continue;
        const wren::Color3B& tint = label->getDisplayedColor();
        const wren::Color4B& own = label->getTextColor();
        const float ink[3] = {own.r * tint.r / 65025.0f, own.g * tint.g / 65025.0f, own.b * tint.b / 65025.0f};
        const float overBlack[3] = {under[0], under[1], under[2]};
        const float overWhite[3] = {under[0] + 1.0f - covered, under[1] + 1.0f - covered, under[2] + 1.0f - covered};
        float ratio = std::min(contrastRatio(ink, overBlack), contrastRatio(ink, overWhite));
        // An outline around the letters sets them apart whatever lies under them.
        const wren::FontDefinition& font = label->getFontDefinition();
        if (label->getLabelEffect() == wren::LabelEffect::OUTLINE) {
            const wren::Color4B& line = label->getEffectColor();
            const float outline[3] = {line.r / 255.0f, line.g / 255.0f, line.b / 255.0f};
            ratio = std::max(ratio, contrastRatio(ink, outline));
        } else if (label->getFontKind() == wren::LabelFontKind::SYSTEM_FONT && font.strokeEnabled && font.strokeSize > 0) {
            const float outline[3] = {font.strokeColor.r / 255.0f, font.strokeColor.g / 255.0f, font.strokeColor.b / 255.0f};
            ratio = std::max(ratio, contrastRatio(ink, outline));
        }
        if (ratio < kMinContrast) {
            char detail[160];
            std::snprintf(detail, sizeof detail, "contrast %.2f: ink (%d,%d,%d) over (%d,%d,%d)", double(ratio),
                          int(ink[0] * 255), int(ink[1] * 255), int(ink[2] * 255), int(under[0] * 255),
                          int(under[1] * 255), int(under[2] * 255));
            add(ScreenRule::TextContrast, at.node, "", quoted(label->getString()) + " " + detail);
        }
    }

    for (size_t i = 0; i < seen.size(); ++i) {
        wren::Node* node = seen[i].node;
        const auto* button = dynamic_cast<const wren::ui::Button*>(node);
        const auto* image = dynamic_cast<const wren::ui::ImageView*>(node);
        if (!button && !(image && image->isTouchEnabled())) continue;
        const wren::Rect shown = intersection(intersection(worldBox(node), seen[i].clip), area);
        if (!hasArea(shown) || behindModal(static_cast<int>(i))) continue;
        bool says = button && !trimmed(button->getTitleText()).empty();
        // A caption it holds, or one its screen draws over it.
        for (const ShownText& text : texts) {
            if (says) break;
            const wren::Vec2 middle(text.box.origin.x + text.box.size.width * 0.5f,
                                    text.box.origin.y + text.box.size.height * 0.5f);
            says = text.index == static_cast<int>(i) || walk.isAncestor(static_cast<int>(i), text.index) ||
                   (seen[text.index].top == seen[i].top && seen[text.index].order > seen[i].order &&
                    shown.containsPoint(middle));
        }
        for (const Drawn& d : drawn) {
            if (says) break;
            if (d.kind != Drawn::Kind::Picture || !walk.isAncestor(static_cast<int>(i), d.index)) continue;
            says = texels.showsSymbol(static_cast<const wren::Sprite*>(seen[d.index].node));
        }
        if (!says) add(ScreenRule::ButtonUnlabelled, node, "", "neither caption nor symbol at " + box(shown));
    }

    // ---- what stands on a panel lies inside it ----
    const auto middleOf = [](const wren::Rect& r) {
        return wren::Vec2(r.origin.x + r.size.width * 0.5f, r.origin.y + r.size.height * 0.5f);
    };
    // A bar's or a slider's fill tells an amount: its end is no panel's edge.
    const auto isBarFill = [&](int index) {
        const wren::Node* widget = owner(seen[index].node);
        return dynamic_cast<const wren::ui::LoadingBar*>(widget) || dynamic_cast<const wren::ui::Slider*>(widget);
    };
    // What an element of the screen may stand on: a picture or a fill drawn before it,
    // not faint, not its own, not on its way elsewhere, not a layer over the whole screen
    // (a popup's cover, a screen's ground: what runs past a window onto it has left the
    // window).
    const auto canBear = [&](const Drawn& d, int index, const wren::Rect& part) {
        const Seen& under = seen[d.index];
        const Seen& at = seen[index];
        if (d.kind == Drawn::Kind::Text || under.order >= at.order || under.top != at.top || contains(d.box, area)) {
            return false;
        }
        if (walk.isAncestor(index, d.index) || isBarFill(d.index) || moving(d.index)) return false;
        float rgb[3];
        return coverOf(d, intersection(part, d.box), rgb) >= kCoverAlpha;
    };
    // The panel an element stands on: the last one drawn under its middle, larger than it.
    const auto groundOf = [&](int index, const wren::Rect& extent) -> const Drawn* {
        const wren::Vec2 middle = middleOf(extent);
        for (auto it = drawn.rbegin(); it != drawn.rend(); ++it) {
            if (!it->box.containsPoint(middle) ||
                it->box.size.width * it->box.size.height <= extent.size.width * extent.size.height ||
                !canBear(*it, index, extent)) {
                continue;
            }
            return &*it;
        }
        return nullptr;
    };
    // What of an element lies past its panel: each strip beyond an edge must stand on
    // another panel (two panels side by side bear a title across both). A text's box
    // reaches a little above and below its letters.
    const auto standsOnPanel = [&](int index, const wren::Rect& extent, const std::string& what, bool text) {
        if (moving(index)) return;
        const Drawn* ground = groundOf(index, extent);
        if (!ground) return;
        const float dx = kCoverSlack;
        const float dy = text ? std::max(kCoverSlack, extent.size.height * 0.25f) : kCoverSlack;
        const wren::Rect& g = ground->box;
        const float x0 = extent.getMinX(), x1 = extent.getMaxX(), y0 = extent.getMinY(), y1 = extent.getMaxY();
        std::vector<wren::Rect> strips;
        if (x0 < g.getMinX() - dx) strips.emplace_back(x0, y0, g.getMinX() - x0, y1 - y0);
        if (x1 > g.getMaxX() + dx) strips.emplace_back(g.getMaxX(), y0, x1 - g.getMaxX(), y1 - y0);
        if (y0 < g.getMinY() - dy) strips.emplace_back(x0, y0, x1 - x0, g.getMinY() - y0);
        if (y1 > g.getMaxY() + dy) strips.emplace_back(x0, g.getMaxY(), x1 - x0, y1 - g.getMaxY());
        for (const wren::Rect& strip : strips) {
            const bool borne = std::any_of(drawn.begin(), drawn.end(), [&](const Drawn& d) {
                return &d != ground && contains(d.box, strip) && canBear(d, index, strip);
            });
            if (borne) continue;
            std::string screen, path;
            if (!locate(owner(seen[ground->index].node), screen, path)) return;
            add(ScreenRule::PanelEdge, seen[index].node, "",
                what + " at " + box(extent) + " runs past " + path + " " + box(g) + " at " + box(strip));
            return;
        }
    };
    for (const ShownText& text : texts) {
        const wren::Node* node = seen[text.index].node;
        // A button's title is held to its button, a field's text scrolls in its field.
        if (dynamic_cast<const wren::ui::Button*>(node) || dynamic_cast<const wren::ui::TextField*>(node) ||
            unfit.count(text.index)) {
            continue;
        }
        standsOnPanel(text.index, text.box, quoted(text.label->getString()), true);
    }
    for (size_t i = 0; i < seen.size(); ++i) {
        const auto* button = dynamic_cast<const wren::ui::Button*>(seen[i].node);
        // A window's close and back buttons sit on its corners.
        if (!button || isCloseButton(button) || isBackButton(button)) continue;
        const wren::Rect shown = intersection(intersection(worldBox(button), seen[i].clip), area);
        if (hasArea(shown)) standsOnPanel(static_cast<int>(i), shown, "a button", false);
    }

    // ---- nothing over a button the player can reach ----
    // A layer over the whole screen that dims what lies under it: a modal window's, and
    // what it dims waits for the window to go. A clear cover takes the touches all the
    // same but shows nothing: what lies under it looks as if it could be used.
    const auto dimmedBehind = [&](int index) {
        for (const Drawn& d : drawn) {
            if (d.kind == Drawn::Kind::Text || seen[d.index].order <= seen[index].order || !contains(d.box, area)) {
                continue;
            }
            float rgb[3];
            if (coverOf(d, area, rgb) >= kCoverAlpha) return true;
        }
        return false;
    };
    for (const Touchable& target : touchables) {
        const wren::Node* node = seen[target.index].node;
        const auto* image = dynamic_cast<const wren::ui::ImageView*>(node);
        if (!dynamic_cast<const wren::ui::Button*>(node) && !image) continue;
        if (moving(target.index) || dimmedBehind(target.index)) continue;
        const Seen& at = seen[target.index];
        const wren::Rect& shown = target.rect;
        const wren::Vec2 middle = middleOf(shown);
        // What crosses it from outside its face, drawn after it.
        std::vector<std::pair<const Drawn*, wren::Rect>> covers;
        bool hiddenWhole = false;
        for (const Drawn& d : drawn) {
            const Seen& over = seen[d.index];
            if (over.order <= at.order || contains(d.box, area)) continue;
            if (walk.isAncestor(target.index, d.index) || walk.isAncestor(d.index, target.index)) continue;
            const bool ownScreen = over.top == at.top;
            // A symbol, a caption or a badge its screen lays inside its box is its face.
            if (ownScreen && contains(shown, d.box)) continue;
            const wren::Rect crossed = intersection(shown, d.box);
            if (!hasArea(crossed) || moving(d.index) || (ownScreen && raisedOver(d.index, target.index))) continue;
            // A tip laid in its lane floats by for a moment, over texts and buttons alike.
            if (floating_) {
                const wren::Rect lane = floating_(seen[over.top].node);
                if (hasArea(lane) && lane.containsPoint(middleOf(d.box))) continue;
            }
            float rgb[3];
            const float alpha = d.kind == Drawn::Kind::Text ? 1.0f : coverOf(d, crossed, rgb);
            if (alpha < kCoverAlpha) continue;
            // A window that hides it whole lies over it: it does not show, nothing of it
            // looks as if it could be used.
            if (d.kind != Drawn::Kind::Text && contains(d.box, shown) && alpha >= kOpaqueCover) {
                hiddenWhole = true;
                break;
            }
            if (d.box.containsPoint(middle) ||
                crossed.size.width * crossed.size.height >= kButtonHidden * shown.size.width * shown.size.height) {
                covers.emplace_back(&d, crossed);
            }
        }
        if (hiddenWhole) continue;
        std::set<std::string> screensOver;
        for (const auto& [d, crossed] : covers) {
            const Seen& over = seen[d->index];
            std::string buttonScreen, buttonPath, overScreen, overPath;
            if (!locate(node, buttonScreen, buttonPath) || !locate(owner(over.node), overScreen, overPath)) continue;
            if (overScreen == buttonScreen && overPath == buttonPath) continue;
            // Another screen over it is one fault, named by that screen.
            const bool ownScreen = over.top == at.top;
            if (!ownScreen && !screensOver.insert(overScreen).second) continue;
            add(ScreenRule::ButtonCovered, node, " under " + (ownScreen ? overPath : overScreen),
                box(shown) + " crossed at " + box(crossed) + " by " + overPath);
        }
    }

    // ---- one close button, each title once ----
    std::vector<int> closes;
    for (size_t a = 0; a < touchables.size(); ++a) {
        const int index = touchables[a].index;
        const auto* widget = dynamic_cast<const wren::ui::Widget*>(seen[index].node);
        if (reachable[a] && isCloseButton(widget) && !dimmedBehind(index)) closes.push_back(index);
    }
    std::sort(closes.begin(), closes.end(), [&](int a, int b) { return seen[a].order < seen[b].order; });
    const auto addPair = [&](ScreenRule rule, const wren::Node* first, const wren::Node* second, const std::string& detail) {
        std::string sa, pa, sb, pb;
        if (!locate(first, sa, pa) || !locate(second, sb, pb)) return;
        ScreenFault fault;
        fault.rule = rule;
        fault.screen = sb;
        fault.path = pb + " & " + (sa == sb ? "" : sa + ":") + pa;
        fault.detail = detail;
        faults.emplace(fault.key(), fault);
    };
    for (size_t c = 1; c < closes.size(); ++c) {
        addPair(ScreenRule::CloseTwice, seen[closes[0]].node, seen[closes[c]].node,
             box(worldBox(seen[closes[c]].node)) + " beside " + box(worldBox(seen[closes[0]].node)));
    }
    // A list's rows repeat their words by design, and so may the captions of buttons
    // (two searches, each with its "Search") and the game's floating tips (a refusal
    // tapped twice is told twice, each line fading on its own).
    const auto repeats = [&](int index) {
        for (int i = seen[index].parent; i >= 0; i = seen[i].parent) {
            const wren::Node* node = seen[i].node;
            if (dynamic_cast<const wren::ui::ScrollView*>(node) || dynamic_cast<const wren::extension::ScrollView*>(node) ||
                dynamic_cast<const wren::ui::Button*>(node) || shortClassName(node) == "Tips") {
                return true;
            }
        }
        return dynamic_cast<const wren::ui::Button*>(seen[index].node) != nullptr;
    };
    for (size_t a = 0; a < texts.size(); ++a) {
        const ShownText& first = texts[a];
        const std::string words = trimmed(first.label->getString());
        if (fontSizeOf(first.label) < kTitleFontSize || !hasWords(words) || repeats(first.index)) continue;
        for (size_t b = a + 1; b < texts.size(); ++b) {
            const ShownText& second = texts[b];
            if (seen[second.index].top != seen[first.index].top || trimmed(second.label->getString()) != words ||
                fontSizeOf(second.label) < kTitleFontSize || repeats(second.index)) {
                continue;
            }
            addPair(ScreenRule::TitleTwice, owner(seen[first.index].node), owner(seen[second.index].node),
                 quoted(words) + " at " + box(second.box) + " and " + box(first.box));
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

    // ---- one picture per resource ----
    for (size_t i = 0; !resources_.empty() && i < seen.size(); ++i) {
        const auto* image = dynamic_cast<const wren::ui::ImageView*>(seen[i].node);
        wren::Node* renderer = image ? const_cast<wren::ui::ImageView*>(image)->getVirtualRenderer() : nullptr;
        // A stretched picture by its middle, which is all of a picture without insets.
        const auto* stretched = dynamic_cast<const wren::extension::Scale9Sprite*>(renderer);
        const auto* shown = stretched ? stretched->getCentreSlice() : dynamic_cast<const wren::Sprite*>(renderer);
        if (!shown || !shown->getTexture() || !hasArea(intersection(worldBox(image), seen[i].clip))) continue;
        const ResourcePictureOf* resource = resourceNamed(resources_, image);
        if (!resource) continue;
        // A resource's own picture, or, for a cost of any resource, one of theirs.
        bool alike = false;
        bool compared = false;
        std::string detail;
        for (const ResourcePictureOf& each : resources_) {
            if (alike || (each.frame.empty() || (!resource->frame.empty() && &each != resource))) continue;
            wren::Sprite* reference = referencePicture(each);
            if (!reference) continue;
            compared = true;
            alike = samePicture(texels, shown, reference, detail);
        }
        if (compared && !alike) {
            add(ScreenRule::ResourcePicture, image, "",
                (resource->resource.empty() ? std::string("a resource") : resource->resource) + " drawn as " +
                    image->getTextureFile() + " " + detail);
        }
    }

    std::vector<ScreenFault> out;
    out.reserve(faults.size());
    for (auto& [key, fault] : faults) out.push_back(std::move(fault));
    return out;
}

}  // namespace skyfort::test
