/*
 * Loads the effect file into a fixed stock of instances and plays effects by reusing them. mAll
 * owns the instances, while mFree and mActive hold plain pointers; an instance moves between these
 * two by list splicing, which keeps its stored link valid. A timer tick makes one pass over
 * mActive, in which a null entry, the cursor, marks the place, so that updates and listeners may
 * start, free or clear effects in the middle of it. An empty mCursor means that a pass is under
 * way.
 */
#include "Kestrel/src/scene/EffectMan.h"

#include <pugixml.hpp>

#include <cstdio>
#include <cstring>

#include "Kestrel/src/common/Kestrel.h"
#include "Kestrel/src/common/Logger.h"
#include "Kestrel/src/common/XmlFile.h"
#include "Kestrel/src/scene/BillboardEffectSource.h"
#include "Kestrel/src/scene/EffectAffectors.h"
#include "Kestrel/src/scene/ISceneManager.h"
#include "Kestrel/src/scene/NodeEffectSource.h"
#include "Kestrel/src/scene/NodeXml.h"
#include "Kestrel/src/scene/ParticleEffectSource.h"
#include "Kestrel/src/scene/ParticleNode.h"

namespace kestrel {
namespace {

constexpr const char* kEffectTag = "kestrel";

template <typename T>
ref_ptr<EffectSource> makeSource() {
    return ref_ptr<EffectSource>(new T());
}

template <typename T>
ref_ptr<EffectAffector> makeAffector() {
    return ref_ptr<EffectAffector>(new T());
}

struct SourceKind {
    const char* type;
    ref_ptr<EffectSource> (*make)();
};

// Type names are matched exactly, case included; a new kind needs an entry here before a file can
// use it.
const SourceKind kSourceKinds[] = {
    {"Billboard", makeSource<BillboardEffectSource>},
    {"node2d", makeSource<NodeEffectSource>},
    {"Particle", makeSource<ParticleEffectSource>},
};

struct AffectorKind {
    const char* type;
    ref_ptr<EffectAffector> (*make)();
};

const AffectorKind kAffectorKinds[] = {
    {"Translate", makeAffector<TranslateAffector>}, {"Scale", makeAffector<ScaleAffector>},
    {"Rotation", makeAffector<RotationAffector>},   {"Stretch", makeAffector<StretchAffector>},
    {"Null", makeAffector<NullAffector>},           {"Color", makeAffector<ColorAffector>},
    {"Frame", makeAffector<FrameAffector>},
};

}  // namespace

EffectMan* EffectMan::instance() {
    static EffectMan manager;
    return &manager;
}

// The cursor is a list of one null entry, spliced into mActive for a pass and back after it, so
// moving it allocates nothing.
EffectMan::EffectMan() : mCursor(1, nullptr) {}

EffectMan::~EffectMan() = default;

ISceneManager* EffectMan::sceneManager() const { return mSceneManager ? mSceneManager : Kestrel::sceneMgr(); }

// ---- loading -----------------------------------------------------------------------------

bool EffectMan::load(const std::string& path) {
    XmlFile file;
    if (!file.load(path)) {
        Logger::instance()->error(kEffectTag, "effect file '%s' could not be read", path.c_str());
        return false;
    }
    load(file.document().document_element());
    return true;
}

void EffectMan::load(const pugi::xml_node& root) {
    // The sets first: effect sources find theirs by name.
    loadSourceList(root.child("SourceList"));
    loadEffectList(root.child("EffectList"));
}

void EffectMan::loadSourceList(const pugi::xml_node& list) {
    ISceneManager* manager = sceneManager();
    if (!list || !manager) return;
    int32_t billboardsLeft = kMaxFileBillboards;
    for (const pugi::xml_node& entry : list.children()) {
        if (std::strcmp(entry.attribute("type").value(), "billboard") != 0) continue;
        ref_ptr<Node2D> node = manager->createNode2D(std::string(entry.attribute("name").value()), Node2D::KIND_BILLBOARD);
        if (!node || node->getType() != Node2D::KIND_BILLBOARD) continue;
        // The type check above is what makes this cast valid.
        ref_ptr<BillboardSet> set(static_cast<BillboardSet*>(node.get()));
        if (Node2D* root = manager->rootNode()) root->addChild(set.get());
        set->setTextureName(entry.attribute("file").value());
        int32_t billboards = xml::attrInt32(entry, "num", kDefaultBillboards);
        if (billboards > billboardsLeft) {
            Logger::instance()->warn(kEffectTag, "billboard set %s: %d billboards asked, %d left of the file's %d",
                                     set->getName().c_str(), billboards, billboardsLeft, kMaxFileBillboards);
            billboards = billboardsLeft;
        }
        // A set of its own, new: the pool it gets is what it holds (at most a set's
        // limit).
        set->setPoolSize(billboards);
        // Charges the file's budget with what the set really holds, which may be less than was
        // asked.
        billboardsLeft -= set->getPoolSize();
        set->setLayer(xml::attrInt32(entry, "layer", 0));
        Vector2F size = set->getDefaultSize();
        if (xml::attrVector(entry, "size", size)) set->setDefaultSize(size);
        uint8_t frame = 0;
        for (const pugi::xml_node& texcoord : entry.children("texcoord")) {
            RectF rect;
            std::sscanf(texcoord.attribute("value").value(), "%f, %f, %f, %f", &rect.lt.x, &rect.lt.y, &rect.rb.x,
                        &rect.rb.y);
            set->setTexcoord(frame++, rect);
        }
        mBillboardSets.push_back(set);
    }
}

void EffectMan::loadEffectList(const pugi::xml_node& list) {
    for (const pugi::xml_node& entry : list.children()) {
        const pugi::xml_attribute name = entry.attribute("name");
        if (!name) continue;
        int32_t count = xml::attrInt32(entry, "num", 0);
        if (count < 1) count = 1;
        if (count > kMaxInstances) {
            Logger::instance()->warn(kEffectTag, "effect %s: %d instances asked, %d made", name.value(), count,
                                     kMaxInstances);
            count = kMaxInstances;
        }
        // Opened before the first instance is built, so that used() tells what one costs. If one
        // builds 400 particles and 1000 are allowed, the second fits the 600 left, the third finds
        // only 200, and the loop stops with two made.
        ParticleNode::PoolBudget particles(kMaxEntryParticles);
        ref_ptr<Effect> effect(new Effect(HashString(name.value())));
        effect->readBody(entry);
        addIdle(effect);
        const int32_t perInstance = particles.used();
        for (int32_t i = 1; i < count; ++i) {
            if (perInstance > particles.left()) {
                Logger::instance()->warn(kEffectTag, "effect %s: %d instances asked, %d made: each builds %d particles, %d "
                                         "at most between them", name.value(), count, i, perInstance, kMaxEntryParticles);
                break;
            }
            addIdle(effect->clone());
        }
    }
}

void EffectMan::addIdle(const ref_ptr<Effect>& effect) {
    mFree.push_back(effect.get());
    // retire() uses this link to move the effect without a search.
    effect->mLink = std::prev(mFree.end());
    effect->mPlaying = false;
    mAll.push_back(effect);
}

// ---- playing -------------------------------------------------------------------------------

Effect* EffectMan::newEffect(const std::string& name) { return newEffect(HashString(name).id(), 1.0f); }

Effect* EffectMan::newEffect(uint32_t id) { return newEffect(id, 1.0f); }

// Takes the first idle instance of that name, or returns null when all are playing or the name is
// unknown. Retired ones go to the back of mFree, so the longest idle is taken first. The caller
// sets position, target and listener afterwards, as restart drops the old listener.
Effect* EffectMan::newEffect(uint32_t id, float factor) {
    for (auto it = mFree.begin(); it != mFree.end(); ++it) {
        Effect* effect = *it;
        if (effect->getName().id() != id) continue;
        mActive.splice(mActive.end(), mFree, it);
        effect->mPlaying = true;
        effect->restart(factor);
        return effect;
    }
    return nullptr;
}

void EffectMan::retire(Effect* effect) {
    if (effect->mSource) effect->mSource->stop();
    // The link lies in mActive only while mPlaying is set. After a clear it points nowhere, so
    // freeing an effect that a script still holds must stop here.
    if (!effect->mPlaying) return;
    effect->mPlaying = false;
    mFree.splice(mFree.end(), mActive, effect->mLink);
}

void EffectMan::freeEffect(Effect* effect) {
    if (!effect) return;
    if (effect->mSource) effect->mSource->setVisible(false);
    retire(effect);
}

void EffectMan::freeAll() {
    for (auto it = mActive.begin(); it != mActive.end();) {
        // Stepped on before retire() splices the entry into mFree, where the walk would go on in
        // the wrong list. The null entry is the cursor.
        Effect* effect = *it++;
        if (effect) retire(effect);
    }
}

void EffectMan::clear() {
    // The walk's place (when a listener clears during a tick) stays in the list.
    mActive.remove_if([](Effect* effect) {
        // Makes a pass under way skip retire() for the effect it is updating, whose link is gone.
        if (effect) effect->mPlaying = false;
        return effect != nullptr;
    });
    mFree.clear();
    mAll.clear();
    mBillboardSets.clear();
}

BillboardSet* EffectMan::findBillboardSet(const HashString& name) const {
    for (const ref_ptr<BillboardSet>& set : mBillboardSets) {
        if (set->getId() == name) return set.get();
    }
    return nullptr;
}

ref_ptr<EffectSource> EffectMan::createEffectSource(const char* type) {
    for (const SourceKind& kind : kSourceKinds) {
        if (type && std::strcmp(type, kind.type) == 0) return kind.make();
    }
    return {};
}

ref_ptr<EffectAffector> EffectMan::createEffectAffector(const char* type) {
    for (const AffectorKind& kind : kAffectorKinds) {
        if (type && std::strcmp(type, kind.type) == 0) return kind.make();
    }
    return {};
}

bool EffectMan::onTimer(uint64_t ms) {
    // Time that passes while held is dropped, not made up later.
    if (!mHeld) advance(ms);
    return true;
}

void EffectMan::advance(uint64_t ms) {
    // Not while a walk is on (a listener ticking the manager again).
    if (mActive.empty() || mCursor.empty()) return;
    const uint32_t tick = ms > UINT32_MAX ? UINT32_MAX : uint32_t(ms);
    ++mPass;
    // With A and B playing, the list goes from cursor, A, B to A, cursor, B while A updates.
    mActive.splice(mActive.begin(), mCursor);
    const auto cursor = mActive.begin();
    for (auto next = std::next(cursor); next != mActive.end(); next = std::next(cursor)) {
        // The cursor steps over the effect first: whatever the update starts or
        // frees, the walk goes on from here, and effects started now (appended at
        // the end) are reached in this same pass.
        mActive.splice(std::next(next), mActive, cursor);
        // Keeps the effect alive if its listener clears the manager.
        ref_ptr<Effect> effect(*next);
        // An instance that ends and is taken again in the same pass turns up once more at the end.
        // Stepping each one once per pass keeps effects that trigger each other from running the
        // pass for ever.
        if (effect->mLastPass == mPass) continue;
        effect->mLastPass = mPass;
        // A listener may have freed the effect already, or freed and replayed it, in which case
        // restart cleared mFinished and update returns true.
        if (!effect->update(tick) && effect->mPlaying) retire(effect.get());
    }
    mCursor.splice(mCursor.end(), mActive, cursor);
}

// During a pass the cursor sits in mActive and must not be counted.
size_t EffectMan::activeCount() const { return mActive.size() - (mCursor.empty() ? 1 : 0); }

}  // namespace kestrel
