// Bound widgets: each kind of widget says how it shows a value and how it reads one back.
#include "ui/field_link.h"

#include "platform/text/dates.h"
#include "ui/choice_list.h"
#include "ui/display_format.h"
#include "ui/radio_group.h"
#include "ui/sizing.h"
#include "ui/window.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <stdexcept>
#include <utility>

namespace ui {

void runGuarded(QWidget* widget, const std::function<void()>& fn)
{
    if (auto* window = widget ? qobject_cast<Window*>(widget->window()) : nullptr) {
        window->dispatch(fn);
        return;
    }
    try {
        fn();
    } catch (const std::exception& e) {
        qWarning("%s", e.what());
    }
}

bool cancelsEdit(const QKeyEvent* event, const DataSource* source)
{
    return event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier && source && source->active() &&
           source->editing();
}

FieldLink::FieldLink(QWidget* widget, DataSource& source, const QString& field, Read read, Show show)
    : QObject(widget), widget_(widget), source_(&source), field_(field), read_(std::move(read)),
      show_(std::move(show))
{
    source.addLink(this);
    widget->installEventFilter(this);
    auto reset = [this] {
        modified_ = false;
        load();
    };
    connect(&source, &DataSource::currentRowChanged, this, reset);
    connect(&source, &DataSource::rowsReset, this, reset);
    connect(&source, &DataSource::stateChanged, this, [this, reset](EditState s) {
        if (s == EditState::Browse)
            reset();
    });
    connect(&source, &DataSource::dataChanged, this, [this] {
        if (!modified_)
            load();
    });
    load();
}

FieldLink::~FieldLink()
{
    if (source_)
        source_->removeLink(this);
}

void FieldLink::detach()
{
    source_ = nullptr;
}

QString FieldLink::caption() const
{
    if (!widget_)
        return field_;
    if (!widget_->accessibleName().isEmpty())
        return widget_->accessibleName();
    if (QWidget* top = widget_->window())
        for (const QLabel* label : top->findChildren<QLabel*>())
            if (label->buddy() == widget_ && !label->text().isEmpty())
                return label->text().remove(u'&').trimmed();
    return field_;
}

bool FieldLink::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress && cancelsEdit(static_cast<QKeyEvent*>(event), source_)) {
        runGuarded(widget_, [this] { source_->cancel(); });
        return true;
    }
    // An edit shows a value to be typed over in its edit form (see FieldFormat) while it has the focus.
    if ((event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut) && !modified_ &&
        qobject_cast<QLineEdit*>(watched))
        load();
    return QObject::eventFilter(watched, event);
}

void FieldLink::load()
{
    if (!widget_ || !source_)
        return;
    const int index = source_->fieldIndex(field_);
    const CursorField f = index >= 0 ? source_->fields()[index] : CursorField{field_};
    QVariant value;
    try {
        value = index >= 0 ? source_->value(index) : QVariant();
    } catch (const std::exception& e) {
        // Loads run from the source's signals, which no exception may cross; the widget shows blank.
        qWarning("%s", e.what());
    }
    loading_ = true;
    show_(value, f);
    loading_ = false;
}

void FieldLink::userChanged()
{
    if (loading_ || !source_)
        return;
    // Marked first: starting the edit re-shows the row, which must not wipe what was just typed.
    const bool wasModified = modified_;
    modified_ = true;
    runGuarded(widget_, [this, wasModified] {
        try {
            if (!source_->editing())
                source_->edit();
        } catch (...) {
            modified_ = wasModified;
            load();
            throw;
        }
    });
}

void FieldLink::commit()
{
    leavingFailure_ = nullptr;
    refused_ = false;
    if (!modified_ || !widget_ || !source_ || !source_->editing())
        return;
    const int index = source_->requireField(field_);
    QVariant value;
    try {
        value = read_(source_->fields()[index]);
    } catch (const std::exception& e) {
        refused_ = true;
        throw std::runtime_error(
            QStringLiteral("Поле \"%1\": %2").arg(caption(), QString::fromUtf8(e.what())).toStdString());
    }
    modified_ = false;
    source_->setValue(index, value);
}

void FieldLink::commitLeaving()
{
    // The focus went to another window (a box telling of this very value, another program): the user has not left
    // the widget and comes back to it; the value is taken when the row is stored, and told then, once.
    if (widget_ && !widget_->hasFocus() && QApplication::activeWindow() != widget_->window())
        return;
    try {
        commit();
    } catch (...) {
        leavingFailure_ = std::current_exception();
        QMetaObject::invokeMethod(
            this,
            [this] {
                if (const std::exception_ptr failure = std::exchange(leavingFailure_, nullptr))
                    runGuarded(widget_, [failure] { std::rethrow_exception(failure); });
            },
            Qt::QueuedConnection);
    }
}

namespace {

// Takes the change at once (check boxes, lists, pickers) rather than when the row is posted.
void commitNow(FieldLink* link, QWidget* widget)
{
    link->userChanged();
    runGuarded(widget, [link] { link->commit(); });
}

QDate dateOf(const QVariant& value)
{
    if (value.typeId() == QMetaType::QDate)
        return value.toDate();
    return text::parseDate(value.toString().trimmed());
}

} // namespace

FieldLink* bind(QLineEdit* edit, DataSource& source, const QString& field, const QString& format)
{
    // An edit shows as many characters as its field holds, up to the 20 digits of an account number; longer texts
    // (names, purposes) scroll in the edit rather than widen the form.
    constexpr int kMostChars = 20;
    // The field's format, with the edit's own display pattern when it was given one.
    const auto formatOf = [source = QPointer<DataSource>(&source), field, format] {
        FieldFormat f = fieldFormat(source, field);
        if (!format.isEmpty())
            f.display = format;
        return f;
    };
    auto* link = new FieldLink(
        edit, source, field,
        [edit, formatOf](const CursorField& f) { return parseFormatted(edit->text(), f, formatOf()); },
        [edit, formatOf](const QVariant& v, const CursorField& f) {
            const FieldFormat format = formatOf();
            fitToField(edit, f, format.display, kMostChars);
            const bool typing = edit->hasFocus() && (!format.edit.isEmpty() || !format.mask.isEmpty());
            const QString text = typing ? editedText(v, format) : shownText(v, format);
            if (edit->text() == text)
                return;
            edit->setText(text);
            edit->setCursorPosition(0);   // a long name shows its start, not its end
        });
    QObject::connect(edit, &QLineEdit::textEdited, link, &FieldLink::userChanged);
    QObject::connect(edit, &QLineEdit::editingFinished, link, &FieldLink::commitLeaving);
    return link;
}

FieldLink* bind(QPlainTextEdit* edit, DataSource& source, const QString& field)
{
    auto* link = new FieldLink(
        edit, source, field,
        [edit](const CursorField& f) {
            return parseInput(edit->toPlainText().replace(u'\n', QStringLiteral("\r\n")), f);
        },
        [edit](const QVariant& v, const CursorField&) {
            edit->setPlainText(displayText(v).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
        });
    QObject::connect(edit, &QPlainTextEdit::textChanged, link, &FieldLink::userChanged);
    // The text is handed over when the row is posted, or at once when the user leaves the edit.
    QObject::connect(qApp, &QApplication::focusChanged, link, [link, edit](QWidget* old, QWidget*) {
        if (old == edit)
            link->commitLeaving();
    });
    return link;
}

FieldLink* bind(QCheckBox* box, DataSource& source, const QString& field)
{
    auto* link = new FieldLink(
        box, source, field, [box](const CursorField&) { return QVariant(box->isChecked()); },
        [box](const QVariant& v, const CursorField&) { box->setChecked(v.toBool()); });
    QObject::connect(box, &QCheckBox::clicked, link, [link, box] { commitNow(link, box); });
    return link;
}

FieldLink* bind(QComboBox* box, DataSource& source, const QString& field)
{
    auto* link = new FieldLink(
        box, source, field, [box](const CursorField& f) { return parseInput(box->currentText(), f); },
        [box](const QVariant& v, const CursorField&) { showStored(box, v); });
    followItems(box, link, [link] { link->load(); });
    QObject::connect(box, &QComboBox::activated, link, [link, box] { commitNow(link, box); });
    if (box->lineEdit())
        QObject::connect(box->lineEdit(), &QLineEdit::textEdited, link, &FieldLink::userChanged);
    return link;
}

FieldLink* bind(QDateEdit* picker, DataSource& source, const QString& field)
{
    picker->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    if (picker->specialValueText().isEmpty())
        picker->setSpecialValueText(QStringLiteral(" "));   // the minimum date stands for a blank field
    auto* link = new FieldLink(
        picker, source, field,
        [picker](const CursorField& f) -> QVariant {
            const QDate d = picker->date();
            if (d == picker->minimumDate())
                return {};
            if (f.type == 'D' || f.type == '@')
                return d;
            return text::formatDate(d);
        },
        [picker](const QVariant& v, const CursorField&) {
            const QDate d = dateOf(v);
            picker->setDate(d.isValid() ? d : picker->minimumDate());
        });
    QObject::connect(picker, &QDateEdit::dateChanged, link, [link, picker] { commitNow(link, picker); });
    return link;
}

FieldLink* bind(RadioGroup* group, DataSource& source, const QString& field)
{
    auto* link = new FieldLink(
        group, source, field,
        [group](const CursorField& f) { return parseInput(group->valueOf(group->itemIndex()), f); },
        [group](const QVariant& v, const CursorField&) { group->setItemIndex(group->indexOfValue(displayText(v))); });
    QObject::connect(group, &RadioGroup::changed, link, [link, group] { commitNow(link, group); });
    return link;
}

} // namespace ui
