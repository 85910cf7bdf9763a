// The full list of requests: each source read once as raw records, zdoc written in one pass, the text written
// from zdoc's bytes in the code page they are stored in.
#include "requests/full_list.h"

#include "platform/dbf/scan.h"
#include "platform/files/paths.h"
#include "platform/files/whole_file.h"
#include "platform/text/dates.h"
#include "platform/text/numbers.h"
#include "requests/report_values.h"
#include "tables/archive_names.h"
#include "tables/work_table.h"

#include <algorithm>

namespace requests {

namespace {

// A table to read and the state its records get in zdoc. rot2 is written for each record. rot1 is
// written only when it is not an empty string, so "" leaves a ROT1 copied from the source as it
// was, while the " " of docz blanks it.
struct Source {
    QString table;
    const char* rot1;
    const char* rot2;
};

// Selects how appendValue turns stored bytes into text. Executor acts as Text except for requests
// whose number marks them as a part.
enum class Kind { Text, Amount, Date, Cleaned, Executor };

struct Column {
    const char* header;
    const char* field;
    Kind kind = Kind::Text;
};

// Header and source of every column, in order.
const Column kColumns[] = {
    {"N заявки", "N"}, {"Состояние", "ROT2"}, {"Дата заявки", "D1", Kind::Date}, {"Получатель", "NMPOL"},
    {"Квартал", "KV"}, {"Статья бюджета", "NBAL"}, {"Наименование статьи", "NMBAL"}, {"Департамент", "FIOZ"},
    {"Валюта з", "VALZ"}, {"Сумма з", "SUMZ", Kind::Amount}, {"Вал опл", "VAL"}, {"Сумма опл", "SUM", Kind::Amount},
    {"Основание", "OSN", Kind::Cleaned}, {"Назначение", "GROUND", Kind::Cleaned}, {"N п.п.", "NP"},
    {"Дата п.п.", "D4", Kind::Date}, {"Дата опл", "D3", Kind::Date}, {"Срок опл", "SROKZ"},
    {"Исполнитель", "FIOKV", Kind::Executor}, {"Создатель", "R1"}, {"Курс з", "KURSZ"}, {"Курс опл", "KURSO"},
    {"№ Дог", "KDG"}, {"№ Эт", "EDG"}, {"Договор", "KKDG"}, {"Этап", "VDG"}, {"№ БЕ ", "VAYN"}, {"№ Деп", "DEP"},
    {"Уник.код", "ID"}, {"Опл.зачетом", "ZZ"}, {"Способ опл", "TPOPL"}, {"Тип бюджета 2", "TBUD"}, {"PR2", "PR2"},
    {"Перерасход", "BUD"}, {"Пл 1", "NMPL"}, {"Пл 2", "INNPL"}, {"Пл 3", "ACCPL"}, {"Пл 4", "BNKPL"},
    {"Пл 5", "BICBPL"}, {"Пл 6", "KABPL"}, {"Пол 2", "INNPOL"}, {"Пол 3", "ACCPOL"}, {"Пол 4", "BNKPOL"},
    {"Пол 5", "BICBPOL"}, {"Пол 6", "KABP"}, {"R2", "R2"}, {"R3", "R3"}, {"Налог 1", "P101"}, {"Налог 2", "KPPP"},
    {"Налог 3", "KPPL"}, {"Налог 4", "KBK"}, {"Налог 5", "OKATO"}, {"Налог 6", "P106"}, {"Налог 7", "P1071"},
    {"Налог 8", "P1072"}, {"Налог 9", "P1073"}, {"Налог 10", "P108"}, {"Налог 11", "P109"}, {"Налог 12", "P110"},
};

// The result is a view of the same bytes, not a copy, so it lasts only as long as they do. Zero
// bytes are dropped along with blanks.
std::string_view trimmedRight(std::string_view s)
{
    while (!s.empty() && (s.back() == ' ' || s.back() == '\0'))
        s.remove_suffix(1);
    return s;
}

std::string_view trimmedLeft(std::string_view s)
{
    while (!s.empty() && s.front() == ' ')
        s.remove_prefix(1);
    return s;
}

// The year comes first, as in a stored date field, so comparing the bytes orders them like dates.
// A valid date gives the eight characters that writeFullList compares.
QByteArray dateKey(const QDate& d)
{
    return d.toString(QStringLiteral("yyyyMMdd")).toLatin1();
}

// Copies every zdoc field that the source has under the same name: bytes as they are when the two store it
// alike, otherwise through its value.
struct FieldCopy {
    // Field positions in the source and in zdoc, which may differ for the same name.
    int from, to;
    bool stored;
};

// Names are matched once per source table, so copying a record needs no further lookups. zdoc
// fields the source lacks get no entry and are not touched by copyField.
std::vector<FieldCopy> copiesFor(const dbf::Layout& source, const dbf::Layout& target)
{
    std::vector<FieldCopy> out;
    for (int t = 0; t < target.fieldCount(); ++t) {
        const dbf::FieldInfo& tf = target.field(t);
        const int s = source.indexOf(tf.name);
        if (s < 0)
            continue;
        const dbf::FieldInfo& sf = source.field(s);
        // Type, width and decimals must all agree before raw bytes may be moved. A number of width
        // 10 going into one of width 12 is therefore read and written again as a value.
        out.push_back({s, t, sf.type == tf.type && sf.width == tf.width && sf.decimals == tf.decimals});
    }
    return out;
}

void copyField(const dbf::RecordView& r, const FieldCopy& c, dbf::RecordBuffer& out, char targetType)
{
    if (c.stored) {
        out.setStored(c.to, r.raw(c.from));
        return;
    }
    // A blank source field is not written at all, so a blank number does not turn into 0.
    if (r.isBlank(c.from))
        return;
    switch (targetType) {
    case 'N':
    case 'F':
        if (const std::optional<double> n = r.number(c.from))
            out.setNumber(c.to, *n);
        break;
    case 'D':
        out.setDate(c.to, r.date(c.from).value_or(QDate()));
        break;
    default:
        out.setText(c.to, r.string(c.from));
    }
}

// One value of a line, in code page 1251 as zdoc stores it.
void appendValue(QByteArray& line, const dbf::RecordView& r, int field, Kind kind, bool part)
{
    // zdoc lacks this column, so nothing is added. The caller still writes the tab, which keeps
    // the later columns in place.
    if (field < 0)
        return;
    const std::string_view raw = r.raw(field);
    switch (kind) {
    case Kind::Date:
        // The stored form is yyyymmdd: bytes 6-7 are the day, 4-5 the month and 0-3 the year. A
        // blank date gives empty text instead of two bare dots.
        if (!r.isBlank(field))
            line += QByteArray(raw.data() + 6, 2) + '.' + QByteArray(raw.data() + 4, 2) + '.' + QByteArray(raw.data(), 4);
        break;
    case Kind::Amount:
        if (const std::optional<double> n = r.number(field))
            line += text::formatNumber(*n, u"#.00").toLatin1();
        break;
    case Kind::Executor:
        // A part request shows one blank in place of the executor. Other requests fall through and
        // are written as plain text.
        if (part) {
            line += ' ';
            break;
        }
        [[fallthrough]];
    case Kind::Text: {
        const char type = r.layout().field(field).type;
        // Numeric fields go through their value so that the padding of the stored field does not
        // reach the text.
        if (type == 'N' || type == 'F') {
            if (const std::optional<double> n = r.number(field))
                line += text::formatGeneral(*n).toLatin1();
            break;
        }
        const std::string_view v = trimmedRight(raw);
        line.append(v.data(), qsizetype(v.size()));
        break;
    }
    // Line breaks are dropped with nothing in their place, "A\r\nB" giving "AB", because one left
    // inside a value would split the row.
    case Kind::Cleaned:
        for (char ch : trimmedRight(raw))
            if (ch != '\r' && ch != '\n')
                line += ch;
        break;
    }
}

} // namespace

QString fullListQuestion(const QDate& start, const QDate& end)
{
    return QStringLiteral("ФОРМИРУЕМ реестр по заявкам ? Выбор заявок за период ") + text::formatDate(start) +
           QStringLiteral(" - ") + text::formatDate(end) + QStringLiteral(" (по ДАТЕ ЗАЯВКИ)");
}

// The path is built here separately from the one writeFullList saves to, so a change of file name
// must be made in both.
QString fullListDoneMessage(qint64 lines, const QString& dbPath)
{
    return QStringLiteral("Отобрано ") + QString::number(lines) + QStringLiteral(" документов. Реестр в файле ") +
           files::join(dbPath, QStringLiteral("obchrees.txt"));
}

qint64 writeFullList(const QString& dbPath, const QString& workFolder, const QDate& start, const QDate& end)
{
    // Table order matters: requests with equal numbers appear in the text in the order their
    // tables are read, deleted ones first and archived ones last.
    std::vector<Source> sources{{QStringLiteral("docdel"), "У", "УДАЛЕНА"},
                                {QStringLiteral("docz"), " ", "В оформлении"},
                                {QStringLiteral("doc"), "", "В оплате"}};
    // Starting three months early only adds tables to read. The test on D1 below still decides
    // which requests are in the period.
    const QString archives = tables::archiveList(tables::ArchiveKind::Payments, text::addMonths(start, -3), end);
    for (const QString& table : tables::archiveListNames(archives))
        sources.push_back({table, "", "В архиве"});

    // The collection.
    std::unique_ptr<dbf::TableWriter> writer =
        tables::startWorkTable(workFolder, QStringLiteral("zdoc"), tables::reportDocuments);
    const dbf::Layout& zl = writer->layout();
    const int rot1 = zl.indexOf(u"ROT1"), rot2 = zl.indexOf(u"ROT2");
    const QByteArray from = dateKey(start), until = dateKey(end);
    for (const Source& s : sources) {
        if (!dbf::Table::exists(dbPath, s.table))
            continue;
        dbf::Scan scan(dbPath, s.table);
        const dbf::Layout& sl = scan.layout();
        const int z = sl.indexOf(u"Z"), d1 = sl.indexOf(u"D1");
        // A table without these fields stops the whole list. Skipping it would silently leave its
        // requests out of the count.
        if (z < 0 || d1 < 0)
            throw dbf::Error(QStringLiteral("Нет поля"), scan.path(), 0, QStringLiteral("Z, D1"));
        const std::vector<FieldCopy> copies = copiesFor(sl, zl);
        const QString state = QString::fromUtf8(s.rot2), markText = QString::fromUtf8(s.rot1);
        dbf::RecordBuffer records = writer->records();
        scan.forEach([&](const dbf::RecordView& r) {
            if (trimmedLeft(trimmedRight(r.raw(z))) != "1")
                return;
            const std::string_view date = r.raw(d1);
            // Both ends of the period are included. The eight bytes are compared directly, with no
            // conversion to a date for each record.
            if (r.isBlank(d1) || date < std::string_view(from.constData(), 8) ||
                date > std::string_view(until.constData(), 8))
                return;
            // The copied fields come first and the state is written over them. In the other order,
            // a source that has its own ROT2 would overwrite the state set here.
            records.beginRecord();
            for (const FieldCopy& c : copies)
                copyField(r, c, records, zl.field(c.to).type);
            if (!markText.isEmpty())
                records.setText(rot1, markText);
            records.setText(rot2, state);
            records.endRecord();
        });
        writer->append(records);
    }
    // The writer is committed and released before zdoc is opened again for reading, as the text is
    // made from the finished table.
    writer->commit();
    writer.reset();

    // The text, in request number order (trailing blanks ignored, ties in collection order).
    dbf::Scan zdoc(workFolder, QStringLiteral("zdoc"));
    const dbf::Layout& l = zdoc.layout();
    const int n = l.indexOf(u"N");
    // The views point at the record bytes held by zdoc, so zdoc has to stay open until the last
    // line is written. Records without a number remain in zdoc but are neither written nor
    // counted.
    std::vector<std::pair<std::string_view, qint64>> order;
    zdoc.forEach([&](const dbf::RecordView& r) {
        const std::string_view number = trimmedRight(r.raw(n));
        if (!trimmedLeft(number).empty())
            order.emplace_back(number, r.recNo());
    });
    // Bytes are compared as unsigned, since with a signed char the Cyrillic letters of code page
    // 1251 would sort before the digits. The order is that of text, so "10" comes before "9".
    // Stability is what keeps ties in the order of collection.
    std::stable_sort(order.begin(), order.end(), [](const auto& a, const auto& b) {
        return std::lexicographical_compare(a.first.begin(), a.first.end(), b.first.begin(), b.first.end(),
                                            [](char x, char y) { return uchar(x) < uchar(y); });
    });
    std::vector<int> fields;
    QByteArray header;
    for (const Column& c : kColumns) {
        // A name zdoc does not have gives -1, which appendValue takes as an empty column.
        fields.push_back(l.indexOf(QString::fromLatin1(c.field)));
        header += text::encode(QString::fromUtf8(c.header)) + '\t';
    }
    files::saveFile(files::join(dbPath, QStringLiteral("obchrees.txt")), [&](const auto& write) {
        QByteArray chunk = header + "\r\n";
        const char partMark = char(0xD7);      // "Ч" in code page 1251
        const char partMarkSmall = char(0xF7); // "ч"
        for (const auto& [number, recNo] : order) {
            const dbf::RecordView r = zdoc.record(recNo);
            // Either case of the letter anywhere in the number makes the request a part. Searching
            // for one byte is enough, as code page 1251 uses one byte per character.
            const bool part =
                number.find(partMark) != std::string_view::npos || number.find(partMarkSmall) != std::string_view::npos;
            for (size_t i = 0; i < std::size(kColumns); ++i) {
                appendValue(chunk, r, fields[i], kColumns[i].kind, part);
                chunk += '\t';
            }
            chunk += "\r\n";
            // Output is passed on whenever more than 1,048,576 bytes have gathered, which bounds
            // the memory a long list needs.
            if (chunk.size() > (1 << 20)) {
                write(std::string_view(chunk.constData(), size_t(chunk.size())));
                chunk.clear();
            }
        }
        // Writes what is left after the last full chunk. For a list with no requests this is the
        // header line alone.
        write(std::string_view(chunk.constData(), size_t(chunk.size())));
    });
    return qint64(order.size());
}

} // namespace requests
