#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "Kestrel/src/common/Kestrel.h"
#include "src/app/UserEventCodes.h"

// An attack on the player's base whose countdown ran out unanswered, fought as the
// server fights it: without the player, on the base as the sample state keeps it, to
// the battle centre's end, recorded as any battle. It is fought whole between two
// frames, unseen and unheard, on the world lent to it: the home base on the home screen
// (built anew afterwards, the camera where it was) or the world map (which keeps no
// base). Anywhere else the world is the screen's own, and the attack waits; so it does
// while something open holds what the fight takes down (a building's window, a box, the
// shop, a building being placed).
//
// The base is built from the map text (the layout, the stores the raid meets) the
// battle's video keeps, its books from the video's extra data, and the raid's routes
// are bound from their text, each as the replay does it: the replay of the video is
// the battle as it was fought, tick for tick.
//
// The scripts post kEvent once the attack is due, again each second until it is
// fought. The fight asks "BattleDefend.unattended" for the battle (the map text, the
// route text, the extra data and the most ticks it lasts; nothing once none is due),
// the battle centre tells its end to "BattleDefend.onUnattendedEnd", and once the
// world is back "BattleDefend.unattendedOver" is called. Main thread only.
class UnattendedDefence final : public kestrel::UserEventListener {
public:
    static constexpr int32_t kEvent = USER_EVT_UNATTENDED_DEFENCE;
    static constexpr uint64_t kTickMs = 60;
    // The longest battle asked for, the game's longest (three minutes): the fight takes
    // one frame, and this bounds it.
    static constexpr int32_t kMostTicks = 3000;

    struct Battle {
        std::string map;
        std::string routes;
        std::string extra;
        int32_t ticks = 0;
    };

    UnattendedDefence() = default;
    ~UnattendedDefence();
    UnattendedDefence(const UnattendedDefence&) = delete;
    UnattendedDefence& operator=(const UnattendedDefence&) = delete;

    // Hears the engine layer's events from now on (the game controller's start).
    void listen();
    bool onUserEvent(kestrel::XEvent* event) override;

    // Whether the world may be lent now: the home screen or the world map shows, with no
    // curtain, tutorial or battle under way and nothing open that holds the base.
    static bool worldFree();
    // The battle the scripts make ready for the attack due now; empty texts when none is
    // due. Once asked, "BattleDefend.unattendedOver" lets it go unless it is fought.
    static Battle dueBattle();
    // Fights the due attack if the world is free: true once it was fought.
    bool fightDue();
    // The battle itself, on the world as it is left now (nothing of the screens): the
    // world is left with the battle's ruins. The fight ticks it ran, or -1 when the
    // battle could not start (a route text that does not read, no battle centre).
    static int32_t fight(const Battle& battle, const char* resultFunction);
    // How many battles were fought here, for the tests and the benchmark.
    size_t fought() const { return fought_; }

private:
    size_t fought_ = 0;
    bool fighting_ = false;
};
