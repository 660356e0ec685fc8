// std::regex instantiates std::function members that GCC 12 reports as possibly
// uninitialised when sanitizers are on; the report is about the library's own
// code, so it is silenced for this file alone.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

#include <regex>
#include <string>

namespace wren::detail {

// A full match of `name` against the ECMAScript pattern; a pattern that is not a
// valid regular expression matches nothing.
bool fullNameMatch(const std::string& pattern, const std::string& name) {
    try {
        return std::regex_match(name, std::regex(pattern));
    } catch (const std::regex_error&) {
        return false;
    }
}

}  // namespace wren::detail
