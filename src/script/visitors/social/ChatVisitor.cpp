/*
 * Hands a visitor to the camp or guild chat script function, and withdraws it from the scripts on
 * destruction.
 */
#include "src/script/visitors/social/ChatVisitor.h"

#include "Kestrel/src/script/LuaSupport.h"
#include "src/script/ScriptCall.h"

namespace {

// Shared so that both calls present the same type.
constexpr const char* kChatVisitorType = "ChatVisitor";

}  // namespace

ChatVisitor::~ChatVisitor() { kestrel::forgetScriptOwnership(this); }

void ChatVisitor::visitCampsChat(ChatVisitor* visitor) { callScriptWithObject("Chat.visitCampsChat", kChatVisitorType, visitor); }

void ChatVisitor::visitGuildChat(ChatVisitor* visitor) { callScriptWithObject("Chat.visitGuildChat", kChatVisitorType, visitor); }
