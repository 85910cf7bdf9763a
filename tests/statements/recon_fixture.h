// A database folder for reconciliation and offsets: documents, the pool, the settings record with its identifier
// counter, the archive templates and the quarter tables of March and August, booked through the real posting.
#pragma once

#include "budget/posting.h"
#include "statement_fixture.h"
#include "statements/reconciliation.h"

#include <QVariant>

namespace statementtest {

// The marks stamped on documents start with the last five digits of this number, so "00001" in an
// expected mark comes from here.
inline const QString kOwnAccount = QStringLiteral("40702810900000000001");

// GoogleTest builds a fixture object for each test, so every test starts from newly created
// tables. The Folder base has already made the database folder, the pool and the document table
// when this constructor runs.
class ReconFolder : public Folder {
public:
    ReconFolder()
    {
        tables::createTable(db, QStringLiteral("data"), tables::settingsRecord);
        append(QStringLiteral("data"), {{{"R2", "100"}}});
        tables::createTable(db, QStringLiteral("etdoc"), tables::paydocRecord);
        tables::createTable(db, QStringLiteral("docp"), tables::receiptRecord);
        tables::createTable(db, QStringLiteral("etdocp"), tables::receiptRecord);
        // A quarter table is named by "b", the year and the quarter's digit, so a line of March
        // 2008 is booked in b20081. Each table gets the same two articles, which leaves any other
        // article number free for testing a refusal.
        for (const char* table : {"b20081", "b20093", "bp20093"}) {
            tables::createTable(db, QString::fromLatin1(table), tables::budgetRow);
            for (const char* article : {"10101", "10102"})
                append(QString::fromLatin1(table), {{{"t", 0}, {"TPB", article}, {"NMB", "Статья"}, {"DEP", "1"}}});
        }
        ws.state.user_fio = QStringLiteral("Иванова А.П.");
    }

    // Appends a row and returns its record number.
    qint64 add(const QString& table, Values values) const
    {
        // The record is posted before its number is read, and the table is closed on return, so
        // the code under test opens the stored row afresh.
        dbf::Table t = dbf::Table::open(db, table);
        t.append();
        for (const auto& [field, value] : values)
            t.field(field).set(value);
        t.post();
        return t.recNo();
    }

    // A paid order 'S' in roubles on article 10101 of business unit 1.
    qint64 order(const char* np, double sum, Values more = {}) const
    {
        // SUM and SUMZ are equal and both currencies are roubles at rate 1, so the booked amount
        // equals the argument unless a caller overrides one of these fields.
        const qint64 rec = add(QStringLiteral("doc"), {{"KVIT", "S"}, {"NP", np}, {"SUM", sum}, {"SUMZ", sum},
                                                       {"VALZ", "RUR"}, {"VAL", "RUR"}, {"KURSZ", "1"}, {"KURSO", "1"},
                                                       {"NBAL", "10101"}, {"VAYN", "1"}, {"TBUD", 1}, {"N", "7/08"},
                                                       {"NMPOL", "ООО Получатель"}, {"ACCPL", kOwnAccount},
                                                       {"FIOZ", "Отдел"}});
        // An initializer list cannot be extended, so the overrides go in by a second edit of the
        // same record. Coming last, they win over the defaults: {"NBAL", "99999"} replaces article
        // 10101.
        dbf::Table t = dbf::Table::open(db, QStringLiteral("doc"));
        t.go(rec);
        t.edit();
        for (const auto& [field, value] : more)
            t.field(field).set(value);
        t.post();
        return rec;
    }

    // An expense line of the pool.
    qint64 expense(const char* num, const char* deb, const char* data = "08-03-15") const
    {
        // The pool keeps amounts and dates as text: the sum has a decimal comma ("500,00") and the
        // date runs year, month, day, so "08-03-15" is 15 March 2008.
        return add(tables::operationsPoolName, {{"DK", "-"}, {"NUM", num}, {"DEB", deb}, {"KRE", "0"}, {"DATA", data},
                                                {"ACCOR", kOwnAccount}, {"OSN", "Оплата по счету 5"},
                                                {"NAZN", "ПАО БАНК"}, {"INNPOL", "7701000001"},
                                                {"POL", "ООО Получатель"}, {"PAC", "40702810000000000777"},
                                                {"PBN", "БАНК ПОЛУЧАТЕЛЯ"}, {"PKS", "30101810000000000001"},
                                                {"PBIC", "044525001"}});
    }

    QVariant value(const QString& table, qint64 rec, const char* field) const
    {
        dbf::Table t = dbf::Table::open(db, table);
        t.go(rec);
        return t.field(field).value();
    }
    QString text(const QString& table, qint64 rec, const char* field) const
    {
        // Trimming lets a test compare with the bare text and use isEmpty() for a field that holds
        // only blanks.
        return value(table, rec, field).toString().trimmed();
    }
    bool deleted(const QString& table, qint64 rec) const
    {
        // Deletion only marks a record and does not renumber the others, so the number returned by
        // add() still finds the line after it was reconciled.
        dbf::Table t = dbf::Table::open(db, table);
        t.go(rec);
        return t.isDeleted();
    }
    // A column of the quarter table's article row (business unit 1).
    double booked(const char* table, const char* article, const char* field) const
    {
        dbf::Table t = dbf::Table::open(db, QString::fromLatin1(table));
        for (t.first(); !t.eof(); t.next())
            if (t.field("TPB").asString() == QString::fromLatin1(article))
                return t.field(field).asDouble();
        // A missing row gives -1 and not 0, so a test that expects 0.00 cannot pass because the
        // article was not found.
        return -1;
    }

    statements::Reconciler reconciler()
    {
        // The posting callback runs the real budget code on the same state and dialogs, so its
        // refusals show up in dialogs.lastShown(). It captures this, so the reconciler must not
        // outlive the fixture.
        return {ws.state, dialogs, [this](const budget::Posting& p) { return budget::addbddg(ws.state, dialogs, p); }};
    }
};

} // namespace statementtest
