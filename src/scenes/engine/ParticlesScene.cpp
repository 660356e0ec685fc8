/*
 * Runs a steady fountain with a burst of sparks and a sound at regular intervals, over looping
 * music. initWithFolder first writes the texture, the two particle descriptions and the two
 * sounds, because the systems and the audio calls read them back from that folder. update counts
 * frames, steps the systems, drops finished bursts from live_ and starts new ones. In fixed-step
 * mode the systems are taken off their own scheduling and move by step alone; otherwise step does
 * nothing. The scene holds one reference to the fountain and one to each system in live_.
 */
#include "src/scenes/engine/ParticlesScene.h"

#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <vector>

#include "wren/audio/SimpleAudioEngine.h"
#include "wren/base/Value.h"
#include "wren/nodes/ParticleSystemQuad.h"
#include "wren/platform/FileUtils.h"
#include "wren/platform/linux/GLContext.h"

namespace {

constexpr const char* kTexture = "spark.png";
constexpr const char* kFountain = "fountain.plist";
constexpr const char* kBurst = "burst.plist";
constexpr const char* kBurstSound = "burst.wav";
constexpr const char* kMusic = "music.wav";
constexpr int kTextureSize = 32;
constexpr int kSoundRate = 22050;

// A soft white dot, opaque in the middle and fading to nothing at the rim.
std::vector<uint8_t> sparkPixels() {
    std::vector<uint8_t> rgba(static_cast<size_t>(kTextureSize) * kTextureSize * 4);
    const float centre = (kTextureSize - 1) / 2.0f;
    for (int y = 0; y < kTextureSize; ++y) {
        for (int x = 0; x < kTextureSize; ++x) {
            // The centre falls at 15.5, between the two middle pixels, and d is the distance from
            // it in units of 16 pixels. The corners lie beyond 1, where the clamp below holds
            // alpha at 0.
            const float d = std::hypot(x - centre, y - centre) / (kTextureSize / 2.0f);
            // The factor 1.5 keeps the dot opaque out to d = 1/3. At d = 0.5 it gives 0.75, an
            // alpha byte of 191.
            const float a = std::clamp(1.5f * (1.0f - d), 0.0f, 1.0f);
            uint8_t* p = &rgba[(static_cast<size_t>(y) * kTextureSize + x) * 4];
            p[0] = p[1] = p[2] = 255;
            p[3] = static_cast<uint8_t>(a * 255.0f);
        }
    }
    return rgba;
}

// Adds four keys such as startColorRed to a copy of the map and returns it, so a caller has to
// assign the result.
wren::ValueMap colour(const char* prefix, float r, float g, float b, float a, wren::ValueMap map) {
    const std::string p(prefix);
    map[p + "Red"] = wren::Value(r);
    map[p + "Green"] = wren::Value(g);
    map[p + "Blue"] = wren::Value(b);
    map[p + "Alpha"] = wren::Value(a);
    return map;
}

wren::ValueMap fountainDescription() {
    wren::ValueMap map;
    map["maxParticles"] = wren::Value(360);
    map["emitterType"] = wren::Value(0);
    map["duration"] = wren::Value(-1.0f);
    map["particleLifespan"] = wren::Value(1.5f);
    map["particleLifespanVariance"] = wren::Value(0.3f);
    map["angle"] = wren::Value(90.0f);
    map["angleVariance"] = wren::Value(10.0f);
    // At 520 up against a pull of 480, a spark of mean speed peaks after about 1.08 seconds, some
    // 282 points up, and is falling again when its 1.5 seconds end.
    map["speed"] = wren::Value(520.0f);
    map["speedVariance"] = wren::Value(60.0f);
    map["gravityx"] = wren::Value(0.0f);
    map["gravityy"] = wren::Value(-480.0f);
    map["sourcePositionx"] = wren::Value(ParticlesScene::kFountainX);
    map["sourcePositiony"] = wren::Value(ParticlesScene::kFountainY);
    map["sourcePositionVariancex"] = wren::Value(10.0f);
    map["startParticleSize"] = wren::Value(30.0f);
    map["startParticleSizeVariance"] = wren::Value(6.0f);
    map["finishParticleSize"] = wren::Value(12.0f);
    map["rotationEnd"] = wren::Value(180.0f);
    map["blendFuncSource"] = wren::Value(770);
    map["blendFuncDestination"] = wren::Value(771);
    map["textureFileName"] = wren::Value(kTexture);
    map = colour("startColor", 1.0f, 0.6f, 0.1f, 1.0f, map);
    map = colour("startColorVariance", 0.0f, 0.1f, 0.1f, 0.0f, map);
    map = colour("finishColor", 1.0f, 0.15f, 0.35f, 0.2f, map);
    return map;
}

wren::ValueMap burstDescription() {
    wren::ValueMap map;
    map["maxParticles"] = wren::Value(80);
    map["emitterType"] = wren::Value(1);
    map["duration"] = wren::Value(0.1f);
    map["particleLifespan"] = wren::Value(0.9f);
    map["particleLifespanVariance"] = wren::Value(0.1f);
    map["angle"] = wren::Value(0.0f);
    map["angleVariance"] = wren::Value(180.0f);
    // The radius runs from maxRadius to minRadius, so these values send the sparks outwards, from
    // 10 to 140.
    map["maxRadius"] = wren::Value(10.0f);
    map["minRadius"] = wren::Value(140.0f);
    map["minRadiusVariance"] = wren::Value(30.0f);
    map["rotatePerSecond"] = wren::Value(60.0f);
    map["startParticleSize"] = wren::Value(24.0f);
    map["finishParticleSize"] = wren::Value(8.0f);
    map["blendFuncSource"] = wren::Value(770);
    map["blendFuncDestination"] = wren::Value(1);
    map["textureFileName"] = wren::Value(kTexture);
    map = colour("startColor", 1.0f, 1.0f, 0.7f, 1.0f, map);
    map = colour("finishColor", 0.3f, 0.9f, 1.0f, 0.4f, map);
    return map;
}

// `frames` mono 16-bit samples from `sample(i)`, as a WAV file.
template <typename Sample>
bool writeSound(const std::string& path, int frames, Sample sample) {
    SF_INFO info{};
    info.samplerate = kSoundRate;
    info.channels = 1;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    if (!file) return false;
    std::vector<float> samples(static_cast<size_t>(frames));
    for (int i = 0; i < frames; ++i) samples[static_cast<size_t>(i)] = sample(i);
    // libsndfile turns floats between -1 and 1 into 16-bit samples. The count is compared after
    // the close, so a short write does not leave the file open.
    const sf_count_t written = sf_writef_float(file, samples.data(), frames);
    sf_close(file);
    return written == frames;
}

}  // namespace

bool ParticlesScene::writeFiles(const std::string& folder) {
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    const std::string base = folder + "/";
    const std::vector<uint8_t> pixels = sparkPixels();
    if (!wren::platform::writePNG(base + kTexture, kTextureSize, kTextureSize, pixels.data())) return false;
    wren::FileUtils* files = wren::FileUtils::getInstance();
    if (!files->writeToFile(fountainDescription(), base + kFountain)) return false;
    if (!files->writeToFile(burstDescription(), base + kBurst)) return false;
    // A falling chirp that dies away: the sound of a burst.
    const int burstFrames = kSoundRate / 5;
    const bool burstWritten = writeSound(base + kBurstSound, burstFrames, [](int i) {
        const float t = static_cast<float>(i) / kSoundRate;
        // The phase 900t - 1500t^2 has the slope 900 - 3000t, so the pitch falls from 900 Hz to
        // 300 Hz over the 0.2 seconds. By then the decay has brought the level from 0.4 to about
        // 0.01.
        return 0.4f * std::exp(-18.0f * t) * std::sin(2.0f * static_cast<float>(M_PI) * (900.0f - 1500.0f * t) * t);
    });
    if (!burstWritten) return false;
    // Two seconds of a soft chord, a whole number of cycles of each note so that the
    // loop joins without a click.
    return writeSound(base + kMusic, kSoundRate * 2, [](int i) {
        const float t = static_cast<float>(i) / kSoundRate;
        const float w = 2.0f * static_cast<float>(M_PI) * t;
        // Over 2 seconds the notes make 440, 555 and 660 cycles; 277.5 Hz would not come out whole
        // in 1 second. The three sines together stay within 0.36.
        return 0.12f * (std::sin(w * 220.0f) + std::sin(w * 277.5f) + std::sin(w * 330.0f));
    });
}

ParticlesScene* ParticlesScene::create(bool fixedStep, const std::string& folder) {
    auto* scene = new ParticlesScene();
    if (!scene->initWithFolder(fixedStep, folder)) {
        delete scene;
        return nullptr;
    }
    scene->autorelease();
    return scene;
}

bool ParticlesScene::initWithFolder(bool fixedStep, const std::string& folder) {
    if (!Scene::init()) return false;
    fixedStep_ = fixedStep;
    folder_ = folder.empty() ? wren::FileUtils::getInstance()->getWritablePath() + "particles" : folder;
    if (!writeFiles(folder_)) return false;
    // Seeded before the first system is made, so that draws from std::rand start from the same
    // point in each fixed-step run.
    if (fixedStep_) std::srand(kSeed);
    fountain_ = wren::ParticleSystemQuad::create(folder_ + "/" + kFountain);
    // Held before anything can fail: the destructor lets go of it.
    if (fountain_) fountain_->retain();
    if (!fountain_ || !fountain_->getTexture()) return false;
    addChild(fountain_);
    scheduleUpdate();
    return true;
}

ParticlesScene::~ParticlesScene() {
    for (wren::ParticleSystemQuad* system : live_) system->release();
    wren::safeRelease(fountain_);
}

void ParticlesScene::onEnter() {
    Scene::onEnter();
    // Left on the scheduler, the fountain would move by the measured frame time on top of the
    // constant step from update.
    if (fixedStep_) fountain_->unscheduleUpdate();
    WrenAudio::SimpleAudioEngine::getInstance()->playBackgroundMusic((folder_ + "/" + kMusic).c_str(), true);
}

void ParticlesScene::onExit() {
    // The music and the sparks' sounds belong to this scene only.
    WrenAudio::SimpleAudioEngine* audio = WrenAudio::SimpleAudioEngine::getInstance();
    audio->stopBackgroundMusic();
    audio->stopAllEffects();
    Scene::onExit();
}

wren::Vec2 ParticlesScene::burstPosition(int index) {
    constexpr int kPlaces = 5;
    // Indexes 0 to 4 stand at x 168, 368, 568, 768 and 968; index 5 starts again at 168.
    return wren::Vec2(168.0f + 200.0f * static_cast<float>(index % kPlaces), kBurstY);
}

void ParticlesScene::step(wren::ParticleSystemQuad* system) {
    if (fixedStep_) system->update(kStepSeconds);
}

void ParticlesScene::update(float /*dt*/) {
    ++frames_;
    step(fountain_);
    // A step may take a finished burst off the stage, never out of live_.
    for (wren::ParticleSystemQuad* system : live_) step(system);
    // Bursts that removed themselves are done.
    std::erase_if(live_, [](wren::ParticleSystemQuad* system) {
        // A burst without a parent has left the stage. Its reference is given back as its entry
        // goes, so the destructor releases just those still in live_.
        if (system->getParent()) return false;
        system->release();
        return true;
    });
    // Tested for 1 rather than 0, so that a burst comes on the first counted frame and not a whole
    // interval later.
    if (frames_ % kBurstFrames == 1) burst();
}

void ParticlesScene::burst() {
    wren::ParticleSystemQuad* system = wren::ParticleSystemQuad::create(folder_ + "/" + kBurst);
    if (!system) return;
    system->setPosition(burstPosition(bursts_));
    // A burst lets its whole pool go within its short duration.
    system->setEmissionRate(static_cast<float>(system->getTotalParticles()) / system->getDuration());
    system->setAutoRemoveOnFinish(true);
    // live_ needs its own reference: auto-remove can take the burst from its parent while update
    // is still walking the list.
    system->retain();
    live_.push_back(system);
    addChild(system);
    if (fixedStep_) system->unscheduleUpdate();
    ++bursts_;
    // bursts_ has already moved on, hence the - 1. The pan is 0 at the fountain's x and would
    // reach -1 at x = 0.
    const float pan = (burstPosition(bursts_ - 1).x - kFountainX) / kFountainX;
    burstSounds_.push_back(
        WrenAudio::SimpleAudioEngine::getInstance()->playEffect((folder_ + "/" + kBurstSound).c_str(), false, 1.0f, pan));
}
