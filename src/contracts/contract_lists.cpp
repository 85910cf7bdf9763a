// Payment currencies of contracts and the register file.
#include "contracts/contract_lists.h"

#include "platform/dbf/scan.h"
#include "platform/dbf/table.h"
#include "platform/files/whole_file.h"
#include "platform/message_error.h"
#include "platform/text/codepage.h"
#include "tables/archive_names.h"

#include <QDir>
#include <map>
#include <set>

namespace contracts {

// Collects the currencies in which contracts were paid and writes a register's heads out as a
// tab-separated text. The two parts meet in the contract code: the hash built from the payment
// documents has the shape of RegisterFile::paidIn, where the writer looks up each head's code.
// Both read the tables through dbf::Scan and find fields by name. The dates only select which
// archives are read; documents inside a table are not filtered by date.
QHash<qint64, QStringList> paymentCurrencies(const QString& db, const QDate& start, const QDate& end)
{
    // The set drops repeats and sorts: "USD", "RUR", "USD " for one code end as RUR, USD.
    std::map<qint64, std::set<QString>> found;
    QStringList sources = {QStringLiteral("docz"), QStringLiteral("doc")};
    sources += tables::archiveListNames(tables::archiveList(tables::ArchiveKind::Payments, start.addDays(-1), end));
    for (const QString& name : sources) {
        if (!dbf::Table::exists(db, name))
            continue;
        dbf::Scan scan(db, name);
        // Looked up anew for each table, since field positions belong to the table being scanned.
        const int kdg = scan.fieldIndex(u"KDG"), val = scan.fieldIndex(u"VAL");
        scan.forEach([&](const dbf::RecordView& r) {
            const double code = r.number(kdg).value_or(0);
            if (r.isBlank(kdg) || code <= 0)
                return;
            const QString v = r.string(val).trimmed();
            // An entry appears only with its first non-blank currency, so a contract whose
            // documents all have an empty VAL is absent from the result, not present with an empty
            // list.
            if (!v.isEmpty())
                found[qint64(code)].insert(v);
        });
    }
    QHash<qint64, QStringList> result;
    for (const auto& [code, values] : found)
        result.insert(code, QStringList(values.begin(), values.end()));
    return result;
}

QString writeRegisterFile(const QString& db, const QString& headTable, const QList<qint64>& recs,
                          const RegisterFile& about)
{
    // The headings pair with `cells` below purely by position, 23 of each. A column added, removed
    // or moved in one list must be changed in the other too, or the values slide under wrong
    // headings.
    static const char* const headings[] = {"Наименование реестра ",
                                           "Состояние",
                                           "Форма договора",
                                           "Номер договора",
                                           "Дата договора",
                                           "Контагент",
                                           "Инн",
                                           "Дата начала",
                                           "Дата окончания",
                                           "Куратор",
                                           "Вал.договора",
                                           "Вал.оплаты",
                                           "Сумма План",
                                           "Сумма подготовлено",
                                           "Сумма Оплачено",
                                           "Примечание",
                                           "Причина закрытия",
                                           "ДОП",
                                           "Исполнитель",
                                           "Вид работ",
                                           "Руб.огр.суммы",
                                           "Код",
                                           "Рег.номер"};
    QString out;
    for (const char* h : headings)
        out += QString::fromUtf8(h) + u'\t';
    out += QStringLiteral("\r\n");
    dbf::Scan scan(db, headTable);
    const auto at = [&](const char* f) { return scan.fieldIndex(QString::fromLatin1(f)); };
    // Lines come out in the order of `recs`, and a record listed twice is written twice. With no
    // records the file holds just the headings.
    for (qint64 rec : recs) {
        const dbf::RecordView r = scan.record(rec);
        const auto field = [&](const char* f) { return r.string(at(f)).trimmed(); };
        const qint64 code = qint64(r.number(at("COD")).value_or(0));
        // A code without payments yields an empty list here, which is written as "-".
        const QStringList paid = about.paidIn.value(code);
        // VAL is used as an index into about.currencies. Text that is not a number turns into 0,
        // and an index outside the list falls back to entry 0: with five currencies "2" takes the
        // third, "99" and "" the first. An empty currency list gives an empty cell. R4, the reason
        // edited in Tw_mstg, lands under "Причина закрытия".
        const QStringList cells = {about.registerName,
                                   about.archive ? QStringLiteral("Архив") : QStringLiteral("Текущ"),
                                   r.logical(at("OZ")).value_or(false) ? QStringLiteral("Упрощенный")
                                                                       : QStringLiteral("Полный"),
                                   field("NDOG"),
                                   field("DED"),
                                   field("NMPOL"),
                                   field("R1"),
                                   field("DST"),
                                   field("R2"),
                                   field("FIOZ"),
                                   about.currencies.value(field("VAL").toInt(), about.currencies.value(0)),
                                   paid.isEmpty() ? QStringLiteral("-") : paid.join(QStringLiteral(", ")),
                                   field("SPLAN"),
                                   field("SPOD"),
                                   field("SOPL"),
                                   field("R3"),
                                   field("R4"),
                                   field("DOP1"),
                                   field("KLT"),
                                   field("TIPD"),
                                   field("SRUR"),
                                   field("COD"),
                                   field("RNUM")};
        for (const QString& c : cells)
            out += c + u'\t';
        out += QStringLiteral("\r\n");
    }
    const QString path = QDir(db).filePath(QStringLiteral("rst_dog.txt"));
    // The text is saved in one go after all records are read, so a dbf::Error on the way leaves an
    // earlier file as it was.
    files::saveFile(path, text::encode(out));
    return path;
}

} // namespace contracts
