#pragma once

#include <functional>
#include <sstream>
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
    // "Class::operation a b ...": numbers as written by a stream, booleans as 1 and 0,
    // an absent text as "nil".
    template <typename... Args>
    static void recordArgs(const char* call, const Args&... args) {
        std::ostringstream line;
        line << call;
        ((line << ' ', writeArg(line, args)), ...);
        record(line.str());
    }
    static const std::vector<std::string>& calls();
    static void clear();
    // Told of each call as it is noted (tests look at the program's state then);
    // an empty function removes it.
    static void setObserver(Observer observer);

private:
    template <typename T>
    static void writeArg(std::ostringstream& line, const T& value) {
        line << value;
    }
    static void writeArg(std::ostringstream& line, const char* text) { line << (text ? text : "nil"); }
    static void writeArg(std::ostringstream& line, bool value) { line << (value ? 1 : 0); }
};
