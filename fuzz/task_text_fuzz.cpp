// Task names and contents are translated texts that arrive with the asset update, and
// the support mail's text comes from the downloadable scripts: both are read by the
// small screens as they come.
#include <string>

#include "fuzz/FuzzTarget.h"
#include "src/state/popups/DailyTaskState.h"
#include "src/state/popups/GameHelp.h"
#include "src/ui/CheckedFormat.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    for (const bool numberFirst : {false, true}) {
        const std::string out = DailyTaskState::formatTaskText("Crystal Mine", text, -2147483647 - 1, numberFirst);
        // Unchanged, or filled within the checked formatter's bound.
        if (out != text && out.size() > kCheckedFormatBytes) __builtin_trap();
    }
    const GameHelp::SupportMail mail = GameHelp::splitSupportMail(text);
    if (mail.subject.size() + mail.recipient.size() + mail.body.size() > size) __builtin_trap();
    return 0;
}

void skyfortFuzzSeeds(skyfort::fuzz::Seeds& seeds) {
    seeds.add("name", std::string("Build a %s"));
    seeds.add("both", std::string("%d x %s"));
    seeds.add("refused", std::string("%s%n%d%s%99999d"));
    seeds.add("mail", std::string("subject&support@example.com&body&more"));
    seeds.add("empty", std::string());
}
