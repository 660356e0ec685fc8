#pragma once

#include <functional>
#include <string>
#include <vector>

// The classes of the game that are still to come stand in with nothing but their
// names: each call they take is noted here, in order, so that the start-up and the
// shutdown can be followed before the real classes replace them. Main thread only.
class StandInCalls {
public:
    using Observer = std::function<void(const std::string& call)>;

    // "Class::operation".
    static void record(const std::string& call);
    static const std::vector<std::string>& calls();
    static void clear();
    // Told of each call as it is noted (tests look at the program's state then);
    // an empty function removes it.
    static void setObserver(Observer observer);
};
