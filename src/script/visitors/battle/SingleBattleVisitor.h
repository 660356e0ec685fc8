#pragma once

#include <cstdint>

// How the scripts hand a campaign screen its chapters, levels, stars and search
// picture: the screen is passed to a "BattleSingle" function typed
// "SingleBattleVisitor" and the script calls these. A visitor that goes away is
// forgotten by the scripts (see TroopVisitor).
class SingleBattleVisitor {
public:
    virtual void onReceiveLevelInfo(int32_t a, uint32_t b, const char* c, int32_t d, bool e, int32_t f) = 0;
    virtual void onReceiveStars(int32_t a, int32_t b) = 0;
    virtual void onReceiveSearchTexture(const char* a) = 0;
    virtual void onReceiveChapter(int32_t a, uint32_t b, uint32_t c) = 0;
    virtual void onReceiveLevelDetails(int32_t a, uint32_t b, uint32_t c, bool d, uint32_t e, uint32_t f, int32_t g,
                                       int32_t h, int32_t i, int32_t j) = 0;

    // "BattleSingle.visitChapter" and "BattleSingle.visitLevelAt": the visitor and the
    // chapter's or level's number; nothing without the function.
    static void visitChapter(SingleBattleVisitor* visitor, int32_t chapter);
    static void visitLevelAt(SingleBattleVisitor* visitor, int32_t level);

protected:
    SingleBattleVisitor() = default;
    SingleBattleVisitor(const SingleBattleVisitor&) = default;
    SingleBattleVisitor& operator=(const SingleBattleVisitor&) = default;
    ~SingleBattleVisitor();
};
