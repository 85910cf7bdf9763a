// Pieces the securities windows build their forms from: calendars, framed panels, grid columns, rows of widgets,
// memos bound to a text field, and the current record's values as the windows' checks read them.
#pragma once

#include "ui/grid_columns.h"

#include <QString>
#include <QVariant>
#include <initializer_list>

class QDateEdit;
class QFrame;
class QPlainTextEdit;
class QWidget;

namespace ui {
class DataSource;
}

namespace securities {

// A calendar with its popup, showing dd.mm.yyyy.
QDateEdit* calendar(QDateEdit* edit);
QFrame* framedPanel(QFrame* frame);
ui::Column gridColumn(const char* field, const char* caption, const char* format = "");
// The widgets side by side on one line of a form.
QWidget* formRow(QWidget* parent, std::initializer_list<QWidget*> widgets);
// A memo bound to a text field and limited to `limit` characters (0: the field's width); what was typed is taken
// when the row is posted.
void bindMemo(QPlainTextEdit* memo, ui::DataSource& source, const QString& field, int limit = 0);

// True when the source is open on a current record.
bool hasCurrentRecord(const ui::DataSource& source);
// A field of the current record as the checks read it: text without surrounding blanks, dates dd.mm.yyyy, ""
// when blank or when there is no current record.
QString currentText(const ui::DataSource& source, const QString& field);

} // namespace securities
