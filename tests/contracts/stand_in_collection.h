// A stand-in for the budget's period collection: docot as the collection would leave it, with the rows given,
// whatever the period asked; what was asked is kept for the test.
#pragma once

#include "contracts/period_collection_link.h"
#include "platform/dbf/table.h"
#include "platform/files/local_folder.h"
#include "tables/create.h"
#include "tables/layouts.h"

#include <QDate>
#include <QDir>
#include <QVariant>

// Answers both kinds of request in the same way: it notes the arguments as one line of text, then
// writes the prepared rows to the docot table in the local folder, where the caller reads them.
// The rows must be filled before the request, since nothing is written until then.
class StandInCollection : public contracts::PeriodCollection {
public:
    // One inner list is one record, given as pairs of field name and value; fields not named are
    // not set.
    QList<QList<std::pair<const char*, QVariant>>> rows;
    QString asked;

    void getdocd(int kind, qint64 contract, const QDate& first, const QDate& last, qint64 stage,
                 bool inWork) override
    {
        asked = QStringLiteral("%1 %2 %3 %4 %5 %6")
                    .arg(kind)
                    .arg(contract)
                    .arg(first.toString(u"dd.MM.yyyy"), last.toString(u"dd.MM.yyyy"))
                    .arg(stage)
                    .arg(inWork);
        write();
    }
    void getdoc(int kind, const QDate& first, const QDate& last, bool budgetOnly) override
    {
        // The flag prints as 1 or 0, so a request for March expenses reads "getdoc 4 01.03.2024
        // 31.03.2024 1".
        asked = QStringLiteral("getdoc %1 %2 %3 %4")
                    .arg(kind)
                    .arg(first.toString(u"dd.MM.yyyy"), last.toString(u"dd.MM.yyyy"))
                    .arg(budgetOnly);
        write();
    }
    QString folder() const override { return files::localDbFolder(); }

private:
    void write()
    {
        // The folder may not exist yet in a fresh temporary home.
        QDir().mkpath(folder());
        tables::createTable(folder(), QStringLiteral("docot"), tables::periodCollection);
        dbf::Table t = dbf::Table::open(folder(), QStringLiteral("docot"));
        for (const auto& row : rows) {
            t.append();
            for (const auto& [field, value] : row)
                t.field(QString::fromLatin1(field)).set(value);
            t.post();
        }
    }
};
