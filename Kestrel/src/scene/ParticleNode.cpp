/*
 * Emits particles from a fixed pool of scene nodes that is built once, at load. Each particle sits
 * in either the free or the live list; emitting moves it to the live one and makes its node a
 * child, and its death reverses both. An update decides how many to emit, ages and places the live
 * ones, and then runs the base update. The count of pools being built and the budget in force are
 * shared by all emitters.
 */
#include "Kestrel/src/scene/ParticleNode.h"

#include <pugixml.hpp>

#include <cmath>
#include <cstdio>

#include "Kestrel/src/common/Logger.h"
#include "Kestrel/src/common/MathUtil.h"
#include "Kestrel/src/scene/ISceneManager.h"
#include "Kestrel/src/scene/NodeXml.h"

namespace kestrel {
namespace {

constexpr const char* kParticleTag = "kestrel";

// Emitters whose pools are being built right now; a particle that is itself an
// emitter is refused while this is not zero.
int s_poolsBuilding = 0;

// Tied to a scope, so the count drops again however the building of a pool ends.
struct PoolBuilding {
    PoolBuilding() { ++s_poolsBuilding; }
    ~PoolBuilding() { --s_poolsBuilding; }
};

// The budget in force, if any.
ParticleNode::PoolBudget* s_poolBudget = nullptr;

float unit() { return randomFloat(0.0f, 1.0f); }

// Milliseconds add up without wrapping round.
int32_t addMs(int32_t total, uint32_t ms) { return truncToInt32(double(total) + double(ms)); }

}  // namespace

// Only the outermost budget takes force; one made while another is active changes nothing. Under a
// limit of 100, two pools of 60 get 60 and then 40.
ParticleNode::PoolBudget::PoolBudget(int32_t limit) : limit_(limit > 0 ? limit : 0), left_(limit_) {
    if (!s_poolBudget) s_poolBudget = this;
}

ParticleNode::PoolBudget::~PoolBudget() {
    if (s_poolBudget == this) s_poolBudget = nullptr;
}

ParticleNode::~ParticleNode() {
    // The lists hold plain pointers to particles that mParticles owns.
    mLiveParticles.clear();
    mFreeParticles.clear();
}

bool ParticleNode::load(const pugi::xml_node& element) {
    if (s_poolsBuilding > 0) {
        Logger::instance()->error(kParticleTag, "particle node %s: a particle cannot be an emitter itself", getName().c_str());
        return false;
    }
    if (!Node2D::load(element)) return false;
    readEmitter(element);
    buildPool(element.child("ParitlceInfo"));
    return true;
}

// Whatever the element leaves out keeps its current value. Gravity stands outside the emitter
// element and is read even when that is absent.
void ParticleNode::readEmitter(const pugi::xml_node& element) {
    xml::attrVector(element.child("Gravity"), "value", mGravity);
    const pugi::xml_node emitor = element.child("emitor");
    if (!emitor) return;
    mEmitLife = xml::attrInt32(emitor, "life", mEmitLife);
    mEmitRate = xml::attrInt32(emitor, "numPerMs", mEmitRate);
    if (const pugi::xml_attribute box = emitor.attribute("box")) {
        // Fills values from the left as far as the text parses: "10, 20" sets the first two and
        // leaves the others.
        std::sscanf(box.value(), "%f, %f, %f, %f", &mBox[0], &mBox[1], &mBox[2], &mBox[3]);
    }
    if (const pugi::xml_node life = emitor.child("ParticleLifeRange")) {
        mLifeRange[0] = xml::attrInt32(life, "min", mLifeRange[0]);
        mLifeRange[1] = xml::attrInt32(life, "max", mLifeRange[1]);
    }
    if (const pugi::xml_node speed = emitor.child("SpeedRange")) {
        mSpeedRange[0] = xml::attrFloat(speed, "min", mSpeedRange[0]);
        mSpeedRange[1] = xml::attrFloat(speed, "max", mSpeedRange[1]);
    }
    if (const pugi::xml_node dir = emitor.child("DirRange")) {
        mDirRange[0] = xml::attrFloat(dir, "min", mDirRange[0]);
        mDirRange[1] = xml::attrFloat(dir, "max", mDirRange[1]);
    }
    if (const pugi::xml_node acc = emitor.child("AccRange")) {
        xml::attrVector(acc, "min", mAccRange[0]);
        xml::attrVector(acc, "max", mAccRange[1]);
    }
}

void ParticleNode::buildPool(const pugi::xml_node& info) {
    if (!info || !sceneManager_) return;
    int32_t size = xml::attrInt32(info, "poolSize", 0);
    if (size > kMaxParticles) {
        Logger::instance()->warn(kParticleTag, "particle node %s: %d particles asked, %d made", getName().c_str(), size,
                                 kMaxParticles);
        size = kMaxParticles;
    }
    if (s_poolBudget && size > s_poolBudget->left_) {
        Logger::instance()->warn(kParticleTag, "particle node %s: %d particles asked, %d left of the %d its effect may build",
                                 getName().c_str(), size, s_poolBudget->left_, s_poolBudget->limit_);
        size = s_poolBudget->left_;
    }
    // Charged before any node is made, so nodes that fail still count. The test for a positive
    // size keeps a negative one from raising the budget.
    if (s_poolBudget && size > 0) s_poolBudget->left_ -= size;
    const pugi::xml_node nodeElement = info.child("node");
    const pugi::xml_attribute ref = nodeElement.attribute("ref");
    PoolBuilding building;
    HashString firstId;
    // A negative size cast straight to size_t would ask for an enormous reservation.
    mParticles.reserve(size_t(size > 0 ? size : 0));
    for (int32_t i = 0; i < size; ++i) {
        ref_ptr<Node2D> node = makeParticleNode(nodeElement, ref ? ref.value() : nullptr, i, firstId);
        // A node file that failed once fails every time.
        if (!node && ref) break;
        if (!node) continue;
        // Later nodes build their ids on this one; if the first node failed, it stays empty and
        // each later node is read as a first one.
        if (i == 0) firstId = node->getId();
        ref_ptr<ITransformUnit> move = node->addTransformUnit(TU_TRANSLATE);
        if (!move) continue;
        auto particle = std::make_unique<particle_t>();
        particle->node = node;
        particle->unit = move;
        // The plain pointer is taken before the owner moves into mParticles; the particle itself
        // stays where it is in memory.
        mFreeParticles.push_back(particle.get());
        mParticles.push_back(std::move(particle));
    }
}

// A file reference makes each node from that file. Otherwise the first is read whole from the
// element, and the later ones are created under numbered ids and then loaded: with a first id of
// "spark", index 3 becomes "spark_3".
ref_ptr<Node2D> ParticleNode::makeParticleNode(const pugi::xml_node& nodeElement, const char* file, int index,
                                              const HashString& firstId) {
    if (file) return sceneManager_->createNode2D(std::string(file));
    if (index == 0 || firstId.empty()) return sceneManager_->loadNode2D(nodeElement);
    char name[300];
    std::snprintf(name, sizeof name, "%s_%d", firstId.c_str(), index);
    ref_ptr<Node2D> node = sceneManager_->createNode2D(name, std::string(nodeElement.attribute("t").value()));
    if (node && !node->load(nodeElement)) return {};
    return node;
}

bool ParticleNode::copyParticleTo(ParticleNode* target) { return Node2D::copyTo(target); }

// Live particles are left alone and fly on; only the emission clock and the carried fraction start
// over.
void ParticleNode::restart(float rateFactor) {
    mEmitElapsed = 0;
    mEmitFraction = 0.0f;
    mRateFactor = rateFactor;
}

// The fraction left over is carried to the next tick. With a factor of 1, a rate of 10 and ticks
// of 16 ms, the first gives 1.6, so 1 is emitted and 0.6 kept; the second gives 2.2, so 2 are
// emitted.
int ParticleNode::emissionCount(uint32_t ms) {
    // Tested before the tick is added, so the tick that crosses the life still emits in full.
    if (mEmitElapsed > mEmitLife) return 0;
    mEmitElapsed = addMs(mEmitElapsed, ms);
    const double r = double(mEmitFraction) + double(ms) * 0.01 * double(mRateFactor) * double(mEmitRate);
    const double whole = std::trunc(r);
    // An infinite or NaN amount must not be carried, or it would spoil every later tick.
    mEmitFraction = std::isfinite(r) ? float(r - whole) : 0.0f;
    // More than the pool holds would be skipped anyway.
    return whole > 0 ? int(whole < kMaxParticles ? whole : kMaxParticles) : 0;
}

void ParticleNode::emit() {
    if (mFreeParticles.empty()) return;
    particle_t* p = mFreeParticles.front();
    // Splicing relinks the list entry without allocating or copying.
    mLiveParticles.splice(mLiveParticles.end(), mFreeParticles, mFreeParticles.begin());
    p->age = 0;
    p->node->setZ(z_ + 1);

    const float angle = (mDirRange[0] + (mDirRange[1] - mDirRange[0]) * unit()) * kRadiansPerDegree;
    const float speed = randomFloat(mSpeedRange[0], mSpeedRange[1]);
    // Angle 0 points along positive y, and 90 degrees along negative x.
    p->velocity = Vector2F(-std::sin(angle) * speed, std::cos(angle) * speed);
    // One draw serves both components, so the result lies on the line between the two limits.
    p->acceleration = mAccRange[0] + (mAccRange[1] - mAccRange[0]) * unit();
    // Worked out in double, since the difference of two int32 limits could overflow.
    p->life = truncToInt32(double(mLifeRange[0]) + double(unit()) * (double(mLifeRange[1]) - double(mLifeRange[0])));
    // A box without width or height is ignored, and the particle keeps the start it already had.
    if (mBox[2] > mBox[0] && mBox[3] > mBox[1]) {
        const float u = unit();
        const float v = unit();
        p->start = Vector2F(mBox[0] + (mBox[2] - mBox[0]) * u, mBox[1] + (mBox[3] - mBox[1]) * v);
    }
    addChild(p->node.get());
    // Kept far away until update places it, which happens in the same tick when update emits it.
    p->unit->setTranslate(Vector2F(kFarAway, 0.0f));
}

void ParticleNode::update(uint32_t ms) {
    // Emissions that find the pool empty are dropped, not made up later.
    for (int n = emissionCount(ms); n > 0 && !mFreeParticles.empty(); --n) emit();
    for (auto it = mLiveParticles.begin(); it != mLiveParticles.end();) {
        particle_t* p = *it;
        p->age = addMs(p->age, ms);
        if (p->life < p->age) {
            // The iterator steps on before the splice, because afterwards the entry belongs to the
            // free list and the loop would go on there.
            auto dead = it++;
            mFreeParticles.splice(mFreeParticles.end(), mLiveParticles, dead);
            removeChild(p->node.get());
            continue;
        }
        const float t = float(p->age) / 1000.0f;
        const Vector2F pull = p->acceleration + mGravity;
        // Computed afresh from the age, so no error builds up over ticks. From start (0, 0) with
        // velocity (0, 100) and pull (0, -50), an age of 2000 ms gives y = 200 - 100 = 100.
        p->unit->setTranslate(p->start + p->velocity * t + pull * (t * t / 2.0f));
        ++it;
    }
    // Runs last, so the transforms and children it updates already have this tick's translations
    // and no dead particles.
    Node2D::update(ms);
}

}  // namespace kestrel
