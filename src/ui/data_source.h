// A data source: the one place a window's data-aware widgets meet their cursor. It moves the current row,
// edits, posts and cancels through the cursor and tells every bound widget and grid what changed.
#pragma once

#include "ui/cursor.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>
#include <vector>

namespace ui {

class FieldLink;

// Checks a window runs in its table's own events (BeforePost, BeforeDelete, ...). A check that refuses shows
// its message and throws (ui::Abort when the message was already shown): a refused post keeps the row in edit
// with what was typed and writes nothing, a refused edit, insert or delete is not begun, and the operation that
// asked for it stops.
struct DataEvents {
    std::function<void()> beforeEdit{};
    // The row's edit began: it is locked and read again, so the check sees the record as stored. A refusal takes
    // the edit back and the rows are read again as stored, the record kept current while it is listed.
    std::function<void()> afterEdit{};
    std::function<void()> beforeInsert{};
    // A new row began: the values it starts with (a code, a date, a hint to type over). They are not what the user
    // typed: a new row holding nothing else is dropped when the user leaves it.
    std::function<void()> newRecord{};
    std::function<void()> beforePost{};
    // Inside the delete's dbf::Transaction: a record it locks stays locked until the mark is written.
    std::function<void()> beforeDelete{};
    // After a row was written; what it throws is reported, the row stays written.
    std::function<void()> afterPost{};
};

// Whose values a new row is given when it begins. Starting values (a code, a date, a hint to type over) leave it a
// row nobody typed into: it is dropped when left untouched. The user's values (the week a button adds because the
// user asked for it) make it the user's row: it is stored however it is left, as a row typed into is.
enum class NewValues { Starting, Users };

class DataSource : public QObject {
    Q_OBJECT
public:
    explicit DataSource(QObject* parent = nullptr);
    ~DataSource() override;

    // Binds the source to a cursor (a pending edit of the previous one is cancelled); null closes it.
    void open(std::unique_ptr<Cursor> cursor);
    void close();
    bool active() const { return cursor_ != nullptr; }
    Cursor* cursor() const { return cursor_.get(); }
    const QList<CursorField>& fields() const { return fields_; }
    int fieldIndex(const QString& name) const;   // letter case ignored; -1 when absent
    int requireField(const QString& name) const;  // the same, but throws std::runtime_error when absent

    // Rows as the grid shows them: a row being inserted is a row of its own, standing where the current row stood
    // (which moves one down) until it is posted or cancelled.
    int rowCount() const;
    int currentRow() const;
    bool isEmpty() const { return rowCount() == 0; }
    // Moving to another row first leaves the row being edited (see settle()), as a data-aware form does, then goes
    // to the record that stood at `row` wherever the post put it. Staying on the row posts nothing. A refused post
    // throws and stays on the row, still in edit.
    void moveTo(int row);
    void first() { moveTo(0); }
    void prior() { moveTo(currentRow() - 1); }
    void next() { moveTo(currentRow() + 1); }
    void last() { moveTo(rowCount() - 1); }

    // Values of the current row (the edited values while editing); invalid when blank or inactive.
    QVariant value(int field) const;
    QVariant value(const QString& field) const;
    // A row's stored value; the row being inserted has only its edited values.
    QVariant value(int row, int field) const;
    // A row's value as the grid shows it: the edited value for the row being edited, the stored one otherwise.
    QVariant shownValue(int row, int field) const;
    // Starts editing the current row when browsing (inserting into an empty source).
    void setValue(const QString& field, const QVariant& value);
    void setValue(int field, const QVariant& value);

    EditState state() const;
    bool editing() const { return state() != EditState::Browse; }
    // The row being edited holds a value set since its edit or insert began, beyond a new row's starting values; a
    // new row given the user's values (NewValues::Users) holds them from the start.
    bool modified() const { return editing() && modified_; }
    bool canModify() const;
    void setEvents(DataEvents events) { events_ = std::move(events); }
    void setReadOnly(bool on);   // bound widgets then never start an edit
    bool readOnly() const { return readOnly_; }
    void edit();
    // A new row where the current row stands (it moves one down); append() puts it below the last row. The row
    // being edited is left first (see settle()). `values` sets what this new row is given beyond
    // DataEvents::newRecord; `whose` tells whether they are starting values or the user's (see NewValues).
    void insert(const std::function<void()>& values = {}, NewValues whose = NewValues::Starting);
    void append(const std::function<void()>& values = {}, NewValues whose = NewValues::Starting);
    // Bound widgets and open cell editors hand over what was typed, then the cursor writes the row.
    void post();
    // Leaves the row being edited as moving off it does: what bound widgets and cell editors hold is taken, a new
    // row nobody set a value in is dropped, any other edit is posted. Throws what refuses a typed value or the post;
    // the row then stays in edit with what was typed.
    void settle();
    // What a button acting on the current record, or picking from it, does first (a double-click, a picker's "ОК",
    // "Копия", "В Архив", a state step): leaves the row being edited as settle() does, then tells whether a stored
    // record is current. A new row nobody typed into is the record the user pointed at, yet no stored record: it is
    // dropped and false is returned, so the button acts on no record at all, never on the one the grid falls back
    // to. A new row typed into is stored and acted on. False also when the source is closed or no record is left;
    // the button then does nothing more. Throws what settle() does (the row stays in edit with what was typed).
    // A button opening a picker FOR the current row does not call it: the row is left as it stands, a new one
    // included, and the pick writes into it (ui::writeRecord), its post running the table's checks.
    bool settleOnRecord();
    // What a button opening a picker FOR the row being edited does first where the row is stored before the pick:
    // what was typed is posted (a refusal thrown, the row kept in edit), but a new row nobody typed into stays as
    // it is, for the pick to fill, never dropped for the record behind it. True when a row stands for the pick, a
    // new one included; false when the source is closed or holds no row.
    bool storeTyped();
    // What a window opened by a handler of another does first (Window::setVisible): what bound widgets and cell
    // editors hold is handed to the row, nothing posted, so a text the row refuses is told before anything opens.
    // Throws what refuses a typed text; the row then stays in edit with it.
    void takeTyped() { takeInput(); }
    // A check refusing the row because of one field (a code the row cannot be stored without) names that field
    // before it throws, so that the window showing the row puts the keyboard on it. Each post forgets the last one.
    void markRefusedField(const QString& field) { refusedField_ = field; }
    const QString& refusedField() const { return refusedField_; }
    void cancel();
    // Deletes the current row (DataEvents::beforeDelete first, in the delete's transaction). Refused or failed, the
    // rows are read again as stored, the record kept current while it is listed (see writeKeepingRecord).
    void remove();
    // Re-reads rows and position after the cursor was changed or moved behind the source's back.
    void refresh();
    // Runs `write`, which stores the current record within a transaction of its own. When it throws, that transaction
    // was rolled back, the record written back behind the source's back, and the post may have moved the rows off it
    // (the record left the filter or moved in the order): the rows are read again as stored and the record current
    // before is current again while it is listed, so that what the user does next concerns the record they chose.
    // A row `write` left in edit stays so. What `write` threw goes on; a failure of the re-reading gives way to it.
    void writeKeepingRecord(const std::function<void()>& write);

    // Bound widgets register so that post() takes what they hold; done by the bind() functions.
    void addLink(FieldLink* link);
    void removeLink(FieldLink* link);
    // A widget whose editor may hold typed text the row has not taken yet (a grid's cell editor) registers how
    // to hand it over; post(), moves and insert() call it first. It throws when the text cannot be taken.
    void addInput(QObject* owner, std::function<void()> take);
    void removeInput(QObject* owner);

signals:
    // Rows were re-read: opened, closed, refreshed, a row added, removed or moved by the order.
    void rowsReset();
    // An insert began: the new row stands at `row` and is current, the rows from there on moved one down.
    void rowInserted(int row);
    // One row was rewritten in place.
    void rowChanged(int row);
    // The current row changed (-1 when none).
    void currentRowChanged(int row);
    // The current row's values may differ (moved, edited, posted, cancelled, reset).
    void dataChanged();
    void stateChanged(ui::EditState state);
    // Storing the row being edited was refused: a typed value its field cannot hold, or the post (its checks, the
    // table). The row stays in edit with what was typed; the window showing it puts the keyboard there.
    void editRefused();

private:
    struct Input {
        QPointer<QObject> owner;
        std::function<void()> take;
    };

    Cursor& need() const;
    bool inserting() const;
    int insertRow() const;
    int cursorRow(int row) const;
    void takeInput();
    void beginInsert(bool below, const std::function<void()>& values, NewValues whose);
    void afterWrite(int rowsBefore, int rowBefore);
    void reread(qint64 record);

    std::unique_ptr<Cursor> cursor_;
    QList<CursorField> fields_;
    QHash<QString, int> fieldIndex_;   // upper-case name -> position
    std::vector<FieldLink*> links_;
    std::vector<Input> inputs_;
    bool readOnly_ = false;
    bool modified_ = false;
    QString refusedField_;
    bool appending_ = false;         // the row being inserted stands below the last row
    bool settingDefaults_ = false;   // newRecord runs: its values leave the row unmodified
    DataEvents events_;
};

} // namespace ui
