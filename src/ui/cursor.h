// The small cursor interface the data-aware widgets stand on: rows in the cursor's order, read by number
// without moving the current row, and editing of the current row. Tables and live query results adapt to it.
#pragma once

#include <QList>
#include <QString>
#include <QVariant>

namespace ui {

enum class EditState { Browse, Edit, Insert };

// type is the dBase type letter (C N F D L M I ...); widths as stored.
struct CursorField {
    QString name;
    char type = 'C';
    int width = 0;
    int decimals = 0;
};

class Cursor {
public:
    virtual ~Cursor() = default;

    virtual QList<CursorField> fields() const = 0;
    virtual int rowCount() const = 0;
    // A stored value: invalid QVariant when blank, otherwise QString, double, qint64, QDate or bool.
    // Reading a row never moves the current row nor disturbs an edit.
    virtual QVariant value(int row, int field) const = 0;
    // A value of the current row, or of the row being edited or inserted; invalid when there is none.
    virtual QVariant currentValue(int field) const = 0;

    virtual int currentRow() const = 0; // -1 when there are no rows; while inserting, the row current before
    virtual void setCurrentRow(int row) = 0;
    // The record behind a row, which keeps its identity when the rows are read again (a record number); 0 when
    // the cursor cannot tell. rowOfRecord finds it among the rows, -1 when it is not there.
    virtual qint64 recordOf(int row) const
    {
        (void)row;
        return 0;
    }
    virtual int rowOfRecord(qint64 record) const
    {
        for (int row = 0; record > 0 && row < rowCount(); ++row)
            if (recordOf(row) == record)
                return row;
        return -1;
    }

    virtual bool canModify() const = 0;
    virtual EditState state() const = 0;
    virtual void edit() = 0;              // the current row; may refuse (a lock held elsewhere) by throwing
    virtual void insert() = 0;            // a new row, current until posted or cancelled
    virtual void setValue(int field, const QVariant& value) = 0;   // while editing
    virtual void post() = 0;              // the posted row stays current where the order puts it
    virtual void cancel() = 0;
    virtual void remove() = 0;            // the current row; the next one becomes current
    // Rows and current position re-read after changes made around the cursor (by handlers, other copies).
    virtual void reload() = 0;
};

} // namespace ui
