// poppler-utils wrappers for the report tests.
#include "pdf_tools.h"

#include <QDir>
#include <QProcess>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

namespace reporttest {

namespace {

// Runs poppler's command-line tools on a finished PDF and turns their output into page texts, word
// boxes, a font table or a PNG. Each tool goes through one process helper, which blocks for up to
// 60 seconds and records a bad exit as a non-fatal test failure, so the caller still gets whatever
// output there was and goes on to parse it.
QByteArray run(const QString& program, const QStringList& args)
{
    QProcess p;
    p.start(program, args);
    p.waitForFinished(60000);
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit) << program.toStdString();
    EXPECT_EQ(p.exitCode(), 0) << program.toStdString() << ": " << p.readAllStandardError().toStdString();
    return p.readAllStandardOutput();
}

} // namespace

QStringList pdfPages(const QString& pdf)
{
    QStringList pages = QString::fromUtf8(run("pdftotext", {"-layout", "-enc", "UTF-8", pdf, "-"})).split('\f');
    // pdftotext ends each page with a form feed, so three pages split into four pieces; the blank
    // last piece is dropped to keep the list's size equal to the page count.
    if (!pages.isEmpty() && pages.back().trimmed().isEmpty())
        pages.removeLast();
    return pages;
}

std::vector<Word> pdfWords(const QString& pdf)
{
    std::vector<Word> words;
    QXmlStreamReader xml(run("pdftotext", {"-bbox", "-enc", "UTF-8", pdf, "-"}));
    int page = 0;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (xml.name() == QLatin1String("page")) {
            ++page;
        } else if (xml.name() == QLatin1String("word")) {
            const auto a = xml.attributes();
            const QPointF from(a.value("xMin").toDouble(), a.value("yMin").toDouble());
            const QPointF to(a.value("xMax").toDouble(), a.value("yMax").toDouble());
            // readElementText moves the reader on to the word's end tag, so the box is taken from
            // the attributes before it.
            words.push_back({page, QRectF(from, to), xml.readElementText()});
        }
    }
    EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    return words;
}

QString pdfFonts(const QString& pdf)
{
    return QString::fromUtf8(run("pdffonts", {pdf}));
}

void writeFirstPagePng(const QString& pdf, const QString& name)
{
    run("pdftoppm", {"-png", "-r", "80", "-f", "1", "-l", "1", "-singlefile", pdf, QDir::current().filePath(name)});
    EXPECT_TRUE(QFile::exists(QDir::current().filePath(name + ".png")));
}

} // namespace reporttest
