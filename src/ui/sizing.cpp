// Field widths for grids and edits, and the scroll area of form panels.
#include "ui/sizing.h"

#include "platform/text/dates.h"
#include "platform/text/numbers.h"

#include <QDate>
#include <QEvent>
#include <QFontMetrics>
#include <QFrame>
#include <QLineEdit>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QSplitter>
#include <QTimer>
#include <algorithm>
#include <cmath>

namespace ui {

namespace {

bool isNumber(char type)
{
    return QByteArrayView("NFIO+BY").contains(type);
}

// Digits before the point a number field shows: its width allows, but amounts of this trade stay below ten
// thousand millions, and the stored widths of binary fields say nothing of that.
int integerDigits(const CursorField& field)
{
    constexpr int kMostDigits = 10;
    if (QByteArrayView("IO+BY").contains(field.type))
        return kMostDigits;
    return std::clamp(field.width - (field.decimals > 0 ? field.decimals + 1 : 0), 1, kMostDigits);
}

} // namespace

QString widestText(const CursorField& field, const QString& format, int maxChars)
{
    QString text;
    switch (field.type) {
    case 'D': case '@': case 'T':
        // Day and month of two digits each, whatever the pattern.
        text = format.isEmpty() ? text::formatDate(QDate(2000, 12, 28)) : text::formatDate(QDate(2000, 12, 28), format);
        break;
    case 'L':
        text = QStringLiteral("False");
        break;
    default:
        if (isNumber(field.type)) {
            const int digits = std::min(integerDigits(field), maxChars);
            const double value = std::pow(10.0, digits) - 1 + (field.decimals > 0 ? 0.5 : 0.0);
            text = format.isEmpty() ? QString(digits, u'9') + (field.decimals > 0 ? QStringLiteral(",99") : QString())
                                    : text::formatNumber(value, format);
        } else if (field.width > 0) {
            text = QString(field.width, u'0');
        }
        break;
    }
    return text.left(maxChars);
}

void fitToField(QLineEdit* edit, const CursorField& field, const QString& format, int maxChars)
{
    const QString widest = widestText(field, format, maxChars);
    if (widest.isEmpty())
        return;
    // Frame and inner margins of the edit, its text margins and the cursor beside the text.
    constexpr int kEditPadding = 10;
    const QMargins margins = edit->textMargins();
    const int width = edit->fontMetrics().horizontalAdvance(widest) + margins.left() + margins.right() + kEditPadding;
    if (width > edit->minimumWidth())
        edit->setMinimumWidth(width);
}

QScrollArea* scrollingPanel(QWidget* panel, QWidget* parent)
{
    auto* area = new QScrollArea(parent);
    area->setFrameShape(QFrame::NoFrame);
    area->setFocusPolicy(Qt::NoFocus);
    area->setWidgetResizable(true);
    area->setWidget(panel);
    return area;
}

namespace {

// Keeps a card whole beside the panes after it (keepCardWhole).
class CardWidener : public QObject {
public:
    CardWidener(QSplitter* splitter, QScrollArea* card, int rest)
        : QObject(splitter), splitter_(splitter), card_(card), rest_(rest)
    {
        splitter->installEventFilter(this);
        card->installEventFilter(this);
    }

    bool eventFilter(QObject*, QEvent* event) override
    {
        // Once the layout has placed the panes at their new width and the fields show their values.
        if (event->type() == QEvent::Show || event->type() == QEvent::Resize)
            QTimer::singleShot(0, this, [this] { widen(); });
        return false;
    }

private:
    void widen()
    {
        if (!card_ || !card_->isVisible() || !card_->widget() || splitter_->count() < 2)
            return;
        QList<int> sizes = splitter_->sizes();
        const int pane = sizes[0];
        int need = card_->widget()->minimumSizeHint().width() + 2 * card_->frameWidth() + (pane - card_->width());
        if (card_->verticalScrollBar()->isVisible())
            need += card_->verticalScrollBar()->width();
        // The room is taken from the pane beside the card.
        const int wider = std::min(need, pane + std::max(0, sizes[1] - rest_));
        if (wider <= pane)
            return;
        sizes[1] -= wider - pane;
        sizes[0] = wider;
        splitter_->setSizes(sizes);
    }

    QSplitter* splitter_;
    QPointer<QScrollArea> card_;
    int rest_;
};

} // namespace

void keepCardWhole(QSplitter* splitter, QScrollArea* card, int rest)
{
    new CardWidener(splitter, card, rest);
}

} // namespace ui
