// Deletion and stage rules, new and copied bills, and the backward search of the bill register.
#include "securities/bill_register.h"

#include "tables/record_move.h"
#include "securities/maturity.h"
#include "shell/startup.h"

#include <QDir>

namespace securities {

namespace {

// A field holding only blanks counts as empty, and the first empty one ends the loop. The names
// pass through fromLatin1, so they must stay plain Latin text.
bool anyFieldEmpty(const BillField& bill, std::initializer_list<const char*> fields)
{
    for (const char* f : fields)
        if (bill(QString::fromLatin1(f)).trimmed().isEmpty())
            return true;
    return false;
}

} // namespace

QStringList stateFilterItems()
{
    return {QStringLiteral("новые"), QStringLiteral("действующие"), QStringLiteral("архив"), QStringLiteral("все")};
}

std::optional<QStringList> readListFile(const QString& dbPath, const QString& name)
{
    const std::optional<QString> text = shell::readTextFile(dbPath, name);
    if (!text)
        return std::nullopt;
    // Blank lines between filled ones stay, so a line keeps its position. An empty text splits
    // into one empty line, which the loop drops: an empty list then, distinct from the nullopt of
    // a missing file.
    QStringList lines = text->split(u'\n');
    while (!lines.isEmpty() && lines.constLast().isEmpty())
        lines.removeLast();
    return lines;
}

QString listFileMissing(const QString& dbPath, const QString& name)
{
    return QStringLiteral("Не найден файл %1").arg(QDir::toNativeSeparators(QDir(dbPath).filePath(name)));
}

std::optional<QStringList> readDealKinds(const QString& dbPath)
{
    return readListFile(dbPath, QStringLiteral("vks_s.txt"));
}

QString dealKindsMissing(const QString& dbPath)
{
    return listFileMissing(dbPath, QStringLiteral("vks_s.txt"));
}

QString deleteRefusal(const BillField& bill)
{
    // Joining the three links lets one test cover them. It runs before the state check, so a
    // linked bill past "new" is first asked to be detached.
    const QString links = bill(QStringLiteral("IDS")) + bill(QStringLiteral("IDS1")) + bill(QStringLiteral("R2"));
    if (!links.trimmed().isEmpty())
        return QStringLiteral("Открепите вексель от сделки. операция отменяется ");
    const QString state = bill(QStringLiteral("T")).trimmed();
    if (!state.isEmpty() && state.toInt() > 0)
        return QStringLiteral("Удалять можно только из состояния НОВЫЙ ");
    return {};
}

BillPanels billPanels(const BillField& bill)
{
    const QString state = bill(QStringLiteral("T")).trimmed();
    const bool isNew = state.isEmpty() || state == QStringView(stateNew);
    // Computed only for a new bill, so `main` and `attached` exclude each other. T "0" with IDS
    // filled gives {false, true, true}; T "1" gives {false, false, true}; T "2" gives all false.
    const bool attached = isNew && !bill(QStringLiteral("IDS")).trimmed().isEmpty();
    return {isNew && !attached, attached, isNew || state == QStringView(stateActive)};
}

StageStep stageForward(const BillField& bill)
{
    // Only judges the step and writes nothing: the caller raises the state when `moves` is set.
    const QString state = bill(QStringLiteral("T")).trimmed();
    if (state.isEmpty() || state == QStringView(stateNew)) {
        if (anyFieldEmpty(bill, {"TP", "VV", "ID", "EMIT", "SN", "S1", "S2", "D1", "D2", "D3", "UP"}))
            return {false, QStringLiteral("Указаны не все параметры векселя")};
        return {true, {}};
    }
    if (state == QStringView(stateActive)) {
        if (anyFieldEmpty(bill, {"ST", "S3", "D4", "D5", "IDS", "IDN"}))
            return {false, QStringLiteral("Указаны не все необходимые параметры векселя")};
        return {true, {}};
    }
    // Any other state gives neither a move nor a refusal, so a caller must not take an empty
    // refusal for consent.
    return {};
}

void appendNewBill(dbf::Table& register_, const QString& code)
{
    register_.append();
    register_.field("T").set(QString::fromUtf16(stateNew));
    register_.field("ID").set(code);
    register_.field("TP").set(QStringLiteral("др.эмитента"));
    register_.field("VV").set(QStringLiteral("процентный"));
    register_.field("UP").set(QString::fromUtf16(defaultCondition));
    register_.post();
}

void appendBillCopy(dbf::Table& register_, const QString& code)
{
    // The new T and ID replace the copied ones, and the null QVariant empties a field. IDS, IDS1
    // and R2 must be among the emptied: deleteRefusal would otherwise hold the copy to be linked,
    // and billPanels reads IDS as attached.
    tables::FieldChanges changes = {{QStringLiteral("T"), QString::fromUtf16(stateNew)},
                                      {QStringLiteral("ID"), code}};
    for (const char* emptied : {"SN", "D4", "D5", "IDS", "IDN", "IDS1", "IDN1", "R2"})
        changes.append({QString::fromLatin1(emptied), QVariant()});
    tables::copyRecord(register_, register_, changes);
}

int findSeriesBackward(const std::function<QString(int row)>& seriesOf, int from, const QString& text)
{
    // A `from` of -1 skips the loop and gives -1; an empty text matches at `from` itself.
    for (int row = from; row >= 0; --row)
        if (seriesOf(row).contains(text, Qt::CaseSensitive))
            return row;
    return -1;
}

} // namespace securities
