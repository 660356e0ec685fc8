/*
 * Turns a hidden label's glyphs into triangles and draws them itself. The setters only record what
 * changed; rebuild() runs at the next draw or box query, copies the label's quads into node space
 * and notes how many vertices belong to each atlas page. A draw moves them into world space in
 * shared scratch arrays, then sends one batch per page. The vertex arrays only grow, so
 * vertexCount_ and not their size tells how much is valid.
 */
#include "Kestrel/src/scene/StaticTextNode.h"

#include <algorithm>

#include "Kestrel/src/scene/ISceneManager.h"
#include "Kestrel/src/scene/ISceneRender.h"
#include "Kestrel/src/scene/TextureSurface.h"
#include "wren/nodes/SpriteBatchNode.h"
#include "wren/platform/FileUtils.h"
#include "wren/renderer/GLProgramCache.h"
#include "wren/renderer/Texture2D.h"
#include "wren/renderer/TextureAtlas.h"
#include "wren/text/Label.h"

namespace kestrel {
namespace {

// World positions of the glyphs being drawn, and the same moved for the shadow;
// shared by every text node and only grown.
std::vector<Vector2F>& worldScratch() {
    static std::vector<Vector2F> positions;
    return positions;
}
std::vector<Vector2F>& shadowScratch() {
    static std::vector<Vector2F> positions;
    return positions;
}

}  // namespace

StaticTextNode::~StaticTextNode() {
    // The group surfaces are attached to the label's textures, so they go first; the release below
    // pairs with the retain in makeLabel().
    groups_.clear();
    wren::safeRelease(label_);
}

Vector2F* StaticTextNode::texcoord(int index) {
    // The pointer holds only until a rebuild grows the array.
    return index >= 0 && size_t(index) < texcoords_.size() ? &texcoords_[size_t(index)] : nullptr;
}

void StaticTextNode::setText(const std::string& text, bool translate) {
    if (text == text_) return;
    text_ = text;
    translate_ = translate;
    changed_ |= CHANGED_TEXT;
}

void StaticTextNode::setFontSize(float size) {
    if (size == fontSize_) return;
    fontSize_ = size;
    changed_ |= CHANGED_FONT_SIZE;
}

void StaticTextNode::setFontName(const std::string& name, bool trueType) {
    if (name == fontName_) return;
    fontName_ = name;
    trueType_ = trueType;
    changed_ |= CHANGED_FONT_NAME;
}

void StaticTextNode::setPosition(const Vector2F& offset) {
    // The offset is baked into the vertices, so a new one costs a rebuild.
    offset_ = offset;
    changed_ |= CHANGED_POSITION;
}

bool StaticTextNode::makeLabel() {
    wren::Label* label = nullptr;
    if (trueType_) {
        // A TrueType font whose file is missing makes no label, and changed_ then stays set.
        if (!fontName_.empty() && wren::FileUtils::getInstance()->isFileExist(fontName_)) {
            label = wren::Label::createWithTTF(text_, fontName_, fontSize_, wren::Size::ZERO,
                                               wren::TextHAlignment::CENTER, wren::TextVAlignment::CENTER);
        }
        if (label) {
            label->enableShadow(wren::Color4B::BLACK, wren::Size(2, -2), 0);
            label->enableOutline(wren::Color4B::BLACK, -1);
        }
    } else {
        label = wren::Label::createWithBMFont(fontName_, text_, wren::TextHAlignment::CENTER, 0, wren::Vec2(0, 0));
    }
    if (!label) return false;
    label_ = label;
    label_->retain();
    // Only the label's quads are used; this node draws them.
    label_->setVisible(false);
    // The label was made with the text as it is; a key still needs its translation.
    if (translate_) label_->setStringTranslated(text_);
    return true;
}

void StaticTextNode::rebuild() {
    if (!label_) {
        // Without a label nothing is built; the next draw tries again.
        if (!makeLabel()) return;
    } else if (changed_ & CHANGED_TEXT) {
        if (translate_) {
            label_->setStringTranslated(text_);
        } else {
            label_->setString(text_);
        }
    }
    changed_ = 0;
    label_->updateContent();

    vertexCount_ = 0;
    const std::vector<wren::SpriteBatchNode*>& pages = label_->getBatchNodes();
    if (pages.empty()) {
        groups_.clear();
        return;
    }
    // A spare group left from a text with more pages keeps its old count. The pages in use already
    // add up to vertexCount_, so the bound in submitRender() ends the drawing there.
    while (groups_.size() < pages.size()) {
        TextVertexGroup group;
        group.texture = new TextureSurface();
        groups_.push_back(std::move(group));
    }
    for (size_t j = 0; j < pages.size(); ++j) {
        TextVertexGroup& group = groups_[j];
        group.count = 0;
        wren::TextureAtlas* atlas = pages[j] ? pages[j]->getTextureAtlas() : nullptr;
        // The group keeps count 0 and the copy below skips the page as well, so the two stay in
        // step.
        if (!atlas) continue;
        wren::Texture2D* texture = atlas->getTexture();
        if (texture && group.texture->getTextureId() != texture->getName()) group.texture->attachTexture(texture);
        group.count = 6 * static_cast<int32_t>(atlas->getTotalQuads());
        vertexCount_ += group.count;
    }
    if (vertices_.size() < size_t(vertexCount_)) vertices_.resize(size_t(vertexCount_));
    if (texcoords_.size() < size_t(vertexCount_)) texcoords_.resize(size_t(vertexCount_));

    // Pages are written in group order without gaps, because the draw finds each group by summing
    // the counts before it.
    size_t at = 0;
    for (size_t j = 0; j < pages.size(); ++j) {
        wren::TextureAtlas* atlas = pages[j] ? pages[j]->getTextureAtlas() : nullptr;
        const size_t quads = atlas ? atlas->getTotalQuads() : 0;
        if (quads == 0) continue;
        const wren::V3F_C4B_T2F_Quad* q = atlas->getQuads();
        // Each page's line is centred on the node's origin, horizontally only.
        const float left = q[0].tl.vertices.x;
        const float right = q[quads - 1].br.vertices.x;
        // With left 10 and right 110 the middle is 60, so the page moves 60 points to the left.
        // The division turns points into node units, in which offset_ is added.
        const float centring = -(left + (right - left) / 2) / kPointsPerUnit;
        for (size_t k = 0; k < quads; ++k) {
            // Two triangles, tl-tr-br and tl-br-bl, share the quad's diagonal, hence 6 vertices a
            // quad.
            const wren::V3F_C4B_T2F* corners[6] = {&q[k].tl, &q[k].tr, &q[k].br, &q[k].tl, &q[k].br, &q[k].bl};
            for (const wren::V3F_C4B_T2F* c : corners) {
                vertices_[at] = Vector2F(c->vertices.x / kPointsPerUnit + offset_.x + centring,
                                         c->vertices.y / kPointsPerUnit + offset_.y);
                texcoords_[at] = Vector2F(c->texCoords.u, c->texCoords.v);
                ++at;
            }
        }
    }
}

void StaticTextNode::renderAll() {
    if (!visible_) return;
    if (sceneManager_) sceneManager_->renderNow(this);
    Node2D::renderAll();
}

const RectF& StaticTextNode::worldBox(bool) {
    if (changed_ != 0) rebuild();
    // The box is worked out anew at every call, from the glyph vertices alone and not the node's
    // origin. Without glyphs the last box is returned.
    if (vertexCount_ > 0) {
        const Matrix3F& world = getWorldTransform();
        Vector2F p;
        world.transformVector2D(vertices_[0], p);
        box_ = RectF(p, p);
        for (int32_t i = 1; i < vertexCount_; ++i) {
            world.transformVector2D(vertices_[size_t(i)], p);
            box_.addInternalPoint(p);
        }
        boxDirty_ = false;
    }
    return box_;
}

void StaticTextNode::submitRender(ISceneRender* render) {
    // An empty text returns before the rebuild, so its change stays noted for a later draw.
    if (!render || text_.empty()) return;
    if (changed_ != 0) rebuild();
    if (vertexCount_ == 0 || groups_.empty()) return;

    std::vector<Vector2F>& world = worldScratch();
    if (world.size() < size_t(vertexCount_)) world.resize(size_t(vertexCount_));
    const Matrix3F& m = getWorldTransform();
    for (int32_t i = 0; i < vertexCount_; ++i) m.transformVector2D(vertices_[size_t(i)], world[size_t(i)]);
    // Only TrueType text gets this default; a bitmap font passes program_ on as it is, even null.
    if (trueType_ && !program_) {
        program_ = wren::GLProgramCache::getInstance()->getGLProgram(
            wren::GLProgramCache::SHADER_NAME_POSITION_TEXTURE_COLOR_FOR_TEXT);
    }

    // Positions and texture coordinates advance together: with counts 12 and 18 the second group
    // starts at vertex 12.
    auto drawGroups = [&](const Vector2F* positions, const ColorI& colour) {
        int32_t drawn = 0;
        for (const TextVertexGroup& group : groups_) {
            if (group.count <= 0) continue;
            // Groups that would run past the glyphs end the drawing.
            if (drawn + group.count > vertexCount_) break;
            render->drawTriangles(group.texture.get(), positions + drawn, texcoords_.data() + drawn, colour,
                                  group.count, static_cast<int>(drawMode_), program_);
            drawn += group.count;
        }
    };
    // The shadow is drawn first so that the text covers it. Its offset is added in world space, so
    // it falls the same way however the node is turned.
    if (shadow_) {
        std::vector<Vector2F>& moved = shadowScratch();
        if (moved.size() < size_t(vertexCount_)) moved.resize(size_t(vertexCount_));
        for (int32_t i = 0; i < vertexCount_; ++i) moved[size_t(i)] = world[size_t(i)] + shadowOffset_;
        drawGroups(moved.data(), ColorI::Black);
    }
    drawGroups(world.data(), colour_);
}

}  // namespace kestrel
