/*
 * Loads named prototypes, starts animations from them and keeps these in a list until they end.
 * Code that may reach the scripts during a walk or a stop raises walking_ first; while it is above
 * zero, ended entries are only marked, so iterators and animations further up the call stack stay
 * valid. The last walk to finish sweeps them. Animations point at their prototypes, so prototypes
 * let go during a walk wait in retired_.
 */
#include "src/world/animations/BuildingAnimator.h"

#include "Kestrel/src/common/Kestrel.h"
#include "Kestrel/src/common/XmlFile.h"
#include "src/world/ScriptObjects.h"
#include "src/world/animations/BuildingAnimation.h"
#include "src/world/objects/GameObject.h"

BuildingAnimator* BuildingAnimator::instance() {
    // Kept to the end of the process: objects going during the exit's destruction of
    // their centres still tell it.
    static auto* const animator = new BuildingAnimator();
    return animator;
}

BuildingAnimator::BuildingAnimator() { GameObjectWatcher::add(this); }

BuildingAnimator::~BuildingAnimator() {
    GameObjectWatcher::remove(this);
    clear();
}

void BuildingAnimator::load(const char* path) {
    kestrel::XmlFile file;
    if (!path || !file.load(path)) return;
    for (const pugi::xml_node& element : file.document().document_element().children()) {
        if (element.type() != pugi::node_element) continue;
        // A missing "animator" gives null here, so create returns null and the element is skipped.
        std::unique_ptr<AnimationPrototype> prototype(
            AnimationPrototype::create(element.attribute("animator").as_string(nullptr)));
        if (!prototype || !prototype->parse(element)) continue;
        // The first element of a name wins; a later duplicate is dropped.
        prototypes_.try_emplace(element.attribute("name").as_string(), std::move(prototype));
    }
    if (kestrel::TimeSystem* time = kestrel::Kestrel::timeSystem()) time->addTimer(this, kTickMs, true);
}

const AnimationPrototype* BuildingAnimator::prototype(const std::string& name) const {
    const auto found = prototypes_.find(name);
    return found == prototypes_.end() ? nullptr : found->second.get();
}

bool BuildingAnimator::play(GameObject* object, const std::string& name) {
    const AnimationPrototype* p = prototype(name);
    if (!p || !object) return false;
    std::unique_ptr<BuildingAnimation> animation(BuildingAnimation::create(*p));
    if (!animation) return false;
    // Held for the start, which may reach the scripts; an object they destroy
    // meanwhile keeps nothing running.
    const kestrel::ref_ptr<GameObject> keep = script::holdFor(object);
    // A failed start leaves the animation to the unique_ptr, which deletes it.
    if (!animation->start(object, p)) return false;
    // The effect is not in running_ yet, so onGameObjectGone could not have ended it.
    if (object->isDiscarded()) {
        animation->abandon();
        return false;
    }
    running_.push_back({animation.release(), false});
    return true;
}

void BuildingAnimator::end(std::list<Running>::iterator entry) {
    entry->ended = true;
    // At zero nobody is iterating, so the entry can go at once; otherwise a later sweep deletes
    // it.
    if (walking_ == 0) {
        delete entry->animation;
        running_.erase(entry);
    }
}

void BuildingAnimator::stop(GameObject* object, const std::string& name) {
    const AnimationPrototype* p = prototype(name);
    if (!p) return;
    for (auto entry = running_.begin(); entry != running_.end(); ++entry) {
        if (entry->ended || entry->animation->target() != object || entry->animation->prototype() != p) continue;
        // Ended before it stops: the stop may reach the scripts, which may stop it again.
        BuildingAnimation* animation = entry->animation;
        // Keeps a nested call from the scripts from deleting this entry while its stop is still
        // running.
        ++walking_;
        entry->ended = true;
        animation->stop(object);
        --walking_;
        // Lowering walking_ first lets the outermost stop delete its entry here; within a timer
        // tick it is left to the sweep.
        end(entry);
        return;
    }
}

void BuildingAnimator::stopAll() {
    ++walking_;
    // Effects that the scripts start during this walk join the end of the list and are stopped
    // too.
    for (Running& entry : running_) {
        if (entry.ended) continue;
        entry.ended = true;
        entry.animation->stop(entry.animation->target());
    }
    if (--walking_ == 0) sweep();
}

void BuildingAnimator::clear() {
    if (kestrel::TimeSystem* time = kestrel::Kestrel::timeSystem()) time->removeTimer(this);
    // Must come before the prototypes go: the stops read their shader names and node ids.
    stopAll();
    for (auto& [name, prototype] : prototypes_) retired_.push_back(std::move(prototype));
    prototypes_.clear();
    if (walking_ == 0) retired_.clear();
}

void BuildingAnimator::sweep() {
    for (auto entry = running_.begin(); entry != running_.end();) {
        if (entry->ended) {
            delete entry->animation;
            entry = running_.erase(entry);
        } else {
            ++entry;
        }
    }
    retired_.clear();
}

bool BuildingAnimator::onTimer(uint64_t milliseconds) {
    // Clamped because a plain cast would wrap: 4294967296 would become 0.
    const auto ms = static_cast<uint32_t>(std::min<uint64_t>(milliseconds, UINT32_MAX));
    ++walking_;
    // Effects started during the walk wait for the next tick.
    size_t count = running_.size();
    // With three entries at the start, a fourth added by the second is left out, as count reaches
    // zero after the third.
    for (auto entry = running_.begin(); entry != running_.end() && count > 0; ++entry, --count) {
        if (entry->ended) continue;
        if (!entry->animation->update(ms)) entry->ended = true;
    }
    if (--walking_ == 0) sweep();
    return true;
}

void BuildingAnimator::onGameObjectGone(GameObject* object) {
    for (auto entry = running_.begin(); entry != running_.end();) {
        // Taken first because end may erase the entry.
        const auto next = std::next(entry);
        if (!entry->ended && entry->animation->target() == object) {
            // Abandoned rather than stopped, so no script is called for an object on its way out.
            entry->animation->abandon();
            end(entry);
        }
        entry = next;
    }
}

std::vector<BuildingAnimation*> BuildingAnimator::running() const {
    std::vector<BuildingAnimation*> out;
    for (const Running& entry : running_) {
        if (!entry.ended) out.push_back(entry.animation);
    }
    return out;
}
