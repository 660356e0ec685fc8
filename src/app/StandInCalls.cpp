/*
 * Keeps one list of calls and one observer for the whole process, both made on first use. A call
 * is listed before the observer is told, so the observer already finds it there.
 */
#include "src/app/StandInCalls.h"

#include <utility>

namespace {

struct StandInRecord {
    std::vector<std::string> calls;
    StandInCalls::Observer observer;
};

StandInRecord& standInRecord() {
    static StandInRecord record;
    return record;
}

}  // namespace

void StandInCalls::record(const std::string& call) {
    StandInRecord& record = standInRecord();
    record.calls.push_back(call);
    // A copy: the observer may replace itself.
    if (Observer observer = record.observer) observer(call);
}

const std::vector<std::string>& StandInCalls::calls() { return standInRecord().calls; }

// The observer stays.
void StandInCalls::clear() { standInRecord().calls.clear(); }

void StandInCalls::setObserver(Observer observer) { standInRecord().observer = std::move(observer); }
