#pragma once

#include <cstdint>

// How the scripts hand the mail box to the mail screen: the battle, defence and
// normal mails, their details and the count of new ones.
//
// A native object hands itself to the scripts typed as this interface and the
// scripts call its methods, at once or later; one that goes away is forgotten by
// the scripts (see TroopVisitor).
class MailVisitor {
public:
    virtual void onReceiveMailBaseInfo(int32_t, int32_t, int32_t, double, int32_t, bool, const char*, const char*) = 0;
    virtual void onReceiveEnermyInfo(int32_t, int32_t, const char*, const char*) = 0;
    virtual void onReceiveResult(int32_t, int32_t, int32_t, int32_t, uint32_t, uint32_t) = 0;
    virtual void onReceiveOperateState(int32_t, bool, bool, int32_t, int32_t, int32_t) = 0;
    virtual void onReceiveNewMailNum(int32_t, int32_t, int32_t) = 0;
    virtual void onReceiveWarMailBase(int32_t, int32_t, int32_t, const char*, int32_t, double) = 0;
    virtual void onReceiveWarMailSoldier(uint32_t, int32_t, int32_t) = 0;
    virtual void onReceiveWarMailGuild(int32_t, const char*, int32_t, int32_t) = 0;
    virtual void onReceiveWarMailResult(int32_t, uint32_t, uint32_t, int32_t, int32_t, int32_t, bool, bool, int32_t,
                                        int32_t) = 0;
    virtual void onReceiveNormalMail(int32_t, int32_t, int32_t, const char*, int32_t, const char*, int32_t, const char*,
                                     int32_t, double) = 0;
    virtual void onReceiveNormalMailRes(uint32_t, uint32_t, int32_t) = 0;
    virtual void onReceiveNormalMailArmy(uint32_t, uint32_t, int32_t) = 0;
    virtual void onReceiveIsNext(bool) = 0;

    // "MailMgr.visitBattleMail" with the visitor; nothing without the function.
    static void visitBattleMail(MailVisitor* visitor);
    // "MailMgr.visitDefenseMail" with the visitor; nothing without the function.
    static void visitDefenseMail(MailVisitor* visitor);
    // "MailMgr.visitNormalMail" with the visitor; nothing without the function.
    static void visitNormalMail(MailVisitor* visitor);
    // "MailMgr.visitNewMailNum" with the visitor; nothing without the function.
    static void visitNewMailNum(MailVisitor* visitor);
    // "MailMgr.visitBattleMailDetail" and "MailMgr.visitDefenseMailDetail": the visitor and
    // the mail's index.
    static void visitBattleMailDetail(MailVisitor* visitor, int32_t index);
    static void visitDefenseMailDetail(MailVisitor* visitor, int32_t index);
    // "MailMgr.getUserGd" with the two numbers: its answer, 0 without the function.
    static int32_t getUserGd(int32_t a, int32_t b);

protected:
    MailVisitor() = default;
    MailVisitor(const MailVisitor&) = default;
    MailVisitor& operator=(const MailVisitor&) = default;
    ~MailVisitor();
};
