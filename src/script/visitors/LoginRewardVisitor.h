#pragma once

#include <cstdint>

// How the scripts hand the login reward days to their screen: the screen passes
// itself to the global "loadLoginRewardList", typed "LoginRewardVisitor", and the
// script calls loadListCell once per day before it returns.
//
// A visitor that goes away is forgotten by the scripts, so that a late call on it is
// a script error rather than a call into freed memory.
class LoginRewardVisitor {
public:
    // One day: its number, the sprite frame of its reward, the amount, and its claim
    // state (1 claimable, 2 claimed).
    virtual void loadListCell(int32_t /*day*/, const char* /*icon*/, int32_t /*amount*/, int32_t /*state*/) {}

    // "loadLoginRewardList" with the visitor; nothing when the scripts lack it.
    static void loadLoginRewardList(LoginRewardVisitor* visitor);

protected:
    LoginRewardVisitor() = default;
    LoginRewardVisitor(const LoginRewardVisitor&) = default;
    LoginRewardVisitor& operator=(const LoginRewardVisitor&) = default;
    ~LoginRewardVisitor();
};
