// Reading the settings record and changing its counters.
#include "shell/settings_record.h"

namespace shell {

namespace {

const QString kSettingsTable = QStringLiteral("data");

// Serves counters kept in character columns as well as numeric ones: a blank character field
// counts as 0, and " 41 " gives 41.
qint64 counterValue(dbf::Field f)
{
    if (f.type() != 'C')
        return f.asInt();
    const QString text = f.asString().trimmed();
    if (text.isEmpty())
        return 0;
    const auto v = parseCounter(text);
    // Unreadable text throws instead of counting as 0, which would start the numbering again.
    if (!v)
        throw dbf::Error(QStringLiteral("счетчик %1 не является целым числом: \"%2\"").arg(f.name(), text));
    return *v;
}

void setCounter(dbf::Field f, qint64 value)
{
    if (f.type() == 'C')
        f.set(QString::number(value));
    else
        f.set(value);
}

} // namespace

SettingsAtStart readSettingsAtStart(const QString& dbPath)
{
    dbf::Table data = openSettings(dbPath);
    SettingsAtStart s;
    s.sim = data.field("SIM").asString();
    s.srn = data.field("SRN").asString();
    s.nrn = data.field("NRN").asString();
    s.kpp = data.field("KPP").asString();
    // Moves off the first record, so the four fields above must be read before this; recNo() of 0
    // means there is no record to read.
    data.last();
    s.lastSim = data.recNo() == 0 ? QString() : data.field("SIM").asString();
    return s;
}

dbf::Table openSettings(const QString& dbPath)
{
    dbf::Table data = dbf::Table::open(dbPath, kSettingsTable);
    data.first();
    return data;
}

std::optional<qint64> parseCounter(const QString& text)
{
    bool ok = false;
    const qint64 v = text.trimmed().toLongLong(&ok);
    return ok ? std::optional(v) : std::nullopt;
}

QString counterRefusal(const QString& text)
{
    return QStringLiteral("'%1' не является целым числом. Значение не изменено").arg(text);
}

// Stores and returns the same raised value: a stored 41 with step 1 leaves 42 in the table and
// returns 42.
qint64 raiseCounter(dbf::Table& data, const QString& field, qint64 step)
{
    data.first();
    data.edit(); // locks the record and re-reads it, so the value raised is the one stored now
    try {
        const qint64 value = counterValue(data.field(field)) + step;
        setCounter(data.field(field), value);
        data.post();
        return value;
    } catch (...) {
        // Ends the edit begun above when the value cannot be read, set or posted, then passes the
        // error on to the caller.
        data.cancel();
        throw;
    }
}

qint64 raiseCounter(const QString& dbPath, const QString& field, qint64 step)
{
    dbf::Table data = openSettings(dbPath);
    return raiseCounter(data, field, step);
}

QString newDocumentId(const QString& dbPath)
{
    return QString::number(raiseCounter(dbPath, QStringLiteral("R2")));
}

// Here the field holds the next number to give: `give` receives the stored value and chooses the
// number, and its successor is stored. With 41 stored, a `give` that returns 41 leaves 42, and one
// that returns 50 leaves 51. It runs while the record is in edit, so an exception from it cancels
// the edit and the counter stays unchanged.
qint64 takeCounter(dbf::Table& data, const QString& field, const std::function<qint64(qint64)>& give)
{
    data.first();
    data.edit();
    try {
        const qint64 given = give(counterValue(data.field(field)));
        setCounter(data.field(field), given + 1);
        data.post();
        return given;
    } catch (...) {
        data.cancel();
        throw;
    }
}

} // namespace shell
