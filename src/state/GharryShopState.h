#pragma once

#include <cstdint>

#include "src/state/BaseAppState.h"

// The travelling merchant, standing in until it arrives: its name and layout. What
// the scripts call on it is noted with its arguments ("GharryShopState::name args").
class GharryShopState : public BaseAppState {
public:
    using BaseAppState::BaseAppState;

    void notifyShow();
    void updateFreshTime(const char* timeLeft, int32_t cost);
    void onRecieveItem(uint32_t id, int32_t type, uint32_t record, int32_t count, bool sold, int32_t price);
    void closeShop();
    void clearList();
};
