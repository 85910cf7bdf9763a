// The user table nms: finding a user, checking a password in either stored form, and storing passwords one-way,
// widening the password field of an older table first.
#pragma once

#include "platform/dbf/table.h"
#include "shell/user_rights.h"

#include <QString>

namespace shell {

// The login's failure texts.
inline constexpr char16_t kNoUserTable[] = u"Ошибка БД системы";
inline constexpr char16_t kWrongPassword[] = u"Неверный пароль";
QString userNotFoundText(const QString& kod);

// The user record at the table's current record.
UserRecord readUser(dbf::Table& users);

// Moves to the user whose login name is kod (trailing blanks ignored, letter case kept); false when none, and
// always for a blank kod.
bool findUser(dbf::Table& users, const QString& kod);

// True when password is the one stored in P, in the one-way form or in the legacy form.
bool passwordMatches(const QString& stored, const QString& password);

// What "Новый" stores in P: no typed password matches it, so a new user has no login until a password is saved.
inline constexpr char16_t kNoPasswordYet[] = u"*";

struct LoginCheck {
    enum Status { Ok, NoUserTable, UnknownUser, WrongPassword } status = NoUserTable;
    UserRecord user;
    QString message;                 // the failure text to show; empty on success
    bool mustSetPassword = false;    // Ok with the empty password: a new one is set before the work begins
};

// The login's check of the user table in dbPath. A legacy stored password that matched is stored again in the
// one-way form, when the table can be taken for that (otherwise at a later login). Throws dbf::Error when the table
// cannot be read.
LoginCheck checkLogin(const QString& dbPath, const QString& kod, const QString& password);

// Makes P of the user table wide enough for the one-way form, copying every user into the wider table. Needs the
// table to itself: false when another cursor (of any copy) has it open. True when already wide enough.
bool widenPasswordField(const QString& dbPath);

// True when P of the open table can hold the one-way form.
bool passwordFieldWideEnough(const dbf::Table& users);

// Stores password one-way in P of the current record of users (opened by the caller, wide enough) and posts.
void storePassword(dbf::Table& users, const QString& password);

// Stores password one-way for the user kod, widening P first when needed. False when the table is too narrow
// and another copy has it open, so it cannot be widened now. Throws dbf::Error when the user is gone or the
// table refuses.
bool setUserPassword(const QString& dbPath, const QString& kod, const QString& password);

// The start-up's conversion of every password still held in the legacy (reversible) form to the one-way form,
// with the user table held exclusively (P widened first). A blank P stays blank (the empty password is no
// secret). Returns how many were converted; 0 without a change when the table is missing or another copy has
// it open (the next start, or each user's next login, converts them then). Throws dbf::Error on a damaged table.
int convertLegacyPasswords(const QString& dbPath);

} // namespace shell
