// Text fitting of the report layer: QTextLayout line breaking at font sizes in tenths of a point.
#include "platform/report/text_fit.h"

#include <QFontDatabase>
#include <QTextLayout>

#include <cmath>

namespace report {

namespace {

constexpr double kFitEpsilon = 0.01;
constexpr double shrinkStep = 0.5;

struct Lines {
    std::vector<FittedLine> lines;
    double width = 0;  // widest line
    double height = 0;
    std::vector<double> widths;
};

// Breaks a text into lines; a width of 0 breaks only at the caller's own line breaks.
Lines breakLines(const QString& text, const QFont& font, double width)
{
    Lines out;
    if (text.isEmpty())
        return out;
    // Blanks ending a line (dBase pads text fields with them) would count in its width and push aligned
    // text off its place; blanks starting a line are the author's indent and stay.
    QStringList given = text.split(QLatin1Char('\n'));
    for (QString& line : given) {
        line.remove(QLatin1Char('\r'));
        while (!line.isEmpty() && line.back().isSpace())
            line.chop(1);
    }
    const QString prepared = given.join(QChar::LineSeparator);

    QTextLayout layout(prepared, font);
    QTextOption option;
    option.setWrapMode(width > 0 ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::ManualWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width > 0 ? width : 1e9);
        line.setPosition(QPointF(0, out.height));
        QString part = prepared.mid(line.textStart(), line.textLength());
        while (!part.isEmpty() && (part.back().isSpace() || part.back() == QChar::LineSeparator))
            part.chop(1);
        out.lines.push_back({out.height, line.height(), {QPointF(0, out.height + line.ascent()), part}});
        out.widths.push_back(line.naturalTextWidth());
        out.width = std::max(out.width, line.naturalTextWidth());
        out.height += line.height();
    }
    layout.endLayout();
    return out;
}

double horizontalOffset(Qt::Alignment align, double free)
{
    if (align & Qt::AlignRight)
        return free;
    if (align & Qt::AlignHCenter)
        return free / 2;
    return 0;
}

double verticalOffset(Qt::Alignment align, double free)
{
    if (free <= 0 || align & Qt::AlignTop)
        return 0;
    if (align & Qt::AlignBottom)
        return free;
    return free / 2;
}

} // namespace

QFont qtFont(const Font& font, double pointSize)
{
    QFont f(font.family);
    f.setPixelSize(std::max(1, int(std::lround(pointSize * dotsPerPoint))));
    f.setBold(font.bold);
    f.setItalic(font.italic);
    f.setUnderline(font.underline);
    // Unhinted outlines keep every advance proportional to the size, so lines break alike on every device.
    f.setHintingPreference(QFont::PreferNoHinting);
    f.setStyleStrategy(QFont::PreferOutline);
    return f;
}

FittedText fitText(const QString& text, const Font& font, QSizeF box, Fit fit, Qt::Alignment align)
{
    FittedText out;
    const double wrapWidth = fit == Fit::Shrink ? 0 : box.width();
    double size = font.pointSize;
    Lines lines;
    for (;;) {
        out.font = qtFont(font, size);
        lines = breakLines(text, out.font, wrapWidth);
        if (fit == Fit::Stretch)
            break;
        const bool fits = lines.width <= box.width() + kFitEpsilon && lines.height <= box.height() + kFitEpsilon;
        if (fits)
            break;
        if (size - shrinkStep < minimumPointSize) {
            out.clip = true;
            break;
        }
        size -= shrinkStep;
    }
    const double top = fit == Fit::Stretch ? 0 : verticalOffset(align, box.height() - lines.height);
    for (size_t i = 0; i < lines.lines.size(); ++i) {
        FittedLine line = lines.lines[i];
        line.top += top;
        line.line.baseline += QPointF(horizontalOffset(align, box.width() - lines.widths[i]), top);
        out.lines.push_back(line);
    }
    out.height = lines.height;
    return out;
}

void requireFonts(const Layout& layout)
{
    const QStringList installed = QFontDatabase::families();
    auto check = [&](const Band& band) {
        for (const Item& item : band.items)
            if (const Text* t = std::get_if<Text>(&item); t && !installed.contains(t->font.family))
                throw Error(QStringLiteral("Шрифт \"%1\" для печати отчета не установлен").arg(t->font.family));
    };
    for (const Band* band : {&layout.title, &layout.pageHeader, &layout.columnHeader, &layout.detail,
                             &layout.summary, &layout.pageFooter})
        check(*band);
    for (const Group& g : layout.groups) {
        check(g.header);
        check(g.footer);
    }
}

} // namespace report
