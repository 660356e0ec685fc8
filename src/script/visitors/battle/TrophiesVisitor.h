#pragma once

#include <cstdint>

// How the scripts hand the battle log's entries to a screen: the screen passes itself
// to "Trophies.visitTrophies", typed "TrophiesVisitor", and the scripts call
// onReceiveTrophiesInfo once per entry, each followed by onReceiveTrophiesResult with
// that entry's results. The other calls of the "Trophies" table take no visitor.
// A visitor that goes away is forgotten by the scripts (see ResouceVisitor).
class TrophiesVisitor {
public:
    // An entry: its kind, a word the screens do not use, the other side's name,
    // whether it has no guild (1), its guild's name and icon, and the time of the
    // entry in milliseconds of the server clock. Texts may be null.
    virtual void onReceiveTrophiesInfo(int32_t kind, int32_t extra, const char* name, int32_t noGuild,
                                       const char* guildName, int32_t guildIcon, double timeMs) = 0;
    // The results of the entry just received.
    virtual void onReceiveTrophiesResult(int32_t crystal, int32_t magicWater, int32_t ring, int32_t stars,
                                         int32_t percent, int32_t entryId) = 0;

    // Each skipped when the scripts lack the function; none has a result.
    // "Trophies.visitTrophies" with the visitor: the entries, delivered during the call.
    static void visitTrophies(TrophiesVisitor* visitor);
    // "Trophies.refreshList": the scripts ask the server for the list again.
    static void refreshList();
    // "Trophies.setWarId": the entry whose remains are to be collected.
    static void setWarId(int32_t id);
    // "Trophies.getRemainsInfo": the remains of that entry.
    static void getRemainsInfo();
    // "Trophies.reset": the scripts forget the list they hold.
    static void reset();

protected:
    TrophiesVisitor() = default;
    TrophiesVisitor(const TrophiesVisitor&) = default;
    TrophiesVisitor& operator=(const TrophiesVisitor&) = default;
    ~TrophiesVisitor();
};
