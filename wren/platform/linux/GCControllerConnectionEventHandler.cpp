/*
 * Passes game controller notices from the notice board on to a pair of callbacks.
 * observerConnection() stores the callbacks and registers with the board once, with the object
 * itself as the observer; the shared instance is made on first use and unregisters when it is
 * destroyed.
 */
#include "wren/platform/linux/GCControllerConnectionEventHandler.h"

#include <SDL.h>

#include "wren/platform/linux/NoticeBoard.h"

namespace wren::platform {

namespace {

GCControllerConnectionEventHandler* g_sharedControllerHandler = nullptr;

}  // namespace

GCControllerConnectionEventHandler* GCControllerConnectionEventHandler::getInstance() {
    if (!g_sharedControllerHandler) g_sharedControllerHandler = new GCControllerConnectionEventHandler();
    return g_sharedControllerHandler;
}

void GCControllerConnectionEventHandler::destroyInstance() {
    delete g_sharedControllerHandler;
    g_sharedControllerHandler = nullptr;
}

GCControllerConnectionEventHandler::~GCControllerConnectionEventHandler() {
    // The registered lambdas capture this, so they must leave the board before the object goes.
    NoticeBoard::getInstance()->removeObserver(this);
}

void GCControllerConnectionEventHandler::observerConnection(Callback connected, Callback disconnected) {
    connectionBlock_ = std::move(connected);
    disconnectionBlock_ = std::move(disconnected);
    // The lambdas reach the callbacks through the members, so a second call swaps them without
    // registering again.
    if (observing_) return;
    observing_ = true;
    NoticeBoard* board = NoticeBoard::getInstance();
    board->observe(kControllerDidConnectNotice, this, [this](void* object) {
        // The board's pointer is untyped; the cast relies on a GameController being posted under
        // this name.
        if (object) onControllerConnected(*static_cast<const GameController*>(object));
    });
    board->observe(kControllerDidDisconnectNotice, this, [this](void* object) {
        if (object) onControllerDisconnected(*static_cast<const GameController*>(object));
    });
    // SDL counts each start of a subsystem, so one already running is left alone.
    if (SDL_WasInit(SDL_INIT_VIDEO) != 0 && SDL_WasInit(SDL_INIT_GAMECONTROLLER) == 0) {
        SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER);
    }
}

void GCControllerConnectionEventHandler::onControllerConnected(const GameController& controller) {
    // Calling an empty std::function throws, so an unset callback is skipped.
    if (connectionBlock_) connectionBlock_(controller);
}

void GCControllerConnectionEventHandler::onControllerDisconnected(const GameController& controller) {
    if (disconnectionBlock_) disconnectionBlock_(controller);
}

}  // namespace wren::platform
