#pragma once

#include <string>

#include "wren/math/Geometry.h"
#include "wren/nodes/ParticleSystem.h"
#include "wren/renderer/QuadCommand.h"
#include "wren/renderer/VertexTypes.h"

namespace wren {

// The particle system the program makes: one textured quad per particle slot,
// written after each simulation step (position, size, spin, colour), all live quads
// drawn with one quad command.
class ParticleSystemQuad : public ParticleSystem {
public:
    // From a particle description file; null when it cannot be used.
    static ParticleSystemQuad* create(const std::string& filename);
    // An empty system of `numberOfParticles` slots, to be configured in code.
    static ParticleSystemQuad* createWithTotalParticles(int32_t numberOfParticles);

    ~ParticleSystemQuad() override;

    bool initWithTotalParticles(int32_t numberOfParticles) override;
    void setTexture(Texture2D* texture) override;
    // `rect` in points.
    void setTextureWithRect(Texture2D* texture, const Rect& rect);
    void initTexCoordsWithRect(const Rect& rect);
    void updateTexCoords();
    // Grows the arrays when needed (keeping them on failure) and restarts the system.
    void setTotalParticles(int32_t totalParticles) override;

    void updateQuadWithParticle(Particle* particle, const Vec2& newPosition) override;
    void postStep() override;
    void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override;
    std::string getDescription() const override;

    // The quads of the live particles: the first getParticleCount() after an update.
    const V3F_C4B_T2F_Quad* getQuads() const { return quads_; }

protected:
    ParticleSystemQuad() = default;
    bool allocMemory();

    V3F_C4B_T2F_Quad* quads_ = nullptr;
    QuadCommand quadCommand_;
};

}  // namespace wren
