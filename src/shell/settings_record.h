// The settings record DATA (first record of data.dbf): what start-up reads, and its counters, which are read,
// raised and written under the record's lock so that two running copies never hand out the same value.
#pragma once

#include "platform/dbf/table.h"

#include <QString>
#include <functional>
#include <optional>

namespace shell {

// What the main window reads from DATA at start.
struct SettingsAtStart {
    QString sim;     // inout_dir
    QString srn;     // mail_dir
    QString nrn;     // extra_values
    QString kpp;     // kpp_code
    QString lastSim; // virs_import_dir: SIM of the table's last record
};

// Throws dbf::Error when data.dbf cannot be read.
SettingsAtStart readSettingsAtStart(const QString& dbPath);

// DATA opened shared on its settings record. Throws dbf::Error.
dbf::Table openSettings(const QString& dbPath);

// A counter as typed in the settings window: a whole number (blanks around it allowed), else nothing.
std::optional<qint64> parseCounter(const QString& text);

// Refusal shown for a counter text that is not a whole number.
QString counterRefusal(const QString& text);

// Raises the counter field (NUM, NUMPP1, NUMPP2 or the text counter R2) of the settings record by step under the
// record's lock and returns the new value. Throws dbf::Error when the record is locked elsewhere past the wait, or
// when a text counter does not hold a number.
qint64 raiseCounter(dbf::Table& data, const QString& field, qint64 step = 1);
qint64 raiseCounter(const QString& dbPath, const QString& field, qint64 step = 1);
// A new document identifier: the text counter R2 raised, as text.
QString newDocumentId(const QString& dbPath);
// Hands out a value of the counter field under the record's lock: `give` gets the stored value and returns the
// value handed out (or throws to refuse, leaving the counter as stored); the counter then holds that value + 1.
// Copies taking or raising the same counter wait for each other, so no value is handed out twice. Throws as
// raiseCounter.
qint64 takeCounter(dbf::Table& data, const QString& field, const std::function<qint64(qint64)>& give);

} // namespace shell
