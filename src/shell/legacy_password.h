// The password form of existing user tables: per character its 1251 code plus its position, as three digits.
#pragma once

#include <QString>
#include <optional>

namespace shell {

// The password held in legacy form, or nullopt when the text is not that form (not all digits, a length not a
// multiple of three, a group that gives no byte). An empty text is the empty password.
std::optional<QString> legacyPasswordDecode(const QString& stored);

// The legacy form of a password; nullopt when a character has no 1251 byte or the form would not fit its field.
// Only needed to read and write tables of the older program (and to build them in tests); new passwords are stored
// one-way.
std::optional<QString> legacyPasswordEncode(const QString& password);

} // namespace shell
