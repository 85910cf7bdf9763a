// Form pieces shared by the securities windows.
#include "securities/form_parts.h"

#include "platform/text/dates.h"
#include "ui/data_source.h"
#include "ui/field_link.h"

#include <QDateEdit>
#include <QFrame>
#include <QHBoxLayout>
#include <QPlainTextEdit>

namespace securities {

// Small helpers for building forms and reading the current record. calendar and framedPanel return
// the widget they were given, so a widget can be created and set up in one expression. currentText
// relies on hasCurrentRecord before touching a value.
QDateEdit* calendar(QDateEdit* edit)
{
    edit->setCalendarPopup(true);
    edit->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    return edit;
}

QFrame* framedPanel(QFrame* frame)
{
    frame->setFrameShape(QFrame::StyledPanel);
    return frame;
}

// The caption is read as UTF-8 so it can be Cyrillic; field and format are Latin-1.
ui::Column gridColumn(const char* field, const char* caption, const char* format)
{
    ui::Column c;
    c.field = QString::fromLatin1(field);
    c.caption = QString::fromUtf8(caption);
    c.format = QString::fromLatin1(format);
    return c;
}

// Adding the widgets to the layout makes `line` their parent, so they are deleted with it.
QWidget* formRow(QWidget* parent, std::initializer_list<QWidget*> widgets)
{
    auto* line = new QWidget(parent);
    auto* h = new QHBoxLayout(line);
    h->setContentsMargins(0, 0, 0, 0);
    for (QWidget* w : widgets)
        h->addWidget(w);
    return line;
}

void bindMemo(QPlainTextEdit* memo, ui::DataSource& source, const QString& field, int limit)
{
    auto* link = new ui::FieldLink(
        memo, source, field,
        [memo, limit](const ui::CursorField& f) {
            // The limit is applied when the value is taken; the memo itself accepts longer text.
            return QVariant(memo->toPlainText().left(limit > 0 ? limit : f.width));
        },
        [memo](const QVariant& v, const ui::CursorField&) { memo->setPlainText(v.toString()); });
    QObject::connect(memo, &QPlainTextEdit::textChanged, link, &ui::FieldLink::userChanged);
}

bool hasCurrentRecord(const ui::DataSource& source)
{
    return source.active() && !source.isEmpty();
}

QString currentText(const ui::DataSource& source, const QString& field)
{
    if (!hasCurrentRecord(source))
        return {};
    const QVariant v = source.value(field);
    // QVariant would turn a date into ISO text, so dates are formatted separately.
    if (v.typeId() == QMetaType::QDate)
        return text::formatDate(v.toDate());
    return v.toString().trimmed();
}

} // namespace securities
