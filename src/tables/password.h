// One-way form of the passwords this system sets (Argon2id, libsodium), shared by installation and login.
#pragma once

#include <QByteArray>
#include <QString>

namespace tables {

// The Argon2id string ("$argon2id$v=19$m=...") of the password's UTF-8 bytes, salted, at most
// passwordHashMaxLength characters. Throws std::runtime_error when libsodium cannot start or runs out of memory.
QByteArray hashPassword(const QString& password);

// True when `stored` (trailing blanks allowed, as a text field returns it) is an Argon2id string.
bool isPasswordHash(const QByteArray& stored);

// True when `password` matches the Argon2id string `stored`; false for any other stored form.
bool verifyPassword(const QString& password, const QByteArray& stored);

// Width of nms.P: holds every Argon2id string libsodium produces.
inline constexpr int passwordHashMaxLength = 128;

} // namespace tables
