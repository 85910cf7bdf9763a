// The logged-in user's own record of the user table, found by the login name.
#pragma once

#include "shell/user_rights.h"

#include <QString>
#include <optional>

namespace shell {

// The record of the user table nms whose login KOD equals `login` (trailing blanks ignored); nothing when there
// is none or the login is empty. Throws dbf::Error when the table is missing or damaged.
std::optional<UserRecord> findUser(const QString& dbPath, const QString& login);

} // namespace shell
