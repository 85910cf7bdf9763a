// Reading the PDFs that reports write with poppler's tools: page texts, word boxes, fonts, a PNG for review.
#pragma once

#include <QRectF>
#include <QString>
#include <QStringList>

#include <vector>

namespace reporttest {

// Text of every page as `pdftotext -layout` gives it.
QStringList pdfPages(const QString& pdf);

struct Word {
    int page = 0; // 1-based
    QRectF box;   // points from the page's top left corner
    QString text;
};

// Every word with its box, from `pdftotext -bbox`.
std::vector<Word> pdfWords(const QString& pdf);

// The font table of `pdffonts`.
QString pdfFonts(const QString& pdf);

// Writes page one as `<name>.png` into the test's working folder, for a reviewer to look at.
void writeFirstPagePng(const QString& pdf, const QString& name);

inline double points(double millimetres)
{
    return millimetres * 72 / 25.4;
}

} // namespace reporttest
