#pragma once

class GameObject;

// Holders of a plain GameObject pointer (running building animations, the click
// effector, the home controls' selections) are told when the object goes, while its
// nodes still stand, so that none of them reads it afterwards. A watcher registers
// itself for as long as it holds objects and unregisters before it goes. Main thread
// only.
class GameObjectWatcher {
public:
    static void add(GameObjectWatcher* watcher);
    // Safe while the watchers are being told: a watcher removed then is not told.
    static void remove(GameObjectWatcher* watcher);
    // Every registered watcher, in the order they came; the object's teardown calls it.
    static void notifyGone(GameObject* object);

    virtual void onGameObjectGone(GameObject* object) = 0;

protected:
    ~GameObjectWatcher() = default;
};
