// Making a working folder as start-up expects it: the folder tree, every table empty, the settings record
// and one administrator.
#pragma once

#include <QDate>
#include <QString>
#include <QStringList>
#include <array>
#include <functional>

namespace dbf {
class Table;
}

namespace newdb {

enum class Existing { Refuse, AddMissing };

struct Made {
    QStringList tables;   // tables made now, "folder/name" relative to the database folder
    QStringList files;    // other files made now (lists, templates), relative to the database folder
    bool settingsRecord = false;
    bool administrator = false;
};

// Login of the administrator a new installation gets; it has every right.
inline const char* const adminLogin = "ADMIN";

// The forty user rights F1..F40 (index 0 is F1).
using Rights = std::array<bool, 40>;
Rights allRights();

// Appends a user to the open user table with the given one-way password string and rights; bills access
// level 1. Throws dbf::Error.
void appendUser(dbf::Table& users, const QString& login, const QString& displayName, const QByteArray& passwordHash,
                const Rights& rights);

// Makes the working folder `folder` with its database folder `db`. A folder that exists and is not empty is
// refused unless `existing` is AddMissing, which makes only the missing folders and tables. The administrator
// is made with the user table; `askPassword` is called then, and only then, before anything is written.
// Throws std::runtime_error with the reason (Russian) when the folder is refused or a password is empty;
// dbf::Error when a table cannot be written.
Made makeInstallation(const QString& folder, const QDate& today, Existing existing,
                      const std::function<QString()>& askPassword);

} // namespace newdb
