// vekvip.xlsx: the cash statement of the paper register (the statement writes the period in B3, the issuer in B4,
// the opening balance in C6 and its rows from row 10 under the headings of rows 8 and 9), and vekorg.txt: the cash
// desk's installation texts.
#include "paper_files.h"

#include "platform/sheet/workbook.h"
#include "platform/text/codepage.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <stdexcept>

namespace newdb {

namespace {

// Replaces the whole file with the text in the encoding of text::encode. The write is tried only
// once the open has succeeded, and a failure of either throws with the path.
void writeTexts(const QString& path, const QString& text)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(text::encode(text)) < 0)
        throw std::runtime_error(QStringLiteral("Не удалось записать %1").arg(path).toStdString());
}

// An existing vekvip.xlsx is kept as it is, and the empty list tells the caller that nothing was
// written.
QStringList writeStatementTemplate(const QString& db)
{
    const QString name = QStringLiteral("vekvip.xlsx");
    const QString path = QDir(db).filePath(name);
    if (QFileInfo::exists(path))
        return {};
    sheet::Workbook book;
    sheet::Sheet& s = book.sheet(1);
    s.set(1, 2, QStringLiteral("Выписка по кассе ценных бумаг"));
    s.format(sheet::Range{1, 2, 1, 2}, [](sheet::Style& st) {
        st.bold = true;
        st.fontSize = 12;
    });
    s.set(6, 2, QStringLiteral("Вх.остаток"));
    // The headings take two rows, paired by index from column B: index 1 puts "Приход" in C8 and
    // "руб." in C9. An empty second part leaves its cell in row 9 unset.
    const char* first[] = {"Дата", "Приход", "Расход", "Эмитент, серия, номер", "Основание"};
    const char* second[] = {"", "руб.", "руб.", "", ""};
    for (int i = 0; i < 5; ++i) {
        s.set(8, 2 + i, QString::fromUtf8(first[i]));
        if (*second[i])
            s.set(9, 2 + i, QString::fromUtf8(second[i]));
    }
    // Ranges go row, column, row, column, so this one is B8 to F9.
    s.format(sheet::Range{8, 2, 9, 6}, [](sheet::Style& st) {
        st.bold = true;
        st.wrap = true;
        st.horizontal = sheet::HAlign::Center;
        st.vertical = sheet::VAlign::Center;
    });
    s.formatColumns(3, 4, [](sheet::Style& st) { st.numberFormat = QStringLiteral("# ##0,00"); });
    const std::pair<int, double> widths[] = {{1, 2}, {2, 12}, {3, 16}, {4, 16}, {5, 45}, {6, 60}};
    for (const auto& [column, width] : widths)
        s.setColumnWidth(column, width);
    book.save(path);
    return {name};
}

} // namespace

// Each file is checked on its own, so losing one brings back that one and leaves the other
// untouched.
QStringList writePaperTemplate(const QString& db)
{
    QStringList written = writeStatementTemplate(db);
    const QString texts = QDir(db).filePath(QStringLiteral("vekorg.txt"));
    if (!QFileInfo::exists(texts)) {
        // Six CRLF pairs make six empty lines, as many as writeDemoCashDeskTexts fills.
        writeTexts(texts, QString(QStringLiteral("\r\n")).repeated(6));
        written << QStringLiteral("vekorg.txt");
    }
    return written;
}

// Writes without checking for an existing file, so it replaces the blank vekorg.txt of
// writePaperTemplate. The folder must already exist, because opening the file does not create it.
// The texts are told apart by line position, so their order and number must stay.
void writeDemoCashDeskTexts(const QString& db)
{
    writeTexts(QDir(db).filePath(QStringLiteral("vekorg.txt")),
               QStringLiteral("Открытое акционерное общество\r\n\"Демонстрационная сетевая компания\"\r\n"
                              "г. Москва\r\nПетровым П.П.\r\nПетров П.П.\r\n15.01.2025\r\n"));
}

} // namespace newdb
