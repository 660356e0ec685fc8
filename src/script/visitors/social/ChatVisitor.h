#pragma once

#include <cstdint>

// How the scripts hand chat lines, shared battles, troop requests and guild
// applications to the chat screen.
//
// A native object hands itself to the scripts typed as this interface and the
// scripts call its methods, at once or later; one that goes away is forgotten by
// the scripts (see TroopVisitor).
class ChatVisitor {
public:
    virtual void onChatReceivedUser(int32_t, int32_t, int32_t, const char*) = 0;
    virtual void onChatReceivedGuild(int32_t, int32_t, int32_t, const char*) = 0;
    virtual void onChatReceivedWords(int32_t, int32_t, const char*, double) = 0;
    virtual void onChatReceivedBattleVideo(int32_t, int32_t, const char*, const char*, int32_t, int32_t, int32_t,
                                           int32_t) = 0;
    virtual void onChatReceivedTroopRequest(int32_t, int32_t, int32_t, int32_t, bool) = 0;
    virtual void onChatInform(const char*) = 0;
    virtual void onChatReceiveGuildApply(int32_t) = 0;

    // "Chat.visitCampsChat" with the visitor; nothing without the function.
    static void visitCampsChat(ChatVisitor* visitor);
    // "Chat.visitGuildChat" with the visitor; nothing without the function.
    static void visitGuildChat(ChatVisitor* visitor);

protected:
    ChatVisitor() = default;
    ChatVisitor(const ChatVisitor&) = default;
    ChatVisitor& operator=(const ChatVisitor&) = default;
    ~ChatVisitor();
};
