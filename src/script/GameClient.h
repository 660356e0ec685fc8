#pragma once

// The client facade the scripts use, standing in until it arrives: its heartbeat
// and its close are noted (StandInCalls).
class GameClient {
public:
    static GameClient* instance();

    void heartbeat();
    void close();

private:
    GameClient() = default;
};
