// The monthly operation log lg<yymm>: one record per significant operation (operation, user, text, date, time).
#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>

namespace shell {

struct LogRecord {
    QString op;  // operation code given by the caller, at most 25 characters
    QString fm;  // user_fio, at most 15
    QString kom; // the text's first 50 characters
    QDate dt;
    QString tm;  // "hh:mm:ss"
    QString r2;  // characters 51 to 75 of the text; the rest is not stored
};

// The record written at `now` (pure).
LogRecord logRecord(const QString& op, const QString& userFio, const QString& text, const QDateTime& now);

// Appends the record to the log table of its date's month in dbPath, making the table first when the month has
// none; two copies making it at once end with one table holding both records. Throws dbf::Error.
void writeLog(const QString& dbPath, const LogRecord& record);

// Twnd_main.lgop: logs op and text by this user now.
void lgop(const QString& dbPath, const QString& userFio, const QString& op, const QString& text);

} // namespace shell
