// The files the clerk saves or exports, each written on a disk that fills from its first write or from any later write
// or sync on: refused in Russian naming the file and the cause, the file that stood there byte for byte, and nothing
// left beside it.
#include "budget_reports/budget_load.h"
#include "contracts/contract_lists.h"
#include "planning/branch_exchange.h"
#include "platform/dbf/table.h"
#include "platform/docs/document.h"
#include "platform/report/render.h"
#include "platform/sheet/workbook.h"
#include "platform/text/clock.h"
#include "requests/full_list.h"
#include "requests/report_values.h"
#include "statements/receipt_exports.h"
#include "support/played_disk.h"
#include "support/temp_home.h"

#include <QDir>
#include <climits>
#include <gtest/gtest.h>

namespace {

using testsupport::DiskFault;
using testsupport::PlayedDisk;

struct Writer {
    const char* name;
    QString file; // under the folder the disk plays, where an old file stands
    // Writes the file into `folder`; `work` is a folder of the same disk that takes every write.
    std::function<void(const QString& folder, const QString& work)> write;
    const char* refusal = "Не удалось записать файл %1: на диске нет места";
    std::function<void(const QString& folder, const QString& work)> prepare = {};
    bool newName = false; // never written over: no old file at its name
};

report::Document onePage()
{
    report::Document doc;
    doc.title = QStringLiteral("Реестр");
    doc.pageLayout = QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF());
    doc.pages.resize(1);
    return doc;
}

const QDateTime kMoment(QDate(2026, 3, 16), QTime(10, 20, 30));

const Writer kWriters[] = {
    {"a report's PDF", "реестр.pdf",
     [](const QString& folder, const QString&) { report::writePdf(onePage(), folder + "/реестр.pdf"); }},
    {"a workbook", "книга.xlsx",
     [](const QString& folder, const QString&) {
         sheet::Workbook book;
         book.sheet(1).set(1, 1, QStringLiteral("Итого"));
         book.save(folder + "/книга.xlsx");
     },
     "Не удается записать файл %1: на диске нет места"},
    {"a document", "письмо.docx",
     [](const QString& folder, const QString&) {
         docs::Document::open(testsupport::fixturePath("docs/zin.docx")).save(folder + "/письмо.docx");
     },
     "Не удается записать файл %1: на диске нет места"},
    {"a text report", "plateg.txt",
     [](const QString& folder, const QString&) {
         requests::writeWholeFile(folder + "/plateg.txt",
                                  requests::textFileBytes(QStringList(10000, "101\t04.03.2006\tООО Ромашка")));
     }},
    {"the full list of requests", "obchrees.txt",
     [](const QString& folder, const QString& work) {
         requests::writeFullList(folder, work, QDate(2006, 3, 1), QDate(2006, 3, 15));
     }},
    {"the list of receipts", "postypl.txt",
     [](const QString& folder, const QString& work) {
         dbf::Table receipts = dbf::Table::open(work, "docp");
         statements::writeReceiptList(receipts, folder + "/postypl.txt");
     },
     "Не удалось записать файл %1: на диске нет места",
     [](const QString&, const QString& work) {
         dbf::Table::create(work, "docp", {{"NP", 'C', 10, 0}});
     }},
    {"the register of contracts", "rst_dog.txt",
     [](const QString& folder, const QString&) { contracts::writeRegisterFile(folder, "dog", {}, {}); },
     "Не удалось записать файл %1: на диске нет места",
     [](const QString& folder, const QString&) {
         dbf::Table::create(folder, "dog", {{"COD", 'N', 10, 0}});
     }},
    {"the protocol of a branch exchange", "log/z1.txt",
     [](const QString& folder, const QString&) {
         planning::saveExchangeLog(folder, "z1.txt", QStringLiteral("Принято заявок: 3"));
     }},
    // Never written over: the next free name is taken, and refused leaves nothing under it.
    {"the protocol of a budget load", "log/bud_260316102030_1.txt",
     [](const QString& folder, const QString&) {
         const text::ScopedClock clock(kMoment);
         budget_reports::saveProtocol(folder, "bud_", {QStringLiteral("Статья 10101: 1 000,00")});
     },
     "Не удалось записать файл %1: на диске нет места",
     [](const QString& folder, const QString&) {
         QDir().mkpath(folder + "/log");
         QFile old(folder + "/log/bud_260316102030.txt");
         ASSERT_TRUE(old.open(QIODevice::WriteOnly));
         old.write("old protocol\r\n");
     },
     true},
};

} // namespace

TEST(SavedFiles, EachWriterOnAFullDiskKeepsTheOldFile)
{
    for (const Writer& w : kWriters) {
        SCOPED_TRACE(w.name);
        const auto run = [&](int fromCall) {
            testsupport::TempHome home;
            const QString folder = home.file("out"), work = home.file("work");
            QDir().mkpath(folder);
            QDir().mkpath(work);
            if (w.prepare)
                w.prepare(folder, work);
            const QString path = folder + u'/' + w.file;
            QDir().mkpath(QFileInfo(path).path());
            if (!w.newName) {
                QFile old(path);
                EXPECT_TRUE(old.open(QIODevice::WriteOnly));
                old.write("old\r\n");
            }
            const QStringList before = testsupport::filesUnder(folder);
            const PlayedDisk disk(folder, DiskFault::Full, fromCall);
            try {
                w.write(folder, work);
                if (fromCall != INT_MAX)
                    ADD_FAILURE() << "written with the disk full from its write " << fromCall;
            } catch (const platform::MessageError& e) {
                EXPECT_EQ(e.message(), QString::fromUtf8(w.refusal).arg(path)) << "from write " << fromCall;
            }
            if (fromCall != INT_MAX) {
                EXPECT_EQ(testsupport::filesUnder(folder), before) << "from write " << fromCall;
            }
            return PlayedDisk::calls();
        };
        // A healthy disk counts the writes; then it fills from each of them on.
        const int calls = run(INT_MAX);
        EXPECT_GE(calls, 2) << "a write and its sync at least";
        for (int n = 1; n <= calls; ++n)
            run(n);
    }
}
