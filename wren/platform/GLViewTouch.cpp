// The touch half of the GL view: platform fingers become engine touches in five
// process-wide slots, in design-resolution coordinates.
#include <map>

#include "wren/base/Director.h"
#include "wren/base/EventDispatcher.h"
#include "wren/base/Touch.h"
#include "wren/platform/GLView.h"

namespace wren {

namespace {

constexpr int kMaxTouches = EventTouch::MAX_TOUCHES;

// One set for the process: there is only one GL view.
Touch* g_touches[kMaxTouches] = {};
// Bit i is set while slot i is taken, so fingers in slots 0 and 2 give 5. It must change together
// with g_touches and the identifier map.
uint32_t g_indexBitsUsed = 0;
std::map<intptr_t, int> g_touchIdReorderMap;

// Takes the lowest free slot and marks it at once: with slots 0 and 2 taken it returns 1 and the
// bits go from 5 to 7. A caller that gets a slot must fill it, or it stays taken.
int getUnUsedIndex() {
    for (int i = 0; i < kMaxTouches; ++i) {
        if ((g_indexBitsUsed & (1u << i)) == 0) {
            g_indexBitsUsed |= 1u << i;
            return i;
        }
    }
    return -1;
}

// The range check keeps the shift valid; clearing a bit that is already clear changes nothing.
void removeUsedIndexBit(int index) {
    if (index < 0 || index >= kMaxTouches) return;
    g_indexBitsUsed &= ~(1u << index);
}

void dispatch(EventTouch& event) {
    if (EventDispatcher* dispatcher = Director::getInstance()->getEventDispatcher()) {
        dispatcher->dispatchEvent(&event);
    }
}

}  // namespace

void GLViewProtocol::handleTouchesBegin(int num, const intptr_t ids[], const float xs[], const float ys[]) {
    EventTouch touchEvent;
    for (int i = 0; i < num; ++i) {
        const intptr_t id = ids[i];
        // A finger that is already down keeps its slot. A second one could not be freed on lift,
        // because the map holds one slot for each identifier.
        if (g_touchIdReorderMap.count(id)) continue;
        const int unusedIndex = getUnUsedIndex();
        // The sixth finger is ignored.
        if (unusedIndex == -1) continue;
        // The slot holds this first reference until the finger lifts or is cancelled.
        Touch* touch = g_touches[unusedIndex] = new Touch();
        // Pixels become design points by removing the viewport origin, then the scale: pixel 110
        // with origin 10 and scale 2 gives 50.
        touch->setTouchInfo(unusedIndex, (xs[i] - viewPortRect_.origin.x) / scaleX_,
                            (ys[i] - viewPortRect_.origin.y) / scaleY_);
        g_touchIdReorderMap.emplace(id, unusedIndex);
        touchEvent.touches().push_back(touch);
    }
    if (touchEvent.getTouches().empty()) return;
    touchEvent.setEventCode(EventTouch::EventCode::BEGAN);
    dispatch(touchEvent);
}

void GLViewProtocol::handleTouchesMove(int num, const intptr_t ids[], const float xs[], const float ys[]) {
    EventTouch touchEvent;
    for (int i = 0; i < num; ++i) {
        auto found = g_touchIdReorderMap.find(ids[i]);
        // Skips fingers that got no slot when they went down.
        if (found == g_touchIdReorderMap.end()) continue;
        Touch* touch = g_touches[found->second];
        if (!touch) return;
        // The Touch made at the start is updated in place, so a finger is the same object through
        // its whole gesture.
        touch->setTouchInfo(found->second, (xs[i] - viewPortRect_.origin.x) / scaleX_,
                            (ys[i] - viewPortRect_.origin.y) / scaleY_);
        touchEvent.touches().push_back(touch);
    }
    if (touchEvent.getTouches().empty()) return;
    touchEvent.setEventCode(EventTouch::EventCode::MOVED);
    dispatch(touchEvent);
}

void GLViewProtocol::handleTouchesOfEndOrCancel(EventTouch::EventCode eventCode, int num, const intptr_t ids[],
                                                const float xs[], const float ys[]) {
    EventTouch touchEvent;
    for (int i = 0; i < num; ++i) {
        auto found = g_touchIdReorderMap.find(ids[i]);
        if (found == g_touchIdReorderMap.end()) continue;
        // Copied out because erasing the map entry below invalidates the iterator.
        const int index = found->second;
        Touch* touch = g_touches[index];
        if (!touch) {
            // The slots have lost track of this finger: release what the event holds
            // so far rather than leave it unowned.
            for (Touch* t : touchEvent.getTouches()) t->release();
            return;
        }
        touch->setTouchInfo(index, (xs[i] - viewPortRect_.origin.x) / scaleX_,
                            (ys[i] - viewPortRect_.origin.y) / scaleY_);
        touchEvent.touches().push_back(touch);
        // The slot, its bit and the map entry are cleared together and before the dispatch, so a
        // new finger can take the slot at once. From here the event's list holds the only pointer
        // by which the touch is released.
        g_touches[index] = nullptr;
        removeUsedIndexBit(index);
        g_touchIdReorderMap.erase(found);
    }
    if (touchEvent.getTouches().empty()) return;
    touchEvent.setEventCode(eventCode);
    dispatch(touchEvent);
    // Listeners may still read the touches during the dispatch, and retain them to
    // keep them longer.
    for (Touch* touch : touchEvent.getTouches()) touch->release();
}

void GLViewProtocol::handleTouchesEnd(int num, const intptr_t ids[], const float xs[], const float ys[]) {
    handleTouchesOfEndOrCancel(EventTouch::EventCode::ENDED, num, ids, xs, ys);
}

void GLViewProtocol::handleTouchesCancel(int num, const intptr_t ids[], const float xs[], const float ys[]) {
    handleTouchesOfEndOrCancel(EventTouch::EventCode::CANCELLED, num, ids, xs, ys);
}

}  // namespace wren
