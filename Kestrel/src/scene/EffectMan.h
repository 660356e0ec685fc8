#pragma once

#include <cstdint>
#include <list>
#include <string>
#include <vector>

#include "Kestrel/src/common/HashString.h"
#include "Kestrel/src/common/TimeSystem.h"
#include "Kestrel/src/scene/BillboardSet.h"
#include "Kestrel/src/scene/Effect.h"

namespace pugi {
class xml_node;
}

namespace kestrel {

class CameraShakerInstance;
class ISceneManager;

// Plays the short effects of the effect file. Loading builds the billboard sets the
// effects draw into (part of the scene from then on) and a pool of ready instances
// per named effect; playing takes an idle instance, and the fight tick (`onTimer`)
// advances the playing ones and takes back those that finished. Nothing is made
// while effects play. Main thread only.
class EffectMan : public ITimerCallBack {
public:
    // Effect files may arrive by download: no entry builds more instances than this,
    // the billboard sets of one file hold no more billboards than this between them,
    // and the instances of one entry no more particles (each instance loads its
    // source's node file again).
    static constexpr int kMaxInstances = 256;
    static constexpr int kMaxFileBillboards = 16384;
    static constexpr int kMaxEntryParticles = 4096;
    static constexpr int kDefaultBillboards = 10;

    static EffectMan* instance();

    // Adds the file's sets and effects; a file that does not load changes nothing.
    bool load(const std::string& path);
    // The same from a document's root element.
    void load(const pugi::xml_node& root);

    // An idle instance of that name, restarted and playing; none when all of them
    // play or the name is unknown.
    Effect* newEffect(const std::string& name);
    Effect* newEffect(uint32_t id);
    Effect* newEffect(uint32_t id, float factor);
    // Ends a play early: the source is hidden and stopped, no listener is told.
    void freeEffect(Effect* effect);
    void freeAll();
    // Drops every effect and set; `newEffect` then finds nothing until a load.
    void clear();

    BillboardSet* findBillboardSet(const HashString& name) const;
    // The factories, by the file's exact type names; none for any other name.
    static ref_ptr<EffectSource> createEffectSource(const char* type);
    static ref_ptr<EffectAffector> createEffectAffector(const char* type);

    void setCameraShaker(CameraShakerInstance* shaker) { mCameraShaker = shaker; }
    CameraShakerInstance* getCameraShaker() const { return mCameraShaker; }

    // The time system's call: advances every playing effect, unless held.
    bool onTimer(uint64_t ms) override;
    // Advances every playing effect, those started during the pass included.
    void advance(uint64_t ms);
    // While held, `onTimer` advances nothing: a running battle steps its effects from
    // its own tick alone, so that an effect lasts the same ticks in every replay.
    void setHeld(bool held) { mHeld = held; }
    bool isHeld() const { return mHeld; }

    // Where the effects' nodes are made and shown: the facade's scene manager unless
    // one is set.
    void setSceneManager(ISceneManager* manager) { mSceneManager = manager; }
    ISceneManager* sceneManager() const;

    size_t activeCount() const;
    size_t freeCount() const { return mFree.size(); }
    size_t effectCount() const { return mAll.size(); }
    const std::vector<ref_ptr<BillboardSet>>& billboardSets() const { return mBillboardSets; }

private:
    EffectMan();
    ~EffectMan();

    void loadSourceList(const pugi::xml_node& list);
    void loadEffectList(const pugi::xml_node& list);
    void addIdle(const ref_ptr<Effect>& effect);
    // Back to the idle ones, after its source stopped.
    void retire(Effect* effect);

    std::list<Effect*> mActive;
    std::list<Effect*> mFree;
    std::vector<ref_ptr<Effect>> mAll;
    std::vector<ref_ptr<BillboardSet>> mBillboardSets;
    CameraShakerInstance* mCameraShaker = nullptr;
    ISceneManager* mSceneManager = nullptr;
    // During `onTimer`: an entry of the playing list (never an effect) that stays
    // just behind the effect being advanced, so that listeners may start and free
    // effects without losing the walk's place.
    std::list<Effect*> mCursor;
    // Counts the passes of `onTimer`. An instance is advanced at most once a pass: one
    // that finished and was taken again in the same pass (a chain of triggers that
    // comes back to itself and takes no time) waits for the next, so a pass ends.
    uint64_t mPass = 0;
    bool mHeld = false;
};

}  // namespace kestrel
