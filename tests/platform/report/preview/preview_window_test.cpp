// The preview window offscreen: paging, zoom, save as PDF and print, with scripted answers to its questions.
#include "../pdf_tools.h"
#include "platform/report/engine.h"
#include "platform/report/preview/preview_window.h"
#include "support/played_disk.h"
#include "support/temp_home.h"

#include <QGuiApplication>
#include <QLabel>
#include <QPrinter>
#include <QScreen>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace report;

namespace {

// Three pages of numbered rows.
Document threePages()
{
    Layout l;
    l.name = "Реестр";
    // Rows this tall fit two to a page, so the five rows fall as 1-2, 3-4 and 5; the tests below
    // look for row 3 on the second page and row 5 on the third.
    l.detail = {.height = 100, .items = {Text{.rect = {0, 0, 100, 10}, .value = fieldText("N")}}};
    MemoryRowSource rows({"N"}, {{"Строка 1"}, {"Строка 2"}, {"Строка 3"}, {"Строка 4"}, {"Строка 5"}});
    return buildDocument(l, rows);
}

// Answers prepared by the test; a question the test did not expect fails it.
struct Script {
    // Taken from the front, one for each question, so their order must follow the clicks in the
    // test.
    QStringList paths;
    // Serves a single print: the answer is moved out when used, so a second dialog fails the test.
    std::function<bool(QPrinter&)> printer;
    QStringList errors;

    // The lambdas keep a pointer to this Script, so it must outlive the window and stay where it
    // is. The tests declare it before the window, which means it is destroyed after it.
    PreviewHooks hooks()
    {
        return {.askPdfPath = [this](QWidget*) {
                    if (paths.isEmpty()) {
                        ADD_FAILURE() << "unexpected question for a file name";
                        // ADD_FAILURE does not leave the lambda, so the window still needs an
                        // answer to go on with.
                        return QString();
                    }
                    return paths.takeFirst();
                },
                .askPrinter = [this](QPrinter& p, QWidget*) {
                    if (!printer) {
                        ADD_FAILURE() << "unexpected print dialog";
                        return false;
                    }
                    // std::exchange empties the member before the function runs; what the function
                    // returns goes back to the window as the dialog's answer.
                    return std::exchange(printer, nullptr)(p);
                },
                .showError = [this](QWidget*, const QString& message) { errors << message; }};
    }
};

QString label(const PreviewWindow& w)
{
    // The label is found by its object name, so the window has to keep that name for the tests to
    // work.
    return w.findChild<QLabel*>("pageLabel")->text().trimmed();
}

void click(PreviewWindow& w, const char* button)
{
    // click() works on a window that was never shown, and does nothing when the button is
    // disabled.
    w.findChild<QToolButton*>(button)->click();
}

} // namespace

// The preview opens within the free area of the screen, however small, so its buttons are on view.
TEST(ReportPreview, FitsTheScreen)
{
    Script script;
    PreviewWindow w(threePages(), nullptr, script.hooks());
    const QSize screen = QGuiApplication::primaryScreen()->availableGeometry().size();
    EXPECT_LE(w.width(), screen.width());
    EXPECT_LE(w.height(), screen.height());
    // A lower bound too, so a tiny window does not pass: with 1080 free pixels of height it must
    // reach 600, with 600 free it must reach 550.
    EXPECT_GE(w.height(), std::min(screen.height() - 50, 600));
}

TEST(ReportPreview, PagesTurnWithinTheDocument)
{
    Script script;
    PreviewWindow w(threePages(), nullptr, script.hooks());
    ASSERT_EQ(w.pageCount(), 3);
    EXPECT_EQ(w.windowTitle(), "Реестр");
    // Each step starts from the page the one before it left, so their order matters. Pages count
    // from 0 here: the third nextPage stays on 2, the last page, and priorPage after firstPage
    // stays on 0.
    const struct {
        const char* button;
        int page;
    } steps[] = {{"nextPage", 1}, {"nextPage", 2}, {"nextPage", 2}, {"firstPage", 0}, {"priorPage", 0},
                 {"lastPage", 2}, {"priorPage", 1}};
    EXPECT_EQ(label(w), "Страница 1 из 3");
    for (const auto& step : steps) {
        click(w, step.button);
        EXPECT_EQ(w.currentPage(), step.page) << step.button;
        EXPECT_EQ(label(w), QString("Страница %1 из 3").arg(step.page + 1));
    }
}

TEST(ReportPreview, ZoomScalesThePage)
{
    Script script;
    PreviewWindow w(threePages(), nullptr, script.hooks());
    auto* image = w.findChild<QLabel*>("pageImage");
    const QSize normal = image->size();
    w.setZoom(2.0);
    // Two pixels of slack allow for rounding of the scaled size.
    EXPECT_NEAR(image->width(), normal.width() * 2, 2);
    w.setZoom(10.0);
    EXPECT_EQ(w.zoom(), 2.0) << "zoom is kept within its steps";
    // One step down from 2.0 is 1.5; five steps up from there stop at 2.0 again instead of running
    // past the last step.
    w.stepZoom(-1);
    EXPECT_EQ(w.zoom(), 1.5);
    w.stepZoom(+5);
    EXPECT_EQ(w.zoom(), 2.0);
}

TEST(ReportPreview, SavesThePdfWhereTheUserSays)
{
    testsupport::TempHome home;
    Script script;
    script.paths = {"", home.file("нет/папки/r.pdf"), home.file("реестр.pdf")};
    PreviewWindow w(threePages(), nullptr, script.hooks());

    click(w, "savePdf"); // cancelled
    EXPECT_TRUE(QDir(home.path()).entryList(QDir::Files).isEmpty());
    EXPECT_TRUE(script.errors.isEmpty());

    click(w, "savePdf"); // a folder that does not exist
    // ASSERT ends the test here if nothing was reported, since the next line reads errors[0].
    ASSERT_EQ(script.errors.size(), 1);
    EXPECT_TRUE(script.errors[0].contains(home.file("нет/папки/r.pdf"))) << script.errors[0].toStdString();

    click(w, "savePdf");
    // The same window saves a complete file after the refusal, so a failed save does not spoil the
    // next one.
    const QStringList pages = reporttest::pdfPages(home.file("реестр.pdf"));
    ASSERT_EQ(pages.size(), 3);
    EXPECT_TRUE(pages[2].contains("Строка 5"));
}

// "Сохранить PDF" over a PDF saved before, on a disk that fills: refused naming the file and the cause, the old PDF
// byte for byte and nothing left beside it; saved again once there is room.
TEST(ReportPreview, ASaveOnAFullDiskKeepsThePdfSavedBefore)
{
    testsupport::TempHome home;
    const QString path = home.file("реестр.pdf");
    Script script;
    // The same path twice: one answer for the save that fails and one for the save that succeeds.
    script.paths = {path, path};
    PreviewWindow w(threePages(), nullptr, script.hooks());
    QFile old(path);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    // The bytes need not form a readable PDF; they only have to come back unchanged after the
    // failed save.
    old.write("%PDF-1.4 old");
    old.close();
    // QTest::mouseClick sends mouse events to the button, unlike click(), so the window is shown
    // first.
    w.show();
    auto* save = w.findChild<QToolButton*>("savePdf");
    {
        // The fault is tied to this object's scope: it ends at the closing brace, and the second
        // save finds room.
        const testsupport::PlayedDisk full(home.path(), testsupport::DiskFault::Full);
        QTest::mouseClick(save, Qt::LeftButton);
    }
    EXPECT_EQ(script.errors, QStringList{"Не удалось записать файл " + path + ": на диске нет места"});
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_EQ(old.readAll(), "%PDF-1.4 old");
    old.close();
    // Hidden files are listed as well, so a temporary file whose name starts with a dot would be
    // noticed.
    EXPECT_EQ(QDir(home.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"реестр.pdf"});

    QTest::mouseClick(save, Qt::LeftButton);
    EXPECT_EQ(reporttest::pdfPages(path).size(), 3);
}

TEST(ReportPreview, PrintsAllPagesTheChosenRangeOrTheCurrentPage)
{
    testsupport::TempHome home;
    struct Case {
        const char* name;
        QPrinter::PrintRange range;
        // Used for PageRange alone, and counted from 1 as QPrinter does: 2 to 3 are the second and
        // third pages.
        int from, to;
        QStringList expected;
    };
    const Case cases[] = {{"all", QPrinter::AllPages, 0, 0, {"Строка 1", "Строка 3", "Строка 5"}},
                          {"range", QPrinter::PageRange, 2, 3, {"Строка 3", "Строка 5"}},
                          {"current page", QPrinter::CurrentPage, 0, 0, {"Строка 5"}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString out = home.file(QString(c.name) + ".pdf");
        Script script;
        script.printer = [&](QPrinter& printer) {
            // Printing into a PDF file lets the result be read back page by page.
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(out);
            printer.setPrintRange(c.range);
            if (c.range == QPrinter::PageRange)
                printer.setFromTo(c.from, c.to);
            return true;
        };
        PreviewWindow w(threePages(), nullptr, script.hooks());
        // Counted from 0, so this is the third page and the "current page" case must print row 5.
        // The other two cases show that their choice does not depend on the page in view.
        w.showPage(2);
        click(w, "print");
        const QStringList pages = reporttest::pdfPages(out);
        // A wrong page count ends the test, because the loop below reads expected at each page's
        // index.
        ASSERT_EQ(pages.size(), c.expected.size());
        for (qsizetype i = 0; i < pages.size(); ++i)
            EXPECT_TRUE(pages[i].contains(c.expected[i])) << pages[i].toStdString();
    }
}

TEST(ReportPreview, CancelledPrintPrintsNothing)
{
    testsupport::TempHome home;
    Script script;
    script.printer = [&](QPrinter& printer) {
        // The printer is fully set up before the refusal, so a window that printed despite the
        // answer would leave cancelled.pdf behind.
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(home.file("cancelled.pdf"));
        return false;
    };
    PreviewWindow w(threePages(), nullptr, script.hooks());
    click(w, "print");
    // An empty function proves the question was asked; without this check a button that did
    // nothing would pass too.
    EXPECT_FALSE(script.printer) << "the print dialog was shown";
    EXPECT_FALSE(QFile::exists(home.file("cancelled.pdf")));
    EXPECT_TRUE(script.errors.isEmpty());
}
