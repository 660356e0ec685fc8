#pragma once

#include <sstream>
#include <string>
#include <vector>

namespace skyfort::test {

// Notes calls a test's own stand-ins receive, one line each, in order: "name a b ...",
// numbers as a stream writes them, booleans as 1 and 0, an absent text as "nil".
class CallRecorder {
public:
    void record(const std::string& call) { calls_.push_back(call); }
    template <typename... Args>
    void recordArgs(const char* call, const Args&... args) {
        std::ostringstream line;
        line << call;
        ((line << ' ', writeArg(line, args)), ...);
        record(line.str());
    }
    // The calls since the last take.
    std::vector<std::string> take() {
        std::vector<std::string> out;
        out.swap(calls_);
        return out;
    }
    void clear() { calls_.clear(); }

private:
    template <typename T>
    static void writeArg(std::ostringstream& line, const T& value) {
        line << value;
    }
    static void writeArg(std::ostringstream& line, const char* text) { line << (text ? text : "nil"); }
    static void writeArg(std::ostringstream& line, bool value) { line << (value ? 1 : 0); }

    std::vector<std::string> calls_;
};

}  // namespace skyfort::test
