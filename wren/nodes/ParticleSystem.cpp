/*
 * Loads an emitter's settings and texture from a property list, then ages and moves its particles
 * once per update. Loading runs from file to dictionary to texture: the pool is allocated first,
 * because that step also resets the blend, mode and position type which the later reads fill in.
 * Live particles are kept packed in the first particleCount_ records, so a birth writes the record
 * just past them and a death moves the last one into the gap. Births turn the base and variance
 * settings into a state plus per-second rates, and update only integrates those rates. Results
 * leave through the empty hooks updateQuadWithParticle and postStep, which a drawing subclass
 * overrides.
 */
#include "wren/nodes/ParticleSystem.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>

#include "wren/base/Base64.h"
#include "wren/base/Director.h"
#include "wren/base/ZipUtils.h"
#include "wren/platform/FileUtils.h"
#include "wren/platform/Image.h"
#include "wren/renderer/Texture2D.h"
#include "wren/renderer/TextureCache.h"

namespace wren {

namespace {

// An embedded texture is a small PNG; anything that inflates past this is damage.
constexpr int64_t kMaxEmbeddedImageBytes = int64_t(16) << 20;

constexpr float kParticleDegreesToRadians = 0.017453292f;
constexpr float kRadiansToDegrees = 57.29578f;

// In [-1, 1), from the C library's generator so that a seeded run repeats.
inline float randomMinus1To1() {
    // Scales by 2^-31, then maps to the range: a draw of 0 gives -1, and 1073741824 gives 0.5,
    // hence 0. Each call advances the shared generator, so adding, dropping or reordering draws
    // changes all that follows in a seeded run.
    return 2.0f * (static_cast<float>(std::rand()) * (1.0f / 2147483648.0f)) - 1.0f;
}

inline float clampf(float value, float low, float high) { return value < low ? low : (value > high ? high : value); }

// A missing key reads as 0, here and in the integer helper below, as false in boolOf and as an
// empty string in stringOf. Loading therefore cannot tell an absent setting from one written as
// zero.
float floatOf(const ValueMap& map, const char* key) {
    const auto found = map.find(key);
    return found == map.end() ? 0.0f : found->second.asFloat();
}

int intOf(const ValueMap& map, const char* key) {
    const auto found = map.find(key);
    return found == map.end() ? 0 : found->second.asInt();
}

bool boolOf(const ValueMap& map, const char* key) {
    const auto found = map.find(key);
    return found != map.end() && found->second.asBool();
}

std::string stringOf(const ValueMap& map, const char* key) {
    const auto found = map.find(key);
    return found == map.end() ? std::string() : found->second.asString();
}

// r, g, b, a in that order, each drawn and kept within 0..1.
Color4F randomColor(const Color4F& base, const Color4F& variance) {
    Color4F c;
    c.r = clampf(base.r + variance.r * randomMinus1To1(), 0, 1);
    c.g = clampf(base.g + variance.g * randomMinus1To1(), 0, 1);
    c.b = clampf(base.b + variance.b * randomMinus1To1(), 0, 1);
    c.a = clampf(base.a + variance.a * randomMinus1To1(), 0, 1);
    return c;
}

// The prefix is joined to the four channel names: "startColor" reads startColorRed,
// startColorGreen, startColorBlue and startColorAlpha. The values are not clamped here;
// randomColor does that at each birth.
Color4F colorOf(const ValueMap& map, const char* prefix) {
    const std::string p(prefix);
    return Color4F(floatOf(map, (p + "Red").c_str()), floatOf(map, (p + "Green").c_str()),
                   floatOf(map, (p + "Blue").c_str()), floatOf(map, (p + "Alpha").c_str()));
}

}  // namespace

// The pool came from calloc, so it goes back through free and no Particle destructor runs. The
// texture reference released here is the one setTexture took.
ParticleSystem::~ParticleSystem() {
    std::free(particles_);
    particles_ = nullptr;
    safeRelease(texture_);
}

bool ParticleSystem::init() { return initWithTotalParticles(150); }

// May be called again on a live system: the old pool is freed, so pointers obtained from
// getParticles() become stale. A negative count is refused before anything changes. The emission
// rate is not set here, so a system initialised only this way emits nothing in update until a rate
// is given.
bool ParticleSystem::initWithTotalParticles(int32_t numberOfParticles) {
    if (numberOfParticles < 0) return false;
    totalParticles_ = numberOfParticles;
    std::free(particles_);
    // One record at least, so that an empty pool is a valid, inert one.
    particles_ = static_cast<Particle*>(
        std::calloc(static_cast<size_t>(numberOfParticles > 0 ? numberOfParticles : 1), sizeof(Particle)));
    if (!particles_) {
        totalParticles_ = 0;
        allocatedParticles_ = 0;
        return false;
    }
    allocatedParticles_ = numberOfParticles;
    particleCount_ = 0;
    particleIdx_ = 0;
    active_ = true;
    blendFunc_ = BlendFunc::ALPHA_PREMULTIPLIED;
    positionType_ = PositionType::FREE;
    emitterMode_ = Mode::GRAVITY;
    autoRemoveOnFinish_ = false;
    return true;
}

// The resolved path is stored before loading so that log lines can name the file. The texture
// folder is cut from the name as the caller gave it, not from the resolved path:
// "effects/fire.plist" gives "effects/", and a name without a slash gives an empty folder.
bool ParticleSystem::initWithFile(const std::string& plistFile) {
    FileUtils* files = FileUtils::getInstance();
    plistFile_ = files->fullPathForFilename(plistFile);
    const ValueMap dictionary = files->getValueMapFromFile(plistFile_);
    const size_t slash = plistFile.rfind('/');
    const std::string dirname = slash == std::string::npos ? std::string() : plistFile.substr(0, slash + 1);
    return initWithDictionary(dictionary, dirname);
}

bool ParticleSystem::initWithDictionary(const ValueMap& dictionary, const std::string& dirname) {
    const int maxParticles = intOf(dictionary, "maxParticles");
    // The pool is allocated up front from this count: a damaged or hostile file must
    // not reserve gigabytes.
    if (maxParticles < 0 || maxParticles > kMaxParticlesInFile) {
        log("%s: maxParticles %d is outside 0..%d", describedFile(), maxParticles, kMaxParticlesInFile);
        return false;
    }
    // Must come before the reads below, since it resets the blend function and emitter mode that
    // they assign.
    if (!initWithTotalParticles(maxParticles)) return false;

    configName_ = stringOf(dictionary, "configName");
    // A non-empty configName marks the newer file format, in which some numbers are read through a
    // different conversion.
    const bool configured = !configName_.empty();
    angle_ = floatOf(dictionary, "angle");
    angleVar_ = floatOf(dictionary, "angleVariance");
    duration_ = floatOf(dictionary, "duration");
    blendFunc_.src = configured ? static_cast<GLenum>(static_cast<unsigned>(floatOf(dictionary, "blendFuncSource")))
                                : static_cast<GLenum>(intOf(dictionary, "blendFuncSource"));
    blendFunc_.dst = static_cast<GLenum>(intOf(dictionary, "blendFuncDestination"));
    startColor_ = colorOf(dictionary, "startColor");
    startColorVar_ = colorOf(dictionary, "startColorVariance");
    endColor_ = colorOf(dictionary, "finishColor");
    endColorVar_ = colorOf(dictionary, "finishColorVariance");
    startSize_ = floatOf(dictionary, "startParticleSize");
    startSizeVar_ = floatOf(dictionary, "startParticleSizeVariance");
    // A value of exactly -1 is START_SIZE_EQUAL_TO_END_SIZE, which makes initParticle keep the
    // size constant.
    endSize_ = floatOf(dictionary, "finishParticleSize");
    endSizeVar_ = floatOf(dictionary, "finishParticleSizeVariance");
    // Moves the node itself. sourcePosition_, the offset of births within the node, is not read
    // from the file.
    setPosition(Vec2(floatOf(dictionary, "sourcePositionx"), floatOf(dictionary, "sourcePositiony")));
    posVar_ = Vec2(floatOf(dictionary, "sourcePositionVariancex"), floatOf(dictionary, "sourcePositionVariancey"));
    startSpin_ = floatOf(dictionary, "rotationStart");
    startSpinVar_ = floatOf(dictionary, "rotationStartVariance");
    endSpin_ = floatOf(dictionary, "rotationEnd");
    endSpinVar_ = floatOf(dictionary, "rotationEndVariance");

    // An absent emitterType reads as 0 and so selects gravity mode. A value that is neither mode
    // fails the load, with the pool and the common settings already replaced.
    const int mode = intOf(dictionary, "emitterType");
    if (mode == static_cast<int>(Mode::GRAVITY)) {
        emitterMode_ = Mode::GRAVITY;
        gravity_ = Vec2(floatOf(dictionary, "gravityx"), floatOf(dictionary, "gravityy"));
        speed_ = floatOf(dictionary, "speed");
        speedVar_ = floatOf(dictionary, "speedVariance");
        radialAccel_ = floatOf(dictionary, "radialAcceleration");
        radialAccelVar_ = floatOf(dictionary, "radialAccelVariance");
        tangentialAccel_ = floatOf(dictionary, "tangentialAcceleration");
        tangentialAccelVar_ = floatOf(dictionary, "tangentialAccelVariance");
        rotationIsDir_ = boolOf(dictionary, "rotationIsDir");
    } else if (mode == static_cast<int>(Mode::RADIUS)) {
        emitterMode_ = Mode::RADIUS;
        // Files written by the newer editor (they carry a configName) store these as
        // whole numbers.
        startRadius_ = configured ? static_cast<float>(intOf(dictionary, "maxRadius")) : floatOf(dictionary, "maxRadius");
        startRadiusVar_ = floatOf(dictionary, "maxRadiusVariance");
        // The file's maxRadius is the radius at birth and minRadius the radius at death, so by
        // these names particles spiral inwards. An end radius of -1 means that the radius stays
        // constant.
        endRadius_ = configured ? static_cast<float>(intOf(dictionary, "minRadius")) : floatOf(dictionary, "minRadius");
        endRadiusVar_ = floatOf(dictionary, "minRadiusVariance");
        rotatePerSecond_ = configured ? static_cast<float>(intOf(dictionary, "rotatePerSecond"))
                                      : floatOf(dictionary, "rotatePerSecond");
        rotatePerSecondVar_ = floatOf(dictionary, "rotatePerSecondVariance");
    } else {
        return false;
    }

    life_ = floatOf(dictionary, "particleLifespan");
    lifeVar_ = floatOf(dictionary, "particleLifespanVariance");
    // One pool's worth of births per average lifetime, which keeps the pool about full: 150
    // particles living 3 seconds give 50 births a second. It is worked out only here; setLife and
    // setTotalParticles leave it as it is.
    emissionRate_ = static_cast<float>(totalParticles_) / life_;

    const bool textureRead = readTexture(dictionary, dirname);
    const auto flipped = dictionary.find("yCoordFlipped");
    // Defaults to 1, so a file without the key leaves motion unchanged. In update this factor
    // scales the whole step in gravity mode, but only y in radius mode.
    yCoordFlipped_ = flipped == dictionary.end() ? 1 : flipped->second.asInt();
    return textureRead;
}

// Tries the named file first and the embedded image second. Having no texture at all counts as
// success; false is returned only when embedded data is present but cannot be turned into an
// image.
bool ParticleSystem::readTexture(const ValueMap& dictionary, const std::string& dirname) {
    opacityModifyRGB_ = false;

    // The description's own folder wins over a folder written in the name: with dirname
    // "effects/", both "fire.png" and "old/fire.png" become "effects/fire.png". With an empty
    // dirname the name is used as written.
    std::string textureName = stringOf(dictionary, "textureFileName");
    const size_t slash = textureName.rfind('/');
    if (slash != std::string::npos) {
        if (!dirname.empty() && textureName.substr(0, slash + 1) != dirname) {
            textureName = dirname + textureName.substr(slash + 1);
        }
    } else if (!dirname.empty() && !textureName.empty()) {
        textureName = dirname + textureName;
    }

    if (!textureName.empty()) {
        FileUtils* files = FileUtils::getInstance();
        // Particle files may arrive by download: the name they give stays among the
        // program's files. A refused name loads nothing, not even the embedded image.
        if (files->checkedDataFilePath(textureName, describedFile()).empty()) return true;
        // A failed load is not final here, as the embedded image may still serve, so notification
        // is switched off for this one call and the previous setting is put back.
        const bool notify = files->isPopupNotify();
        files->setPopupNotify(false);
        Texture2D* texture = Director::getInstance()->getTextureCache()->addImage(textureName);
        files->setPopupNotify(notify);
        if (texture) {
            setTexture(texture);
            return true;
        }
    }

    const std::string embedded = stringOf(dictionary, "textureImageData");
    if (embedded.empty()) return true;

    // Each stage hands over a malloc-style buffer that this function frees, on the failure paths
    // as well, as soon as the next stage has consumed it.
    unsigned char* decoded = nullptr;
    const size_t decodedLength =
        base64Decode(reinterpret_cast<const unsigned char*>(embedded.data()), embedded.size(), &decoded);
    if (!decoded || decodedLength == 0) {
        std::free(decoded);
        log("%s: the embedded texture is not Base64", describedFile());
        return false;
    }
    unsigned char* inflated = nullptr;
    const int64_t inflatedLength =
        ZipUtils::inflateMemoryWithLimit(decoded, static_cast<int64_t>(decodedLength), &inflated,
                                         ZipUtils::kDefaultInflateHint, kMaxEmbeddedImageBytes);
    std::free(decoded);
    if (!inflated || inflatedLength <= 0) {
        std::free(inflated);
        log("%s: the embedded texture does not inflate", describedFile());
        return false;
    }
    auto* image = new (std::nothrow) Image();
    const bool decodedImage = image && image->initWithImageData(inflated, inflatedLength);
    std::free(inflated);
    if (!decodedImage) {
        if (image) image->release();
        log("%s: the embedded texture is not an image", describedFile());
        return false;
    }
    // Cached under the texture's name, even an empty one: two files that embed their
    // textures without naming them share the first.
    Texture2D* texture = Director::getInstance()->getTextureCache()->addImage(image, textureName);
    // Drops the reference held since the image was created; the image is not touched afterwards.
    // The texture is kept alive by setTexture's own retain.
    image->release();
    if (texture) setTexture(texture);
    return true;
}

// The pointer may refer to plistFile_'s storage, so use it at once and do not keep it across a
// change of that string.
const char* ParticleSystem::describedFile() const {
    return plistFile_.empty() ? "a particle description" : plistFile_.c_str();
}

// Relies on the pool having at least totalParticles_ records, since the new particle is written at
// index particleCount_.
bool ParticleSystem::addParticle() {
    // At or past the pool's size: a pool that shrank under its live particles is full too.
    if (particleCount_ >= totalParticles_) return false;
    initParticle(&particles_[particleCount_]);
    ++particleCount_;
    return true;
}

// Fills a record that may still hold a dead particle's data. Only the fields of the current
// emitter mode are written, and startPos is left alone for GROUPED, where update does not read it.
void ParticleSystem::initParticle(Particle* particle) {
    // The variance is a half-width: a life of 2 with variance 0.5 gives 1.5 to 2.5 seconds. The
    // other settings below are varied the same way.
    particle->timeToLive = life_ + lifeVar_ * randomMinus1To1();
    if (particle->timeToLive <= 0) particle->timeToLive = 0;

    particle->pos.x = sourcePosition_.x + posVar_.x * randomMinus1To1();
    particle->pos.y = sourcePosition_.y + posVar_.y * randomMinus1To1();

    const Color4F start = randomColor(startColor_, startColorVar_);
    const Color4F end = randomColor(endColor_, endColorVar_);
    // The rates are total change divided by lifetime: red going from 1 to 0 over 2 seconds changes
    // by -0.5 per second. With a life of 0 these divisions give infinities or NaN, but update
    // discards such a particle before applying them.
    const float life = particle->timeToLive;
    particle->color = start;
    particle->deltaColor = Color4F((end.r - start.r) / life, (end.g - start.g) / life, (end.b - start.b) / life,
                                   (end.a - start.a) / life);

    float startSize = startSize_ + startSizeVar_ * randomMinus1To1();
    if (startSize <= 0) startSize = 0;
    particle->size = startSize;
    // Compares the setting itself, before variance, with the marker value. In this case no end
    // size is drawn from the generator.
    if (endSize_ == START_SIZE_EQUAL_TO_END_SIZE) {
        particle->deltaSize = 0;
    } else {
        float endSize = endSize_ + endSizeVar_ * randomMinus1To1();
        if (endSize <= 0) endSize = 0;
        particle->deltaSize = (endSize - startSize) / life;
    }

    const float startSpin = startSpin_ + startSpinVar_ * randomMinus1To1();
    const float endSpin = endSpin_ + endSpinVar_ * randomMinus1To1();
    particle->rotation = startSpin;
    particle->deltaRotation = (endSpin - startSpin) / life;

    // Records where the emitter was at birth, in the same space update measures it in later, so
    // that the emitter's movement since then can be subtracted.
    if (positionType_ == PositionType::FREE) {
        particle->startPos = convertToWorldSpace(Vec2::ZERO);
    } else if (positionType_ == PositionType::RELATIVE) {
        particle->startPos = position_;
    }

    const float a = (angle_ + angleVar_ * randomMinus1To1()) * kParticleDegreesToRadians;

    if (emitterMode_ == Mode::GRAVITY) {
        const float s = speed_ + speedVar_ * randomMinus1To1();
        // An angle of 90 degrees and a speed of 100 give a velocity of about (0, 100).
        particle->modeA.dir = Vec2(std::cos(a) * s, std::sin(a) * s);
        particle->modeA.radialAccel = radialAccel_ + radialAccelVar_ * randomMinus1To1();
        particle->modeA.tangentialAccel = tangentialAccel_ + tangentialAccelVar_ * randomMinus1To1();
        // Replaces the starting spin with the direction of travel, negated: a velocity pointing
        // along +y gives -90. This happens only at birth; update does not follow later turns, and
        // deltaRotation still applies.
        if (rotationIsDir_) {
            particle->rotation = std::atan2(particle->modeA.dir.y, particle->modeA.dir.x) * -kRadiansToDegrees;
        }
    } else {
        // Both radii are drawn even when the end radius is the marker value and its draw goes
        // unused.
        const float startRadius = startRadius_ + startRadiusVar_ * randomMinus1To1();
        const float endRadius = endRadius_ + endRadiusVar_ * randomMinus1To1();
        particle->modeB.radius = startRadius;
        particle->modeB.deltaRadius =
            endRadius_ == START_RADIUS_EQUAL_TO_END_RADIUS ? 0.0f : (endRadius - startRadius) / life;
        particle->modeB.angle = a;
        // Despite its name, the field holds radians per second after this conversion, matching the
        // angle it is added to.
        particle->modeB.degreesPerSecond = (rotatePerSecond_ + rotatePerSecondVar_ * randomMinus1To1()) * kParticleDegreesToRadians;
    }
}

// Updating is tied to being entered: onExit unschedules it again, and the particles stay as they
// were until the next entry.
void ParticleSystem::onEnter() {
    Node::onEnter();
    scheduleUpdateWithPriority(1);
}

void ParticleSystem::onExit() {
    unscheduleUpdate();
    Node::onExit();
}

void ParticleSystem::resetSystem() {
    active_ = true;
    elapsed_ = 0;
    // Only marks the particles as expired; the next update removes them. Births come before
    // removals there, so a pool that is full at the reset has no room for new particles until the
    // update after.
    for (int32_t i = 0; i < particleCount_; ++i) particles_[i].timeToLive = 0;
    particleIdx_ = particleCount_;
}

// Works in a fixed order: births, the duration check, then one pass that ages, moves and removes.
// Particles born in this call are therefore aged by the full dt as well.
void ParticleSystem::update(float dt) {
    if (active_ && emissionRate_ != 0) {
        // Seconds between births. At 50 per second this is 0.02, so a dt of 0.05 on an empty
        // counter emits two particles and carries about 0.01 over to the next update.
        const float rate = 1.0f / emissionRate_;
        // Time is not saved up while the pool is full; otherwise a burst of births would follow
        // once particles died.
        if (particleCount_ < totalParticles_) emitCounter_ += dt;
        while (particleCount_ < totalParticles_ && emitCounter_ > rate) {
            addParticle();
            emitCounter_ -= rate;
        }
        elapsed_ += dt;
        // The end of the duration stops births only; particles already alive run out their lives.
        // The clock advances only while the system is active with a non-zero emission rate.
        if (duration_ != DURATION_INFINITY && duration_ < elapsed_) {
            active_ = false;
            elapsed_ = duration_;
            emitCounter_ = 0;
        }
    }

    // A member rather than a local, so that an override of updateQuadWithParticle can tell which
    // quad it is writing.
    particleIdx_ = 0;
    Vec2 currentPosition = Vec2::ZERO;
    if (positionType_ == PositionType::FREE) {
        currentPosition = convertToWorldSpace(Vec2::ZERO);
    } else if (positionType_ == PositionType::RELATIVE) {
        currentPosition = position_;
    }

    const float flip = static_cast<float>(yCoordFlipped_);
    while (particleIdx_ < particleCount_) {
        Particle* p = &particles_[particleIdx_];
        p->timeToLive -= dt;
        if (p->timeToLive > 0) {
            if (emitterMode_ == Mode::GRAVITY) {
                Vec2 radial = Vec2::ZERO;
                // A particle exactly at the origin has no outward direction, so it gets gravity
                // alone and a zero vector is not normalised.
                if (p->pos.x != 0 || p->pos.y != 0) radial = p->pos.getNormalized();
                // The outward direction turned by 90 degrees, (1, 0) becoming (0, 1). It must be
                // taken before radial is scaled below. For a particle at (10, 0) with radial 5,
                // tangential 3 and gravity (0, -10), the acceleration is (5, -7).
                Vec2 tangential(-radial.y, radial.x);
                tangential.scale(p->modeA.tangentialAccel);
                radial.scale(p->modeA.radialAccel);
                Vec2 acceleration = radial + tangential + gravity_;
                acceleration.scale(dt);
                p->modeA.dir.add(acceleration);
                // The position moves by the velocity just updated, not by the one from before this
                // step.
                Vec2 step = p->modeA.dir;
                step.scale(dt * flip);
                p->pos.add(step);
            } else {
                p->modeB.angle += p->modeB.degreesPerSecond * dt;
                p->modeB.radius += p->modeB.deltaRadius * dt;
                // The position is rebuilt from angle and radius each time, so the birth position
                // set from sourcePosition_ and posVar_ is overwritten in this mode. Angle 0 and
                // radius 50 give (-50, 0).
                p->pos.x = -std::cos(p->modeB.angle) * p->modeB.radius;
                p->pos.y = -std::sin(p->modeB.angle) * p->modeB.radius * flip;
            }

            p->color.r += p->deltaColor.r * dt;
            p->color.g += p->deltaColor.g * dt;
            p->color.b += p->deltaColor.b * dt;
            p->color.a += p->deltaColor.a * dt;
            p->size += p->deltaSize * dt;
            if (p->size <= 0) p->size = 0;
            p->rotation += p->deltaRotation * dt;

            // Subtracting the emitter's movement keeps a particle in place: born at local x 5 with
            // the emitter at 100, it is drawn at -25 once the emitter reaches 130, which is still
            // 105. GROUPED skips this, so its particles travel along.
            Vec2 newPosition = p->pos;
            if (positionType_ == PositionType::FREE || positionType_ == PositionType::RELATIVE) {
                newPosition = p->pos - (currentPosition - p->startPos);
            }
            updateQuadWithParticle(p, newPosition);
            // Advances only past a survivor. The branch below leaves the index alone so that the
            // particle moved into this slot gets its own turn.
            ++particleIdx_;
        } else {
            // The last live particle takes the dead one's place, and is updated next.
            if (particleIdx_ != particleCount_ - 1) particles_[particleIdx_] = particles_[particleCount_ - 1];
            --particleCount_;
            // Checked only when a death empties the pool, whether or not the system is still
            // active. Removal may drop the last reference to this object, so the function returns
            // at once without touching a member.
            if (particleCount_ == 0 && autoRemoveOnFinish_) {
                unscheduleUpdate();
                if (parent_) parent_->removeChild(this, true);
                return;
            }
        }
    }

    // A hidden system goes on simulating and only skips this final hook.
    if (visible_) postStep();
}

// Nothing ages, but the quads are written again, and particles whose time is already 0, as after
// resetSystem, are removed.
void ParticleSystem::updateWithNoTime() { update(0.0f); }

void ParticleSystem::updateQuadWithParticle(Particle*, const Vec2&) {}

void ParticleSystem::postStep() {}

void ParticleSystem::setTexture(Texture2D* texture) {
    if (texture_ == texture) return;
    // Retains the new texture before releasing the old, in case the old one held the last
    // reference to it. The blend update comes last because it inspects the stored texture.
    safeRetain(texture);
    safeRelease(texture_);
    texture_ = texture;
    updateBlendFunc();
}

void ParticleSystem::setBlendFunc(const BlendFunc& blendFunc) {
    if (blendFunc_.src == blendFunc.src && blendFunc_.dst == blendFunc.dst) return;
    blendFunc_ = blendFunc;
    updateBlendFunc();
}

// Fits the default premultiplied blend to the texture; other blend pairs are left as chosen. The
// switch to the non-premultiplied pair goes one way: a premultiplied texture set later does not
// bring the default back.
void ParticleSystem::updateBlendFunc() {
    if (!texture_) return;
    opacityModifyRGB_ = false;
    if (blendFunc_.src == BlendFunc::ALPHA_PREMULTIPLIED.src && blendFunc_.dst == BlendFunc::ALPHA_PREMULTIPLIED.dst) {
        if (texture_->hasPremultipliedAlpha()) {
            opacityModifyRGB_ = true;
        } else {
            blendFunc_ = BlendFunc::ALPHA_NON_PREMULTIPLIED;
        }
    }
}

bool ParticleSystem::isBlendAdditive() const {
    return blendFunc_.src == GL_SRC_ALPHA && blendFunc_.dst == GL_ONE;
}

void ParticleSystem::setBlendAdditive(bool additive) {
    if (additive) {
        blendFunc_ = BlendFunc::ADDITIVE;
    } else if (texture_ && !texture_->hasPremultipliedAlpha()) {
        blendFunc_ = BlendFunc::ALPHA_NON_PREMULTIPLIED;
    } else {
        // Also chosen while there is no texture; setTexture then corrects it through
        // updateBlendFunc if the texture turns out not to be premultiplied.
        blendFunc_ = BlendFunc::ALPHA_PREMULTIPLIED;
    }
}

}  // namespace wren
