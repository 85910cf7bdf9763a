// Login checks and password storage on the user table.
#include "shell/user_table.h"

#include "platform/files/paths.h"
#include "shell/legacy_password.h"
#include "tables/password.h"

#include <QCoreApplication>

#include <cstdio>

namespace shell {

namespace {

const QString kUserTable = QStringLiteral("nms");

QString rightName(int n)
{
    return QStringLiteral("F%1").arg(n);
}

QString trimmedRight(const QString& s)
{
    qsizetype n = s.size();
    while (n > 0 && s[n - 1] == u' ')
        --n;
    return s.left(n);
}

// Stores the typed password again in the one-way form; a table another copy is using now waits for a later login.
void upgradeLegacy(const QString& dbPath, const QString& kod, const QString& password)
{
    try {
        if (!widenPasswordField(dbPath))
            return;
        dbf::Table users = dbf::Table::open(dbPath, kUserTable);
        if (findUser(users, kod))
            storePassword(users, password);
    } catch (const std::exception&) {
        // the login stands; the legacy form keeps working until the next one
    }
}

} // namespace

QString userNotFoundText(const QString& kod)
{
    return QStringLiteral("Пользователь ") + kod + QStringLiteral(" не найден");
}

UserRecord readUser(dbf::Table& users)
{
    UserRecord u;
    u.type = int(users.field("TYPE").asInt());
    u.kod = users.field("KOD").asString();
    u.fio = users.field("FIO").asString();
    u.vks = users.field("VKS").asString();
    u.deps = users.field("DEPS").asString();
    for (int n = 1; n <= kRightCount; ++n)
        u.f[size_t(n - 1)] = users.field(rightName(n)).asBool();
    return u;
}

bool findUser(dbf::Table& users, const QString& kod)
{
    const QString wanted = trimmedRight(kod);
    // A record whose login name was never filled in ("Новый" left as it was) is nobody's account.
    if (wanted.isEmpty())
        return false;
    for (users.first(); !users.eof(); users.next())
        if (users.field("KOD").asString() == wanted)
            return true;
    return false;
}

bool passwordMatches(const QString& stored, const QString& password)
{
    const QString form = trimmedRight(stored);
    if (tables::isPasswordHash(form.toLatin1()))
        return tables::verifyPassword(password, form.toLatin1());
    const auto legacy = legacyPasswordDecode(form);
    return legacy && *legacy == password;
}

LoginCheck checkLogin(const QString& dbPath, const QString& kod, const QString& password)
{
    LoginCheck r;
    if (!dbf::Table::exists(dbPath, kUserTable)) {
        r.message = QString::fromUtf16(kNoUserTable);
        return r;
    }
    bool legacy = false;
    {
        dbf::Table users = dbf::Table::open(dbPath, kUserTable);
        if (!findUser(users, kod)) {
            r.status = LoginCheck::UnknownUser;
            r.message = userNotFoundText(kod);
            return r;
        }
        r.user = readUser(users);
        const QString stored = users.field("P").asString();
        if (!passwordMatches(stored, password)) {
            r.status = LoginCheck::WrongPassword;
            r.message = QString::fromUtf16(kWrongPassword);
            return r;
        }
        // The empty password is no secret: a blank P stays blank (the user sets a password next).
        legacy = !password.isEmpty() && !tables::isPasswordHash(stored.toLatin1());
    }
    if (legacy)
        upgradeLegacy(dbPath, kod, password);
    r.status = LoginCheck::Ok;
    r.mustSetPassword = password.isEmpty();
    return r;
}

bool passwordFieldWideEnough(const dbf::Table& users)
{
    const int p = users.fieldIndex(u"P");
    return p >= 0 && users.fields().at(p).width >= tables::passwordHashMaxLength;
}

bool widenPasswordField(const QString& dbPath)
{
    std::optional<dbf::Table> old;
    try {
        old.emplace(dbf::Table::open(dbPath, kUserTable, dbf::OpenMode::Exclusive));
    } catch (const dbf::Error&) {
        return false;
    }
    if (passwordFieldWideEnough(*old))
        return true;
    dbf::FieldList fields = old->fields();
    for (dbf::FieldDef& f : fields)
        if (f.name.compare(QLatin1String("P"), Qt::CaseInsensitive) == 0)
            f = dbf::types::text(f.name, tables::passwordHashMaxLength);
    const QString wideName = QStringLiteral("nms_%1").arg(QCoreApplication::applicationPid());
    dbf::Table::create(dbPath, wideName, fields);
    {
        dbf::Table wide = dbf::Table::open(dbPath, wideName, dbf::OpenMode::Exclusive);
        for (old->first(); !old->eof(); old->next()) {
            wide.append();
            wide.copyRecordByName(*old);
            wide.post();
        }
    }
    // The wide table replaces the old one in one step while the old one is still held, so no copy ever finds
    // the user table missing or half copied.
    const QString widePath = dbf::Table::resolve(dbPath, wideName);
    if (std::rename(files::nativePath(widePath).constData(), files::nativePath(old->path()).constData()) != 0) {
        files::removeFile(widePath);
        throw dbf::Error(QStringLiteral("не удалось заменить таблицу пользователей"), old->path());
    }
    return true;
}

void storePassword(dbf::Table& users, const QString& password)
{
    const QByteArray hash = tables::hashPassword(password);
    users.edit();
    users.field("P").set(QString::fromLatin1(hash));
    users.post();
}

bool setUserPassword(const QString& dbPath, const QString& kod, const QString& password)
{
    widenPasswordField(dbPath);
    dbf::Table users = dbf::Table::open(dbPath, kUserTable);
    if (!passwordFieldWideEnough(users))
        return false;
    if (!findUser(users, kod))
        throw dbf::Error(userNotFoundText(kod), users.path());
    storePassword(users, password);
    return true;
}

int convertLegacyPasswords(const QString& dbPath)
{
    if (!dbf::Table::exists(dbPath, kUserTable) || !widenPasswordField(dbPath))
        return 0;
    std::optional<dbf::Table> users;
    try {
        users.emplace(dbf::Table::open(dbPath, kUserTable, dbf::OpenMode::Exclusive));
    } catch (const dbf::Error&) {
        return 0;   // opened by another copy since the widening: the next start converts
    }
    int converted = 0;
    for (users->first(); !users->eof(); users->next()) {
        const QString stored = trimmedRight(users->field("P").asString());
        if (stored.isEmpty() || tables::isPasswordHash(stored.toLatin1()))
            continue;
        if (const std::optional<QString> password = legacyPasswordDecode(stored)) {
            storePassword(*users, *password);
            ++converted;
        }
    }
    return converted;
}

} // namespace shell
