// Deal-kind list and appendix templates of the bill register: heading rows and column titles over the cells the
// appendix builder writes (title in A4, rows from 7 in appendix 1 and from 9 in the others).
#include "bill_files.h"

#include "platform/sheet/workbook.h"
#include "platform/text/codepage.h"

#include <QDir>
#include <QFile>
#include <stdexcept>

namespace newdb {

namespace {

// One entry describes one appendix workbook: `templates()` fills the list, `writeTemplate()` turns
// an entry into a file, and `writeBillFiles()` uses `name` both as the file name and, for "pr1",
// to pick the title row. The length of `columns` sets the table's width.
struct Template {
    const char* name;
    const char* heading;
    QList<const char*> columns;   // from column A
    QList<double> widths;
};

// The eight titles that start appendices 2 to 5. Appendix 1 lists its own because it has an extra
// cost column in fifth place, which moves the later titles one column right.
const char* const common[] = {"Кол-во", "Эмитент", "Серия, номер", "Номинал, руб.", "Дата составления",
                              "Условия погашения", "% ставка / дисконт", "Доход, руб."};

// Copies the shared titles and puts `more` after them, so `{}` gives eight columns and the two
// extra titles of pr5 give ten.
QList<const char*> commonColumns(std::initializer_list<const char*> more)
{
    QList<const char*> columns(std::begin(common), std::end(common));
    columns.append(more);
    return columns;
}

QList<Template> templates()
{
    // Shared by pr2 to pr5 and matched to the titles by position. It is as long as the widest of
    // them: pr5 uses all ten values, pr3 the first nine, pr2 and pr4 the first eight.
    const QList<double> widths = {7, 40, 18, 16, 12, 30, 14, 16, 22, 30};
    return {
        {"pr1", "Приложение 1",
         {"Кол-во", "Эмитент", "Серия, номер", "Номинал, руб.", "Учетная стоимость, руб.", "Дата составления",
          "Условия погашения", "% ставка / дисконт", "Примечание"},
         {7, 40, 18, 16, 16, 12, 30, 14, 40}},
        {"pr2", "Приложение 2", commonColumns({}), widths},
        {"pr3", "Приложение 3", commonColumns({"Дата операции"}), widths},
        {"pr4", "Приложение 4", commonColumns({}), widths},
        {"pr5", "Приложение 5", commonColumns({"Первичный документ", "Платежные поручения"}), widths},
    };
}

// Column titles go into row 6 of appendix 1 (its rows start at 7) and into row 7 of the others, with the
// column numbers in row 8 (their rows start at 9).
void writeTemplate(const Template& t, const QString& path)
{
    sheet::Workbook book;
    sheet::Sheet& s = book.sheet(1);
    const int columns = int(t.columns.size());
    // The heading stands over the last column and is right-aligned, so it ends at the table's
    // right edge: I2 for the nine columns of pr1, J2 for the ten of pr5.
    s.set(2, columns, QString::fromUtf8(t.heading));
    s.format(sheet::Range{2, columns, 2, columns}, [](sheet::Style& st) { st.horizontal = sheet::HAlign::Right; });
    // Only the style of A4 is set here; the cell gets no text.
    s.format(sheet::Range{4, 1, 4, 1}, [](sheet::Style& st) { st.bold = true; });
    // Compares the text, not the pointers.
    const bool first = QLatin1String(t.name) == QLatin1String("pr1");
    const int titleRow = first ? 6 : 7;
    for (int c = 0; c < columns; ++c) {
        s.set(titleRow, c + 1, QString::fromUtf8(t.columns[c]));
        if (!first)
            s.set(titleRow + 1, c + 1, c + 1);
        // Surplus widths are never reached, and a column without one keeps the sheet's default.
        if (c < t.widths.size())
            s.setColumnWidth(c + 1, t.widths[c]);
    }
    const int lastTitleRow = first ? titleRow : titleRow + 1;
    s.format(sheet::Range{titleRow, 1, lastTitleRow, columns}, [](sheet::Style& st) {
        st.bold = true;
        st.wrap = true;
        st.horizontal = sheet::HAlign::Center;
        st.vertical = sheet::VAlign::Center;
    });
    s.setBorders(sheet::Range{titleRow, 1, lastTitleRow, columns}, sheet::Sheet::All, sheet::BorderWeight::Thin);
    book.save(path);
}

} // namespace

// Replaces a file that is already there, so `writeBillFiles()` checks for it first. An empty list
// leaves an empty file.
void writeListFile(const QString& path, const QStringList& lines)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw std::runtime_error(QStringLiteral("Не удалось записать %1").arg(path).toStdString());
    for (const QString& line : lines)
        f.write(text::encode(line) + "\r\n");
}

QStringList dealKinds()
{
    return {QStringLiteral("+ покупка"), QStringLiteral("- продажа"), QStringLiteral("- погашение"),
            QStringLiteral(". залог")};
}

QStringList writeBillFiles(const QString& db)
{
    QStringList written;
    const QDir dir(db);
    if (!QFileInfo::exists(dir.filePath(QStringLiteral("vks_s.txt")))) {
        writeListFile(dir.filePath(QStringLiteral("vks_s.txt")), dealKinds());
        written << QStringLiteral("vks_s.txt");
    }
    // Must come before the loop, which saves into this folder.
    dir.mkpath(QStringLiteral("vks"));
    for (const Template& t : templates()) {
        const QString name = QStringLiteral("vks/%1.xlsx").arg(QLatin1String(t.name));
        // An existing template is kept and left out of the result, so a second run adds only what
        // is missing.
        if (QFileInfo::exists(dir.filePath(name)))
            continue;
        writeTemplate(t, dir.filePath(name));
        written << name;
    }
    return written;
}

} // namespace newdb
