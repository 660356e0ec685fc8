/*
 * Keeps one textured quad for each particle slot and hands the live ones to the renderer as a
 * single quad command. Initialisation allocates the quads, setting a texture fills their texture
 * coordinates, and each update writes colour and corners only, so texture coordinates persist from
 * frame to frame. The index particleIdx_ ties the two halves together: it selects the quad to
 * write during an update and is the number of quads to draw afterwards. Any change to the size of
 * the quad array has to keep it in step with the particle array and restore the texture
 * coordinates.
 */
#include "wren/nodes/ParticleSystemQuad.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "wren/base/Director.h"
#include "wren/renderer/GLProgramState.h"
#include "wren/renderer/Renderer.h"
#include "wren/renderer/Texture2D.h"

namespace wren {

ParticleSystemQuad* ParticleSystemQuad::create(const std::string& filename) {
    auto* system = new ParticleSystemQuad();
    // A failed system is deleted directly, as it has not been given to the autorelease pool yet.
    if (!system->initWithFile(filename)) {
        delete system;
        return nullptr;
    }
    system->autorelease();
    return system;
}

ParticleSystemQuad* ParticleSystemQuad::createWithTotalParticles(int32_t numberOfParticles) {
    auto* system = new ParticleSystemQuad();
    if (!system->initWithTotalParticles(numberOfParticles)) {
        delete system;
        return nullptr;
    }
    system->autorelease();
    return system;
}

// Pairs with the calloc and realloc calls that supply quads_; freeing null is allowed, so a system
// whose initialisation failed early is covered.
ParticleSystemQuad::~ParticleSystemQuad() { std::free(quads_); }

bool ParticleSystemQuad::initWithTotalParticles(int32_t numberOfParticles) {
    // The base goes first because allocMemory sizes the quads from totalParticles_.
    if (!ParticleSystem::initWithTotalParticles(numberOfParticles)) return false;
    if (!allocMemory()) return false;
    setGLProgramState(GLProgramState::getOrCreateWithGLProgramName("ShaderPositionTextureColor_noMVP"));
    return true;
}

bool ParticleSystemQuad::allocMemory() {
    // Dropping the old block first lets a repeated initialisation replace the array. At least one
    // quad is requested, since calloc may answer null for zero elements and that would read as a
    // failure.
    std::free(quads_);
    quads_ = static_cast<V3F_C4B_T2F_Quad*>(
        std::calloc(static_cast<size_t>(totalParticles_ > 0 ? totalParticles_ : 1), sizeof(V3F_C4B_T2F_Quad)));
    return quads_ != nullptr;
}

void ParticleSystemQuad::setTexture(Texture2D* texture) {
    const Size size = texture ? texture->getContentSize() : Size();
    setTextureWithRect(texture, Rect(0, 0, size.width, size.height));
}

void ParticleSystemQuad::setTextureWithRect(Texture2D* texture, const Rect& rect) {
    // No texture differs from any texture: null drops the one set.
    if (!texture_ || !texture || texture->getName() != texture_->getName()) ParticleSystem::setTexture(texture);
    // Runs even when the texture name is unchanged, because the rectangle may differ.
    initTexCoordsWithRect(rect);
}

void ParticleSystemQuad::initTexCoordsWithRect(const Rect& pointRect) {
    // The rectangle arrives in points while the texture is measured in pixels. With a scale of 2,
    // a 32 x 16 point rectangle at the origin covers 64 x 32 pixels; in a 128 x 64 texture that
    // gives right = 0.5 and bottom = 0.5.
    const float scale = Director::getInstance()->getContentScaleFactor();
    const Rect rect(pointRect.origin.x * scale, pointRect.origin.y * scale, pointRect.size.width * scale,
                    pointRect.size.height * scale);
    float wide = pointRect.size.width;
    float high = pointRect.size.height;
    if (texture_) {
        wide = static_cast<float>(texture_->getPixelsWide());
        high = static_cast<float>(texture_->getPixelsHigh());
    }
    const float left = rect.origin.x / wide;
    const float top = rect.origin.y / high;
    const float right = left + rect.size.width / wide;
    const float bottom = top + rect.size.height / high;
    // The image's first row is at v = top: the texture shows upright.
    for (int32_t i = 0; i < totalParticles_; ++i) {
        V3F_C4B_T2F_Quad& quad = quads_[i];
        quad.bl.texCoords = Tex2F{left, bottom};
        quad.br.texCoords = Tex2F{right, bottom};
        quad.tl.texCoords = Tex2F{left, top};
        quad.tr.texCoords = Tex2F{right, top};
    }
}

void ParticleSystemQuad::updateTexCoords() {
    // Without a texture there is no size to map, so the coordinates stay as they are. Otherwise
    // each slot gets the whole texture, replacing a narrower rectangle set before.
    if (!texture_) return;
    const Size size = texture_->getContentSize();
    initTexCoordsWithRect(Rect(0, 0, size.width, size.height));
}

void ParticleSystemQuad::setTotalParticles(int32_t totalParticles) {
    if (totalParticles < 0) return;
    if (totalParticles > allocatedParticles_) {
        const size_t count = static_cast<size_t>(totalParticles);
        // Each realloc result goes through a local: on failure realloc returns null and leaves the
        // old block valid, so the member must not be overwritten. The counts change only after
        // both arrays have grown.
        auto* particles = static_cast<Particle*>(std::realloc(particles_, count * sizeof(Particle)));
        if (!particles) return;
        particles_ = particles;
        auto* quads = static_cast<V3F_C4B_T2F_Quad*>(std::realloc(quads_, count * sizeof(V3F_C4B_T2F_Quad)));
        if (!quads) return;
        quads_ = quads;
        // Both arrays are cleared entirely, old slots included, which also wipes the texture
        // coordinates. updateTexCoords writes them again and loops up to totalParticles_, so the
        // new count has to be stored before that call.
        std::memset(static_cast<void*>(particles_), 0, count * sizeof(Particle));
        std::memset(static_cast<void*>(quads_), 0, count * sizeof(V3F_C4B_T2F_Quad));
        allocatedParticles_ = totalParticles_ = totalParticles;
        updateTexCoords();
    } else {
        // The blocks already hold this many slots, so only the count in use changes.
        totalParticles_ = totalParticles;
    }
    resetSystem();
}

void ParticleSystemQuad::updateQuadWithParticle(Particle* particle, const Vec2& newPosition) {
    V3F_C4B_T2F_Quad& quad = quads_[particleIdx_];
    const Color4F& c = particle->color;
    // With opacityModifyRGB_ set, the colour is multiplied by alpha: red 1.0 at alpha 0.5 is
    // stored as 127 (127.5 with the fraction cut off). The casts do not clamp, so components are
    // expected between 0 and 1.
    const Color4B color =
        opacityModifyRGB_
            ? Color4B(static_cast<GLubyte>(c.r * c.a * 255), static_cast<GLubyte>(c.g * c.a * 255),
                      static_cast<GLubyte>(c.b * c.a * 255), static_cast<GLubyte>(c.a * 255))
            : Color4B(static_cast<GLubyte>(c.r * 255), static_cast<GLubyte>(c.g * 255),
                      static_cast<GLubyte>(c.b * 255), static_cast<GLubyte>(c.a * 255));
    quad.bl.colors = color;
    quad.br.colors = color;
    quad.tl.colors = color;
    quad.tr.colors = color;

    const float h = particle->size * 0.5f;
    const float x = newPosition.x;
    const float y = newPosition.y;
    if (particle->rotation != 0) {
        // Degrees become radians with the sign reversed, so positive rotation turns clockwise. At
        // 90 degrees and h = 5, cr is 0 and sr is -1, and the bottom left corner (-5, -5) moves to
        // (-5, 5) around the centre.
        const float rad = -(particle->rotation * 0.017453292f);
        const float cr = std::cos(rad);
        const float sr = std::sin(rad);
        const float x1 = -h, y1 = -h, x2 = h, y2 = h;
        quad.bl.vertices.x = x1 * cr - y1 * sr + x;
        quad.bl.vertices.y = x1 * sr + y1 * cr + y;
        quad.br.vertices.x = x2 * cr - y1 * sr + x;
        quad.br.vertices.y = x2 * sr + y1 * cr + y;
        quad.tr.vertices.x = x2 * cr - y2 * sr + x;
        quad.tr.vertices.y = x2 * sr + y2 * cr + y;
        quad.tl.vertices.x = x1 * cr - y2 * sr + x;
        quad.tl.vertices.y = x1 * sr + y2 * cr + y;
    } else {
        // An unrotated particle gets the same corners without the sine and cosine.
        quad.bl.vertices.x = x - h;
        quad.bl.vertices.y = y - h;
        quad.br.vertices.x = x + h;
        quad.br.vertices.y = y - h;
        quad.tl.vertices.x = x - h;
        quad.tl.vertices.y = y + h;
        quad.tr.vertices.x = x + h;
        quad.tr.vertices.y = y + h;
    }
}

void ParticleSystemQuad::postStep() {}

void ParticleSystemQuad::draw(Renderer* renderer, const Mat4& transform, uint32_t) {
    // A system whose texture could not be found has nothing to show.
    if (particleIdx_ <= 0 || !texture_) return;
    // The command is a member because the renderer receives its address, which has to stay valid
    // after this call returns.
    quadCommand_.init(globalZOrder_, texture_->getName(), getGLProgramState(), blendFunc_, quads_, particleIdx_,
                      transform);
    renderer->addCommand(&quadCommand_);
}

std::string ParticleSystemQuad::getDescription() const {
    return formatString("<ParticleSystemQuad | Tag = %d, Total Particles = %d>", tag_, totalParticles_);
}

}  // namespace wren
