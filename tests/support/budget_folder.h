// A database folder for the budget posting and the limit checks: a quarter table, register 0 of the contracts
// with its journal, and the limit tables, made with the shared layouts; rows are added field by name.
#pragma once

#include "platform/dbf/table.h"
#include "support/temp_home.h"
#include "tables/create.h"
#include "tables/layouts.h"

#include <QDir>
#include <QFile>
#include <QVariant>
#include <initializer_list>
#include <utility>

namespace testsupport {

using RowValues = std::initializer_list<std::pair<const char*, QVariant>>;

class BudgetFolder {
public:
    static inline const QString kQuarter = QStringLiteral("b20241");

    BudgetFolder()
    {
        QDir().mkpath(db);
        tables::createTable(db, kQuarter, tables::budgetRow);
        tables::createTable(db, QStringLiteral("dgvr"), tables::contractRecord);
        tables::createTable(db, QStringLiteral("edgvr"), tables::contractRecord);
        tables::createTable(db, QStringLiteral("aclog"), tables::contractJournal);
        tables::createTable(db, QStringLiteral("limit"), tables::limits);
        tables::createTable(db, QStringLiteral("limst"), tables::limitMasks);
        tables::createTable(db, QStringLiteral("limin"), tables::investmentLinks);
    }

    // Appends a row; returns its record number.
    qint64 add(const QString& table, RowValues values) const
    {
        dbf::Table t = dbf::Table::open(db, table);
        t.append();
        for (const auto& [field, value] : values)
            t.field(QString::fromLatin1(field)).set(value);
        t.post();
        return t.recNo();
    }

    QVariant value(const QString& table, qint64 rec, const char* field) const
    {
        dbf::Table t = dbf::Table::open(db, table);
        t.go(rec);
        return t.field(field).value();
    }
    double number(const QString& table, qint64 rec, const char* field) const
    {
        return value(table, rec, field).toDouble();
    }

    // The records of a table as stored, to see that nothing was written.
    QByteArray records(const QString& table) const
    {
        QFile f(QString::fromLatin1("%1/%2.dbf").arg(db, table));
        if (!f.open(QIODevice::ReadOnly))
            return {};
        const QByteArray all = f.readAll();
        const int header = quint8(all.at(8)) | quint8(all.at(9)) << 8;
        return all.mid(header);
    }

    TempHome home;
    const QString db = home.file(QStringLiteral("db"));
};

} // namespace testsupport
