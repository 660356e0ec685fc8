#include "src/fight/obj/movement/GroupBase.h"

#include <algorithm>
#include <cassert>
#include <utility>

#include "src/fight/obj/agents/AgentObject.h"
#include "src/fight/obj/movement/MoveBodyBase.h"

GroupBase::~GroupBase() {
    clear();
}

void GroupBase::runAI(int32_t state, float dt) {
    ++walking_;
    // By index and re-reading the size: bodies may join (at the end) or leave while
    // one of them is updated.
    for (size_t i = 0; i < bodies_.size(); ++i) {
        if (!bodies_[i]) continue;
        kestrel::ref_ptr<MoveBodyBase> body = bodies_[i];
        assert(body->getBody() && "runAI: (*i)->getBody()");
        if (body->getBody()->dead) {
            bodies_[i] = nullptr;
            continue;
        }
        body->update(state, dt);
    }
    if (--walking_ == 0) compact();
}

void GroupBase::clear() {
    // Taken out first: dropping a body may run its destructor, which leaves its group.
    std::vector<kestrel::ref_ptr<MoveBodyBase>> dropped;
    dropped.swap(bodies_);
}

void GroupBase::addBody(MoveBodyBase* body) {
    if (body) bodies_.emplace_back(body);
}

void GroupBase::removeBody(MoveBodyBase* body) {
    const auto found = std::find(bodies_.begin(), bodies_.end(), body);
    if (found == bodies_.end()) return;
    kestrel::ref_ptr<MoveBodyBase> leaving = std::move(*found);
    if (walking_ == 0) bodies_.erase(found);
}

size_t GroupBase::size() const {
    return static_cast<size_t>(std::count_if(bodies_.begin(), bodies_.end(), [](const auto& b) { return bool(b); }));
}

bool GroupBase::contains(const MoveBodyBase* body) const {
    return body && std::find(bodies_.begin(), bodies_.end(), body) != bodies_.end();
}

void GroupBase::compact() {
    bodies_.erase(std::remove_if(bodies_.begin(), bodies_.end(), [](const auto& b) { return !b; }), bodies_.end());
}
