// The dispatch by format code: where the statement is read from, the messages for a missing source.
#include "statements/statement_source.h"

#include "platform/files/paths.h"
#include "platform/files/whole_file.h"

namespace statements {

namespace {

// The text for a missing file ends with a blank, because the path is joined straight to it.
QByteArray readFile(const QString& path, const QString& missingText)
{
    if (path.trimmed().isEmpty() || !files::exists(path) || files::isFolder(path))
        throw StatementError(missingText + path);
    try {
        // A failed read is thrown again as StatementError, so the caller meets one kind of
        // refusal, with the file's name and the reason in it.
        return files::readWholeFile(path);
    } catch (const files::Error& e) {
        throw StatementError(QStringLiteral("Не удалось прочитать файл выписки %1: %2").arg(path, e.reason()));
    }
}

} // namespace

Reader readerOf(int code)
{
    switch (code) {
    case 99:
    case 88: return Reader::Keys1c;
    case 90: return Reader::Lines1c;
    case 91:
    case 95: return Reader::Old1c;
    case 92: return Reader::Impex;
    case 98: return Reader::Statmnt;
    case 80:
    case 81: return Reader::Statment;
    default: return Reader::Positional;
    }
}

bool readsVip(int code)
{
    // The older 1C text is not among them: its codes 91 and 95 take their path from the settings
    // row.
    const Reader r = readerOf(code);
    return r == Reader::Keys1c || r == Reader::Lines1c;
}

QString noSettingsText(const QString& account, const QString& name)
{
    return QStringLiteral("Для счета ") + account + u' ' + name +
           QStringLiteral(" не найдены параметры загрузки выписки в таблице параметров") + u'\n' +
           QStringLiteral("Выписку и остатки счета можно ввести только вручную (Операция СФОРМИРОВАТЬ ВРУЧНУЮ)");
}

StatementRead readStatementBytes(const QByteArray& bytes, const StatementAccount& account,
                                 const PositionalSettings& positions, const QString& file, const AskReceipt& ask)
{
    // The default is reached by the two bank table readers, which take a path and open the table
    // themselves, so bytes are of no use to them.
    switch (readerOf(account.code)) {
    case Reader::Keys1c: return read1cKeys(bytes, account, file);
    case Reader::Lines1c: return read1cLines(bytes, account, file);
    case Reader::Old1c: return read1cOld(bytes, account, file);
    case Reader::Impex: return readImpex(bytes, account, file, ask);
    case Reader::Positional: return readPositional(bytes, account, positions, file);
    default: throw StatementError(QStringLiteral("Выписка %1: формат %2 читается из таблицы банка").arg(file).arg(account.code));
    }
}

// The order of the steps matters: the VIP codes go first because they need no settings row, then a
// missing row is refused, and only after that is its path used.
StatementRead readStatement(const StatementAccount& account, const QString& vip,
                            const std::optional<FormatSettings>& settings, const AskReceipt& ask)
{
    const QString missing1c = QStringLiteral("Выписка в формате 1С не найдена ");
    const Reader reader = readerOf(account.code);
    // These readers take no positional layout, so an empty one is passed.
    if (readsVip(account.code))
        return readStatementBytes(readFile(vip, missing1c), account, {}, vip, ask);
    // Has to stand before the first use of settings, which is empty for an account without a row.
    if (!settings)
        throw StatementError(noSettingsText(account.acc, account.name));
    const QString& path = settings->path;
    // The path goes on unread and unchecked here; readFile and its messages serve only the text
    // formats.
    if (reader == Reader::Statmnt)
        return readStatmnt(path, account);
    if (reader == Reader::Statment)
        return readStatment(path, account);
    // Only the older 1C, IMPEX and positional readers get this far, so the last text is the
    // positional one's.
    const QString missing = reader == Reader::Old1c   ? missing1c
                            : reader == Reader::Impex ? QStringLiteral("Выписка в формате ИМПЕКС не найдена ")
                                                      : QStringLiteral("Не найден файл выписки ");
    return readStatementBytes(readFile(path, missing), account, settings->positions, path, ask);
}

} // namespace statements
