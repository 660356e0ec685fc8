#pragma once

#include <cstdint>
#include <string>

#include "wren/base/Value.h"
#include "wren/math/BlendFunc.h"
#include "wren/math/Color.h"
#include "wren/math/Vec2.h"
#include "wren/nodes/Node.h"
#include "wren/nodes/SpriteProtocols.h"

namespace wren {

class ParticleBatchNode;
class Texture2D;

// One particle of a system's pool.
struct Particle {
    // Relative to the emitter's origin, in the emitter's space.
    Vec2 pos;
    // The emitter's reference position at birth (see the position types).
    Vec2 startPos;
    Color4F color;
    // Per second.
    Color4F deltaColor;
    float size = 0;
    float deltaSize = 0;
    float rotation = 0;
    float deltaRotation = 0;
    float timeToLive = 0;

    struct {
        // Velocity, points per second.
        Vec2 dir;
        float radialAccel = 0;
        float tangentialAccel = 0;
    } modeA;

    struct {
        // Radians.
        float angle = 0;
        float degreesPerSecond = 0;
        float radius = 0;
        float deltaRadius = 0;
    } modeB;
};

// A node that emits and simulates a pool of short-lived particles: each is born at
// the emitter with randomised life, position, colour, size, spin and motion, changes
// linearly over its life, and moves either under gravity with radial and tangential
// acceleration or on a spiral around the emitter. Usually configured from a particle
// description file (a property list, possibly carrying its texture as Base64 of a
// compressed image). This class simulates; ParticleSystemQuad draws.
class ParticleSystem : public Node, public TextureProtocol {
public:
    enum class Mode : int32_t { GRAVITY = 0, RADIUS = 1 };

    enum class PositionType : int32_t {
        // Particles stay where they were emitted in world space when the emitter moves.
        FREE = 0,
        // They stay fixed in the emitter's parent space.
        RELATIVE = 1,
        // They move with the emitter.
        GROUPED = 2,
    };

    static constexpr float DURATION_INFINITY = -1.0f;
    static constexpr float START_SIZE_EQUAL_TO_END_SIZE = -1.0f;
    static constexpr float START_RADIUS_EQUAL_TO_END_RADIUS = -1.0f;
    // The largest pool a description file may ask for; more is taken as damage.
    static constexpr int32_t kMaxParticlesInFile = 100000;

    ~ParticleSystem() override;

    bool init() override;
    virtual bool initWithTotalParticles(int32_t numberOfParticles);
    // Reads a particle description file (a property list) by name.
    bool initWithFile(const std::string& plistFile);
    // `dirname` is where textures named without a folder are looked for.
    bool initWithDictionary(const ValueMap& dictionary, const std::string& dirname);

    // False when the pool is full.
    bool addParticle();
    void initParticle(Particle* particle);
    // Starts a new emission; the current particles die in the next update.
    void resetSystem();
    // Emits, moves the live particles and writes them through updateQuadWithParticle.
    void update(float dt) override;
    virtual void updateWithNoTime();

    virtual void updateQuadWithParticle(Particle* particle, const Vec2& newPosition);
    // After the quads of an update were written; nothing here.
    virtual void postStep();

    virtual bool isAutoRemoveOnFinish() const { return autoRemoveOnFinish_; }
    virtual void setAutoRemoveOnFinish(bool autoRemove) { autoRemoveOnFinish_ = autoRemove; }

    // Gravity mode.
    virtual const Vec2& getGravity() const { return gravity_; }
    virtual void setGravity(const Vec2& gravity) { gravity_ = gravity; }
    virtual float getSpeed() const { return speed_; }
    virtual void setSpeed(float speed) { speed_ = speed; }
    virtual float getSpeedVar() const { return speedVar_; }
    virtual void setSpeedVar(float speed) { speedVar_ = speed; }
    virtual float getTangentialAccel() const { return tangentialAccel_; }
    virtual void setTangentialAccel(float t) { tangentialAccel_ = t; }
    virtual float getTangentialAccelVar() const { return tangentialAccelVar_; }
    virtual void setTangentialAccelVar(float t) { tangentialAccelVar_ = t; }
    virtual float getRadialAccel() const { return radialAccel_; }
    virtual void setRadialAccel(float t) { radialAccel_ = t; }
    virtual float getRadialAccelVar() const { return radialAccelVar_; }
    virtual void setRadialAccelVar(float t) { radialAccelVar_ = t; }
    virtual bool getRotationIsDir() const { return rotationIsDir_; }
    virtual void setRotationIsDir(bool t) { rotationIsDir_ = t; }

    // Radius mode.
    virtual float getStartRadius() const { return startRadius_; }
    virtual void setStartRadius(float startRadius) { startRadius_ = startRadius; }
    virtual float getStartRadiusVar() const { return startRadiusVar_; }
    virtual void setStartRadiusVar(float startRadiusVar) { startRadiusVar_ = startRadiusVar; }
    virtual float getEndRadius() const { return endRadius_; }
    virtual void setEndRadius(float endRadius) { endRadius_ = endRadius; }
    virtual float getEndRadiusVar() const { return endRadiusVar_; }
    virtual void setEndRadiusVar(float endRadiusVar) { endRadiusVar_ = endRadiusVar; }
    virtual float getRotatePerSecond() const { return rotatePerSecond_; }
    virtual void setRotatePerSecond(float degrees) { rotatePerSecond_ = degrees; }
    virtual float getRotatePerSecondVar() const { return rotatePerSecondVar_; }
    virtual void setRotatePerSecondVar(float degrees) { rotatePerSecondVar_ = degrees; }

    virtual bool isActive() const { return active_; }
    virtual bool isBlendAdditive() const;
    virtual void setBlendAdditive(bool value);

    // There is no particle batch node in this engine: the reference stays null.
    virtual ParticleBatchNode* getBatchNode() const { return nullptr; }
    virtual void setBatchNode(ParticleBatchNode*) {}

    virtual int32_t getTotalParticles() const { return totalParticles_; }
    // Stores the count; the quad system grows its arrays.
    virtual void setTotalParticles(int32_t totalParticles) { totalParticles_ = totalParticles; }

    Texture2D* getTexture() const override { return texture_; }
    void setTexture(Texture2D* texture) override;
    void setBlendFunc(const BlendFunc& blendFunc) override;
    const BlendFunc& getBlendFunc() const override { return blendFunc_; }
    virtual void updateBlendFunc();

    // Plain accessors.
    int32_t getParticleCount() const { return particleCount_; }
    float getDuration() const { return duration_; }
    void setDuration(float duration) { duration_ = duration; }
    float getElapsed() const { return elapsed_; }
    const Vec2& getSourcePosition() const { return sourcePosition_; }
    void setSourcePosition(const Vec2& pos) { sourcePosition_ = pos; }
    const Vec2& getPosVar() const { return posVar_; }
    void setPosVar(const Vec2& pos) { posVar_ = pos; }
    float getLife() const { return life_; }
    void setLife(float life) { life_ = life; }
    float getLifeVar() const { return lifeVar_; }
    void setLifeVar(float lifeVar) { lifeVar_ = lifeVar; }
    float getAngle() const { return angle_; }
    void setAngle(float angle) { angle_ = angle; }
    float getAngleVar() const { return angleVar_; }
    void setAngleVar(float angleVar) { angleVar_ = angleVar; }
    Mode getEmitterMode() const { return emitterMode_; }
    void setEmitterMode(Mode mode) { emitterMode_ = mode; }
    float getStartSize() const { return startSize_; }
    void setStartSize(float startSize) { startSize_ = startSize; }
    float getStartSizeVar() const { return startSizeVar_; }
    void setStartSizeVar(float sizeVar) { startSizeVar_ = sizeVar; }
    float getEndSize() const { return endSize_; }
    void setEndSize(float endSize) { endSize_ = endSize; }
    float getEndSizeVar() const { return endSizeVar_; }
    void setEndSizeVar(float sizeVar) { endSizeVar_ = sizeVar; }
    const Color4F& getStartColor() const { return startColor_; }
    void setStartColor(const Color4F& color) { startColor_ = color; }
    const Color4F& getStartColorVar() const { return startColorVar_; }
    void setStartColorVar(const Color4F& color) { startColorVar_ = color; }
    const Color4F& getEndColor() const { return endColor_; }
    void setEndColor(const Color4F& color) { endColor_ = color; }
    const Color4F& getEndColorVar() const { return endColorVar_; }
    void setEndColorVar(const Color4F& color) { endColorVar_ = color; }
    float getStartSpin() const { return startSpin_; }
    void setStartSpin(float spin) { startSpin_ = spin; }
    float getStartSpinVar() const { return startSpinVar_; }
    void setStartSpinVar(float pinVar) { startSpinVar_ = pinVar; }
    float getEndSpin() const { return endSpin_; }
    void setEndSpin(float endSpin) { endSpin_ = endSpin; }
    float getEndSpinVar() const { return endSpinVar_; }
    void setEndSpinVar(float endSpinVar) { endSpinVar_ = endSpinVar; }
    float getEmissionRate() const { return emissionRate_; }
    void setEmissionRate(float rate) { emissionRate_ = rate; }
    PositionType getPositionType() const { return positionType_; }
    void setPositionType(PositionType type) { positionType_ = type; }
    const std::string& getConfigName() const { return configName_; }
    const std::string& getPlistFile() const { return plistFile_; }
    int32_t getYCoordFlipped() const { return yCoordFlipped_; }
    void setYCoordFlipped(int32_t flipped) { yCoordFlipped_ = flipped; }
    // The live particles, first getParticleCount() of them.
    const Particle* getParticles() const { return particles_; }

    // Node operations.
    void onEnter() override;
    void onExit() override;
    void setOpacityModifyRGB(bool value) override { opacityModifyRGB_ = value; }
    bool isOpacityModifyRGB() const override { return opacityModifyRGB_; }

protected:
    ParticleSystem() = default;

    bool autoRemoveOnFinish_ = false;
    std::string plistFile_;
    float elapsed_ = 0;

    Vec2 gravity_;
    float speed_ = 0;
    float speedVar_ = 0;
    float tangentialAccel_ = 0;
    float tangentialAccelVar_ = 0;
    float radialAccel_ = 0;
    float radialAccelVar_ = 0;
    bool rotationIsDir_ = false;

    float startRadius_ = 0;
    float startRadiusVar_ = 0;
    float endRadius_ = 0;
    float endRadiusVar_ = 0;
    float rotatePerSecond_ = 0;
    float rotatePerSecondVar_ = 0;

    Particle* particles_ = nullptr;
    std::string configName_;
    float emitCounter_ = 0;
    // The particle being updated; after an update, the number of quads written.
    int32_t particleIdx_ = 0;
    int32_t allocatedParticles_ = 0;
    bool active_ = true;
    int32_t particleCount_ = 0;
    float duration_ = 0;
    Vec2 sourcePosition_;
    Vec2 posVar_;
    float life_ = 0;
    float lifeVar_ = 0;
    float angle_ = 0;
    float angleVar_ = 0;
    Mode emitterMode_ = Mode::GRAVITY;
    float startSize_ = 0;
    float startSizeVar_ = 0;
    float endSize_ = 0;
    float endSizeVar_ = 0;
    Color4F startColor_{0, 0, 0, 0};
    Color4F startColorVar_{0, 0, 0, 0};
    Color4F endColor_{0, 0, 0, 0};
    Color4F endColorVar_{0, 0, 0, 0};
    float startSpin_ = 0;
    float startSpinVar_ = 0;
    float endSpin_ = 0;
    float endSpinVar_ = 0;
    float emissionRate_ = 0;
    int32_t totalParticles_ = 0;
    Texture2D* texture_ = nullptr;
    BlendFunc blendFunc_ = BlendFunc::ALPHA_PREMULTIPLIED;
    bool opacityModifyRGB_ = false;
    int32_t yCoordFlipped_ = 1;
    PositionType positionType_ = PositionType::FREE;

private:
    bool readTexture(const ValueMap& dictionary, const std::string& dirname);
    // The file's name for a log line.
    const char* describedFile() const;
};

}  // namespace wren
