// Widgets bound to one field of a data source: they show the current row's value, start an edit when the
// user changes them, and hand the value over when the row is posted.
//   ui::bind(DBEdit1, DataSource1, "SIM");
#pragma once

#include "ui/data_source.h"

#include <QObject>
#include <QPointer>
#include <exception>
#include <functional>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QKeyEvent;
class QLineEdit;
class QPlainTextEdit;

namespace ui {

class RadioGroup;

class FieldLink : public QObject {
    Q_OBJECT
public:
    // Reads the widget's value in the field's terms (may throw on bad input) / shows a value in the widget.
    using Read = std::function<QVariant(const CursorField&)>;
    using Show = std::function<void(const QVariant&, const CursorField&)>;

    FieldLink(QWidget* widget, DataSource& source, const QString& field, Read read, Show show);
    ~FieldLink() override;

    const QString& field() const { return field_; }
    QWidget* widget() const { return widget_; }
    DataSource* source() const { return source_; }
    // The widget holds a text its field refused, not yet corrected nor taken back.
    bool refused() const { return refused_ && modified_; }
    // How messages name the field: the widget's accessible name, else the text of the label whose buddy it
    // is, else the field's name.
    QString caption() const;
    // The user changed the widget: start editing the row (a refusal is shown by the window's dispatch).
    void userChanged();
    // Writes what the widget holds into the row being edited, when the user changed it. A value the field
    // cannot hold throws std::runtime_error naming the field (see caption()).
    void commit();
    // The same as the user leaves the widget: a refusal is shown once the event is over, unless what the user did
    // next (a button that posts the row) took the value again and showed the refusal itself. Nothing when the focus
    // went to another window (a box, say): the user has not left the widget.
    void commitLeaving();
    // Shows the current row's value (empty and disabled input when the source is closed or the field absent).
    void load();
    // The data source is going away.
    void detach();

protected:
    // Esc in the widget cancels the edit of the row (see cancelsEdit).
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<QWidget> widget_;
    DataSource* source_;
    QString field_;
    Read read_;
    Show show_;
    bool modified_ = false;
    bool refused_ = false;
    bool loading_ = false;
    std::exception_ptr leavingFailure_;   // shown later by commitLeaving, unless a commit since took it
};

// The edit shows the value by the display pattern `format` ("#,#.00" for amounts), from its first character,
// and is at least wide enough for a value of its field of up to 12 characters (codes, dates, amounts).
FieldLink* bind(QLineEdit* edit, DataSource& source, const QString& field, const QString& format = {});
// A text of several lines: stored lines end with CR LF, the edit shows them as lines.
FieldLink* bind(QPlainTextEdit* edit, DataSource& source, const QString& field);
FieldLink* bind(QCheckBox* box, DataSource& source, const QString& field);
// The field holds the chosen item's text (an editable combo box takes typed text too).
FieldLink* bind(QComboBox* box, DataSource& source, const QString& field);
// A date field, or a text field holding "dd.mm.yyyy".
FieldLink* bind(QDateEdit* picker, DataSource& source, const QString& field);
// The field holds the value of the chosen item (see RadioGroup::setValues).
FieldLink* bind(RadioGroup* group, DataSource& source, const QString& field);

// True for a plain Esc while the source edits or inserts a row: the key that cancels that edit.
bool cancelsEdit(const QKeyEvent* event, const DataSource* source);

// Runs fn as a handler of the window that holds `widget`, so a failure is shown and stops only fn.
void runGuarded(QWidget* widget, const std::function<void()>& fn);

} // namespace ui
