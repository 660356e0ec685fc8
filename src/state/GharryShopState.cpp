/*
 * Turns each call the scripts make into one record under the method's qualified name and keeps no
 * state of its own. Methods without arguments use record; the two with arguments pass them to
 * recordArgs in declaration order.
 */
#include "src/state/GharryShopState.h"

#include "src/app/StandInCalls.h"

void GharryShopState::notifyShow() { StandInCalls::record("GharryShopState::notifyShow"); }

void GharryShopState::updateFreshTime(const char* timeLeft, int32_t cost) {
    StandInCalls::recordArgs("GharryShopState::updateFreshTime", timeLeft, cost);
}

void GharryShopState::onRecieveItem(uint32_t id, int32_t type, uint32_t record, int32_t count, bool sold,
                                    int32_t price) {
    StandInCalls::recordArgs("GharryShopState::onRecieveItem", id, type, record, count, sold, price);
}

void GharryShopState::closeShop() { StandInCalls::record("GharryShopState::closeShop"); }

void GharryShopState::clearList() { StandInCalls::record("GharryShopState::clearList"); }
