// Reading the logged-in user's record: rights for the page layout, departments for plan input and requests.
#include "shell/main_window_user.h"

#include "platform/dbf/table.h"

namespace shell {

std::optional<UserEntry> findUser(const QString& dbPath, const QString& login)
{
    const QString key = login.trimmed();
    if (key.isEmpty())
        return std::nullopt;
    dbf::Table users = dbf::Table::open(dbPath, QStringLiteral("nms"));
    for (users.first(); !users.eof(); users.next()) {
        if (users.field("KOD").asString().trimmed() != key)
            continue;
        UserEntry entry;
        for (int n = 1; n <= int(entry.rights.f.size()); ++n)
            entry.rights.f[size_t(n - 1)] = users.field(QStringLiteral("F%1").arg(n)).asBool();
        entry.rights.vks = users.field("VKS").asString().trimmed();
        entry.deps = users.field("DEPS").asString().trimmed();
        entry.rights.deps = entry.deps;
        return entry;
    }
    return std::nullopt;
}

UserRights readUserRights(const QString& dbPath, const QString& login)
{
    const auto entry = findUser(dbPath, login);
    return entry ? entry->rights : UserRights{};
}

} // namespace shell
