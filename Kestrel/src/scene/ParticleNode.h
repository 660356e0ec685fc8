#pragma once

#include <cstdint>
#include <list>
#include <memory>
#include <vector>

#include "Kestrel/src/common/Vector2F.h"
#include "Kestrel/src/scene/Node2D.h"

namespace kestrel {

// The layer's particle emitter. Its particles are ordinary scene nodes from a pool
// built at load time, children of the emitter while they live, thrown along a
// ballistic path from their start point. The emitter draws nothing itself.
class ParticleNode : public Node2D {
public:
    // Node files may arrive by download: no emitter pools more particles than this.
    static constexpr int kMaxParticles = 1024;
    // Where a particle waits between its emission and its first move.
    static constexpr float kFarAway = 99999.0f;

    // While one lives, the emitters loaded meanwhile pool at most `limit` particles
    // between them (pools past it are cut, logged). One downloaded file can hold many
    // emitters, and the effect manager loads a file again for every instance of an
    // effect: it gives each effect entry one budget. Budgets do not nest; main thread.
    class PoolBudget {
    public:
        explicit PoolBudget(int32_t limit);
        ~PoolBudget();
        PoolBudget(const PoolBudget&) = delete;
        PoolBudget& operator=(const PoolBudget&) = delete;

        int32_t used() const { return limit_ - left_; }
        int32_t left() const { return left_; }

    private:
        friend class ParticleNode;
        int32_t limit_;
        int32_t left_;
    };

    struct particle_t {
        Vector2F velocity;      // scene units per second
        Vector2F acceleration;  // added to the gravity
        Vector2F start;         // in the emitter's space
        ref_ptr<Node2D> node;
        ref_ptr<ITransformUnit> unit;
        int32_t age = 0;   // ms since emission
        int32_t life = 0;  // ms
    };

    ParticleNode() = default;
    ~ParticleNode() override;

    // The base node's items, then the emitter's and the pool. A particle node may
    // not itself be the particle of another emitter (refused, logged): nested pools
    // would multiply, and a node file naming itself would never end.
    bool load(const pugi::xml_node& element) override;
    bool isReady() override { return true; }
    // Emission and motion, then the node's own tick.
    void update(uint32_t ms) override;
    int getType() const override { return KIND_PARTICLE; }
    // The base node's properties only: particles are not copied.
    virtual bool copyParticleTo(ParticleNode* target);

    // Starts emitting again at `rateFactor` times the file's rate; particles alive
    // go on.
    void restart(float rateFactor);
    bool isFinished() const { return mLiveParticles.empty(); }

    size_t poolSize() const { return mParticles.size(); }
    const std::list<particle_t*>& liveParticles() const { return mLiveParticles; }
    size_t freeCount() const { return mFreeParticles.size(); }
    const Vector2F& getGravity() const { return mGravity; }
    void setGravity(const Vector2F& gravity) { mGravity = gravity; }

private:
    void readEmitter(const pugi::xml_node& element);
    void buildPool(const pugi::xml_node& info);
    ref_ptr<Node2D> makeParticleNode(const pugi::xml_node& nodeElement, const char* file, int index,
                                     const HashString& firstId);
    int emissionCount(uint32_t ms);
    void emit();

    std::vector<std::unique_ptr<particle_t>> mParticles;
    std::list<particle_t*> mFreeParticles;
    std::list<particle_t*> mLiveParticles;
    // Until the first restart the emitter runs as if just restarted at rate 1.
    int32_t mEmitElapsed = 0;
    int32_t mEmitLife = 0;
    int32_t mEmitRate = 0;
    int32_t mLifeRange[2] = {1000, 1000};
    float mSpeedRange[2] = {0.0f, 0.0f};
    float mDirRange[2] = {0.0f, 0.0f};
    float mEmitFraction = 0.0f;
    float mRateFactor = 1.0f;
    Vector2F mAccRange[2];
    float mBox[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    Vector2F mGravity{0.0f, -9.8f};
};

}  // namespace kestrel
