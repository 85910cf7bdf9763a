// The band engine: page headers and footers, the title, group breaks, totals, and bands that flow across pages.
#include "platform/report/engine.h"

#include "platform/report/band_pieces.h"
#include "platform/report/text_fit.h"

#include <QGuiApplication>

namespace report {

namespace {

constexpr double kEngineEpsilon = 0.01;

class Engine {
public:
    Engine(const Layout& layout, const std::vector<Row>& rows, const Row& blank, int pageCount)
        : layout_(layout), rows_(rows), blank_(blank), pageCount_(pageCount), sums_(layout.totals.size(), 0.0L)
    {
        const QPageLayout page(layout.pageSize, layout.orientation, {}, QPageLayout::Millimeter);
        pageHeight_ = dots(page.fullRect(QPageLayout::Millimeter).height());
        left_ = dots(layout.margins.left());
        top_ = dots(layout.margins.top());
        bottom_ = pageHeight_ - dots(layout.margins.bottom());
    }

    std::vector<Page> run()
    {
        openPage();
        const int groups = int(layout_.groups.size());
        int opened = 0;   // the break before a row is the one found after the row before it
        for (size_t i = 0; i < rows_.size(); ++i) {
            current_ = &rows_[i];
            keepHeadersWithRow(opened);
            for (int g = opened; g < groups; ++g)
                flow(layout_.groups[size_t(g)].header);
            if (opened < groups || i == 0)
                groupRowNumber_ = 0;
            ++rowNumber_;
            ++groupRowNumber_;
            accumulate(false);
            flow(layout_.detail, true);
            const int closed = i + 1 < rows_.size() ? firstBreak(rows_[i], rows_[i + 1]) : 0;
            for (int g = groups - 1; g >= closed; --g) {
                flow(layout_.groups[size_t(g)].footer);
                reset(Total::Reset::Group, g);
            }
            opened = closed;
        }
        flow(layout_.summary);
        closePage();
        return std::move(pages_);
    }

    bool pageCountAsked() const { return pageCountAsked_; }

private:
    Context context() const { return context(*current_); }

    Context context(const Row& row) const
    {
        Context ctx(row, layout_, sums_, pageCount_, &pageCountAsked_);
        ctx.page = int(pages_.size());
        ctx.rowNumber = rowNumber_;
        ctx.groupRowNumber = groupRowNumber_;
        return ctx;
    }

    // The outermost group whose key differs between two rows; the number of groups when none does.
    int firstBreak(const Row& a, const Row& b) const
    {
        for (size_t g = 0; g < layout_.groups.size(); ++g)
            if (layout_.groups[g].key(a) != layout_.groups[g].key(b))
                return int(g);
        return int(layout_.groups.size());
    }

    // Group headers never end a page alone: when the start of the row would not fit under them, they begin
    // the next page with it.
    void keepHeadersWithRow(int opened)
    {
        if (opened >= int(layout_.groups.size()) || y_ <= bodyTop_ + kEngineEpsilon)
            return;
        double need = 0;
        for (size_t g = size_t(opened); g < layout_.groups.size(); ++g)
            need += layoutBand(layout_.groups[g].header, context()).height;
        const BandPieces row = layoutBand(layout_.detail, context());
        double rowStart = row.height;
        if (row.splittable)
            for (const Piece& p : row.pieces)
                rowStart = std::min(rowStart, p.bottom);
        if (need + rowStart > contentBottom_ - y_ + kEngineEpsilon)
            nextPage();
    }

    // Page totals are added when the row's band starts on its page, the others before its band prints.
    void accumulate(bool pageTotals)
    {
        for (size_t i = 0; i < layout_.totals.size(); ++i) {
            const Total& t = layout_.totals[i];
            if ((t.reset == Total::Reset::Page) == pageTotals)
                sums_[i] += t.value(*current_);
        }
    }

    void reset(Total::Reset kind, int group)
    {
        for (size_t i = 0; i < layout_.totals.size(); ++i)
            if (layout_.totals[i].reset == kind && (kind != Total::Reset::Group || layout_.totals[i].group == group))
                sums_[i] = 0;
    }

    void put(std::vector<Piece>& pieces, double y)
    {
        for (Piece& piece : pieces) {
            translate(piece.item, QPointF(left_, y));
            pages_.back().items.push_back(std::move(piece.item));
        }
    }

    void putWhole(const Band& band)
    {
        BandPieces laid = layoutBand(band, context());
        put(laid.pieces, y_);
        y_ += laid.height;
    }

    void openPage()
    {
        pages_.emplace_back();
        y_ = top_;
        contentBottom_ = bottom_ - layoutBand(layout_.pageFooter, context()).height;
        putWhole(layout_.pageHeader);
        bodyTop_ = y_;
        if (!titleStarted_) {
            titleStarted_ = true;
            flow(layout_.title);
            titleDone_ = true;
        }
        if (titleDone_)
            putWhole(layout_.columnHeader);
        bodyTop_ = y_;
    }

    void closePage()
    {
        // The footer reads the last row that started on its page, not the one that did not fit.
        BandPieces footer = layoutBand(layout_.pageFooter, context(*printed_));
        put(footer.pieces, bottom_ - footer.height);
        reset(Total::Reset::Page, 0);
    }

    void nextPage()
    {
        closePage();
        openPage();
    }

    // Places a band at the current position, moving it to the next page when it does not fit, or, when it
    // stretches, filling this page and going on with the rest on the next ones. A row's band counts the row
    // into the totals of the page it starts on.
    void flow(const Band& band, bool rowBand = false)
    {
        BandPieces laid = layoutBand(band, context());
        bool counted = !rowBand;
        auto count = [&] {
            if (!counted) {
                accumulate(true);
                printed_ = current_;
            }
            counted = true;
        };
        if (laid.isEmpty()) {
            count();
            return;
        }
        for (;;) {
            const double room = contentBottom_ - y_;
            const bool atTop = y_ <= bodyTop_ + kEngineEpsilon;
            if (laid.height <= room + kEngineEpsilon || (atTop && !laid.splittable)) {
                count();
                put(laid.pieces, y_);
                y_ += laid.height;
                return;
            }
            if (!laid.splittable) {
                nextPage();
                continue;
            }
            std::vector<Piece> here = takeFitting(laid, room, atTop);
            if (!here.empty())
                count();
            put(here, y_);
            if (laid.pieces.empty()) {
                y_ = contentBottom_;
                return;
            }
            nextPage();
        }
    }

    const Layout& layout_;
    const std::vector<Row>& rows_;
    const Row& blank_;
    const Row* current_ = &blank_;
    const Row* printed_ = &blank_;
    int pageCount_;
    mutable bool pageCountAsked_ = false;
    std::vector<long double> sums_;
    std::vector<Page> pages_;
    double pageHeight_ = 0, left_ = 0, top_ = 0, bottom_ = 0;
    double y_ = 0, bodyTop_ = 0, contentBottom_ = 0;
    bool titleStarted_ = false, titleDone_ = false;
    int rowNumber_ = 0, groupRowNumber_ = 0;
};

// Throws Error for a layout the engine cannot run: a group without a key, a total of a group that is not there.
void checkLayout(const Layout& layout)
{
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        throw Error(QStringLiteral("Отчет строится только в графическом приложении: шрифтов нет"));
    for (size_t g = 0; g < layout.groups.size(); ++g)
        if (!layout.groups[g].key)
            throw Error(QStringLiteral("У группы %1 макета отчета нет ключа").arg(g + 1));
    for (const Total& t : layout.totals) {
        if (!t.value)
            throw Error(QStringLiteral("У итога %1 макета отчета нет значения").arg(t.name));
        if (t.reset == Total::Reset::Group && (t.group < 0 || size_t(t.group) >= layout.groups.size()))
            throw Error(QStringLiteral("Итог %1 макета отчета относится к группе %2, которой нет")
                            .arg(t.name).arg(t.group + 1));
    }
    requireFonts(layout);
}

} // namespace

Document buildDocument(const Layout& layout, RowSource& source)
{
    checkLayout(layout);
    const QStringList fields = source.fieldNames();
    const auto index = Row::indexOf(fields);
    std::vector<Row> rows;
    while (source.next())
        rows.emplace_back(source, fields, index);
    const Row blank(index);

    Document doc;
    doc.title = layout.name;
    doc.pageLayout = QPageLayout(layout.pageSize, layout.orientation, QMarginsF(), QPageLayout::Millimeter);
    Engine first(layout, rows, blank, 0);
    doc.pages = first.run();
    if (first.pageCountAsked()) {
        // The first pass counted the pages, so that "page N of M" is right in the second.
        const int pageCount = int(doc.pages.size());
        doc.pages = Engine(layout, rows, blank, pageCount).run();
    }
    return doc;
}

} // namespace report
