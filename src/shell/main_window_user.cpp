// Reading the logged-in user's record: rights for the page layout, the department for plan input and requests.
#include "shell/main_window_user.h"

#include "platform/dbf/table.h"

namespace shell {

std::optional<UserRecord> findUser(const QString& dbPath, const QString& login)
{
    const QString key = login.trimmed();
    if (key.isEmpty())
        return std::nullopt;
    dbf::Table users = dbf::Table::open(dbPath, QStringLiteral("nms"));
    for (users.first(); !users.eof(); users.next()) {
        if (users.field("KOD").asString().trimmed() != key)
            continue;
        UserRecord user;
        user.type = int(users.field("TYPE").asInt());
        user.kod = key;
        user.fio = users.field("FIO").asString().trimmed();
        user.vks = users.field("VKS").asString().trimmed();
        user.deps = users.field("DEPS").asString().trimmed();
        for (int n = 1; n <= kRightCount; ++n)
            user.f[size_t(n - 1)] = users.field(QStringLiteral("F%1").arg(n)).asBool();
        return user;
    }
    return std::nullopt;
}

} // namespace shell
