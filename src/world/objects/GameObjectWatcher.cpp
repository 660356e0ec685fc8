#include "src/world/objects/GameObjectWatcher.h"

#include <algorithm>
#include <vector>

namespace {

struct WatcherList {
    std::vector<GameObjectWatcher*> watchers;
    // While the watchers are told, a removed entry is only cleared; the list is
    // compacted when the outermost walk ends.
    int walking = 0;
};

// Kept to the end of the process: objects may go during the exit's destruction of
// their centres.
WatcherList& watcherList() {
    static auto* const list = new WatcherList();
    return *list;
}

}  // namespace

void GameObjectWatcher::add(GameObjectWatcher* watcher) {
    WatcherList& list = watcherList();
    if (!watcher || std::find(list.watchers.begin(), list.watchers.end(), watcher) != list.watchers.end()) return;
    list.watchers.push_back(watcher);
}

void GameObjectWatcher::remove(GameObjectWatcher* watcher) {
    WatcherList& list = watcherList();
    const auto found = std::find(list.watchers.begin(), list.watchers.end(), watcher);
    if (found == list.watchers.end()) return;
    if (list.walking > 0) {
        *found = nullptr;
    } else {
        list.watchers.erase(found);
    }
}

void GameObjectWatcher::notifyGone(GameObject* object) {
    WatcherList& list = watcherList();
    ++list.walking;
    // By index: a watcher may add another, which then hears of this object too.
    for (size_t i = 0; i < list.watchers.size(); ++i) {
        if (GameObjectWatcher* watcher = list.watchers[i]) watcher->onGameObjectGone(object);
    }
    if (--list.walking == 0) std::erase(list.watchers, nullptr);
}
