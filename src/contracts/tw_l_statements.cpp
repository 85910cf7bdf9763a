// The limits window's statements: the period collected, the limit's row updated, the workbook written from the
// template limit.xlsx of the database folder into the local folder and shown.
#include "contracts/limit_statements.h"
#include "contracts/period_collection_link.h"
#include "contracts/tw_l.h"

#include "platform/files/local_folder.h"
#include "platform/sheet/workbook.h"
#include "platform/text/clock.h"
#include "platform/text/dates.h"
#include "platform/text/numbers.h"
#include "ui/data_source.h"
#include "ui/workstation.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QDir>

namespace {

QString limitTemplate(const QString& dbPath)
{
    return QDir(dbPath).filePath(QStringLiteral("limit.xls"));
}

} // namespace

// The statement's file in the local folder: today as ddmmyy, then the suffix ("_limit"), saved as .xlsx.
QString Tw_l::reportPath(const QString& suffix) const
{
    files::makeLocalFolders();
    return sheet::xlsxPath(QDir(files::localFolder()).filePath(text::formatDate(text::today(), u"ddmmyy") + suffix
                                                               + QStringLiteral(".xls")));
}

// "Справка по лимиту": expenses and receipts of the period that the current limit's mask rows count.
void Tw_l::Button1Click()
{
    if (!collection_ || !Tl->settleOnRecord())
        return;
    const QDate from = dtp1->date(), to = dtp2->date();
    collection_->getdocd(3, -1, from, to, -1, cb2->isChecked());
    const int idl = Tl->value(QStringLiteral("IDL")).toInt();
    const contracts::LimitStatement st = contracts::limitStatement(
        contracts::limitMasks(ws.state.db_path, idl), contracts::readCollection(collection_->folder()));
    const double start = cb1->isChecked() ? Tl->value(QStringLiteral("SST")).toDouble() : 0.0;
    Tl->edit();
    Tl->setValue(QStringLiteral("DOCR"), st.expenses);
    Tl->setValue(QStringLiteral("DOCP"), st.receipts);
    Tl->setValue(QStringLiteral("R2"), text::roundHalfAway(start + st.receipts - st.expenses, 2));
    Tl->setValue(QStringLiteral("DTR"), from);
    Tl->setValue(QStringLiteral("DTP"), to);
    Tl->post();
    if (!cb3->isChecked())
        return;
    sheet::Workbook book = sheet::Workbook::openTemplate(limitTemplate(ws.state.db_path));
    contracts::writeLimitStatement(book, Tl->value(QStringLiteral("NML")).toString(), from, to, st);
    const QString path = reportPath(QStringLiteral("_limit"));
    book.save(path);
    showWorkbook(path);
}

// "Справка по проектам": receipts and expenses of investment activity by project and group of projects.
void Tw_l::Button2Click()
{
    if (!collection_)
        return;
    const QDate workDate = text::parseDate(ws.state.work_date);
    const QHash<QString, QString> names =
        contracts::projectNames(ws.state.db_path, (workDate.isValid() ? workDate : text::today()).year());
    const QDate from = dtp1->date(), to = dtp2->date();
    collection_->getdocd(3, -1, from, to, -1, cb2->isChecked());
    const QList<contracts::CollectedDocument> documents = contracts::readCollection(collection_->folder());
    const QList<contracts::ProjectRow> rows = contracts::projectStatement(documents, names);
    contracts::writeProjectTable(collection_->folder(), rows);
    sheet::Workbook book = sheet::Workbook::openTemplate(limitTemplate(ws.state.db_path));
    contracts::writeProjectStatement(book, from, to, cb2->isChecked(), cb4->isChecked(), rows, documents);
    const QString path = reportPath(QStringLiteral("_limitPR"));
    book.save(path);
    showWorkbook(path);
}
