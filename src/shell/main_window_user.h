// The logged-in user's own record of the user table, found by the login name.
#pragma once

#include "shell/main_window_buttons.h"

#include <QString>
#include <optional>

namespace shell {

struct UserEntry {
    UserRights rights;
    QString deps; // DEPS as stored, trailing blanks cut
};

// The record of the user table nms whose login KOD equals `login` (trailing blanks ignored); nothing when there
// is none or the login is empty. Throws dbf::Error when the table is missing or damaged.
std::optional<UserEntry> findUser(const QString& dbPath, const QString& login);

// The rights of the user `login`; no rights at all when the user has no record.
UserRights readUserRights(const QString& dbPath, const QString& login);

} // namespace shell
