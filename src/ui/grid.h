// The data-aware grid: a Qt table view over a data source, with captions, column order and widths, display
// formats, calculated and lookup columns. Its current row is the source's current row, both ways. Rows are
// read only as the view shows them, so a table of any size opens at once.
// What is typed into a cell goes into the row it was typed into: the row is posted when the user leaves it
// (another row, Enter, the navigator's post) and cancelled by Esc; no message is ever raised from inside a cell
// editor's commit, so a refusal cannot re-enter the editor. A value the field refuses stays in its cell, marked,
// and keeps the row from being posted until the user corrects it or cancels the edit.
// A double-click is a pick: whoever hears `doubleClicked` hears it only on a stored record (see
// mouseDoubleClickEvent), so no window can pick a new row nobody typed into, nor the record behind it.
// The cell the cursor stands on is where the keys go: a click that drops a new row nobody typed into (the rows below
// it move up) leaves the cursor on the cell clicked, its record and its column; keys typed where no typing is taken
// change nothing, the current row included.
#pragma once

#include "ui/grid_columns.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QPointer>
#include <QTableView>
#include <exception>
#include <utility>

namespace ui {

class CellDelegate;

class GridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit GridModel(QObject* parent = nullptr);

    // True for a cell that holds a text its field refused.
    static constexpr int RefusedRole = Qt::UserRole + 1;

    void setDataSource(DataSource* source);
    DataSource* dataSource() const { return source_; }
    // No columns given: every field of the source, in field order.
    void setColumns(const QList<Column>& columns);
    const QList<Column>& columns() const { return columns_; }
    void setColumnVisible(const QString& field, bool visible);
    void setReadOnly(bool on) { readOnly_ = on; }
    bool readOnly() const { return readOnly_; }
    // Position among the shown columns of the column of `field`, or -1.
    int columnOf(const QString& field) const;
    const Column* columnAt(int shown) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    // Sets the value in the row being edited (beginning the edit of a row browsed); never moves nor posts. A value
    // the field refuses is shown as an error once the editor's commit is over, or kept for takeFailure(); its text
    // stays in the cell (see refusal()).
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    // While held, setData keeps its failure for takeFailure() rather than showing it.
    void holdFailures(bool on) { holdFailures_ = on; }
    std::exception_ptr takeFailure() { return std::exchange(failure_, nullptr); }
    // A failure of a commit is waiting to be shown or taken.
    bool failurePending() const { return failure_ != nullptr; }
    // Why the field refused the text left in a cell of the row being edited (the leftmost such cell); null when
    // every typed value was taken.
    std::exception_ptr refusal() const;
    // The shown column of that cell, or -1.
    int refusedColumn() const;

private:
    struct Refused {
        QString text;
        std::exception_ptr why;
    };

    void rebuild();
    void showFailureLater();
    void forgetRefusals();
    const Refused* refusedAt(const QModelIndex& index) const;
    QVariant cellData(const QModelIndex& index, int role) const;
    QVariant valueAt(int row, const Column& column, int field) const;

    QPointer<DataSource> source_;
    QList<Column> columns_;
    bool autoColumns_ = true;
    bool readOnly_ = false;
    QList<int> shown_;          // indexes into columns_ of the visible columns
    QList<int> fieldOfShown_;   // source field index of each shown column, -1 for calculated ones
    int rows_ = 0;              // the source's rows as the view was told of them
    QHash<int, Refused> refused_; // by source field, in the row being edited
    std::exception_ptr failure_;
    bool holdFailures_ = false;
    bool failureQueued_ = false;
};

class Grid : public QTableView {
    Q_OBJECT
public:
    explicit Grid(QWidget* parent = nullptr);

    void setDataSource(DataSource* source);
    DataSource* dataSource() const { return model_->dataSource(); }
    void setColumns(const QList<Column>& columns);
    void setColumnVisible(const QString& field, bool visible);
    void setReadOnly(bool on);
    // Down on the last row, and Tab past the last cell of the last row, append a new row below it (off by default:
    // only where the window lets rows be added so).
    void setAppendsPastEnd(bool on) { appendsPastEnd_ = on; }
    // The column the cursor sits in, as searches use it.
    void setCurrentField(const QString& field);
    QString currentField() const;
    GridModel* gridModel() const { return model_; }
    // The cell editor open, or null.
    QWidget* openEditor() const;
    using QTableView::edit;

protected:
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    // Esc cancels the edit of the current record, as in every data-aware widget; Enter stores it wherever the cursor
    // stands; Down on the last row appends where the window lets it (a new row nobody typed into stays the last).
    // Tab and Shift+Tab: see tabTo().
    void keyPressEvent(QKeyEvent* event) override;
    // A key typed into a cell begins the edit of its row before the editor opens, so that a refusal is shown
    // before anything is typed.
    bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override;
    // Enter in a cell editor stores the row, Esc cancels its edit; both once the editor is gone. Tab out of a cell
    // whose text the field refused leaves the cursor on it, so the keys typed next correct it.
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;
    // The row is left first as for any button acting on the record (DataSource::settleOnRecord): a new row nobody
    // typed into is dropped, a typed one stored, a refused one told and kept. Only then, and only on a stored
    // record, the grid tells of the double-click, on the record the grid stands on; otherwise it tells nothing.
    // Where no one hears it, the second click of a double-click whose first click dropped a new row stays on the
    // record the first one went to, whatever record the rows moved under the mouse.
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void commitData(QWidget* editor) override;
    // A press whose move re-read the rows (a new row nobody typed into dropped, the rows below it one up) has put the
    // cursor on the record clicked; dragging on from there would take it to the record that now stands under the
    // mouse, another one, so the press selects nothing more.
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    // Keys typed where no typing is taken (a read-only grid or column) do nothing: the view would go to the next row
    // whose value begins with them, and a button acting on the current record would act on a record the user never
    // chose.
    void keyboardSearch(const QString& search) override;

private:
    void followSource();
    void reselect();
    // The column the cursor stands in; the one it stood in last while the rows are read anew, so that a move that
    // re-reads them (a new row dropped, a row stored and put in its place in the order) keeps the column gone to.
    int cursorColumn() const;
    void applyWidths();
    // Hands the open editor's text to the row and closes the editor; throws what the field refused, now or before.
    void takeInput();
    // The current row is the last one, and the grid appends below it.
    bool appendsHere() const;
    // Leaves the row as moving off it does and appends a new one, unless the row is a new one nobody typed into;
    // false when the row was refused (the refusal shown).
    bool appendRow();
    // The cell Tab (forward) or Shift+Tab goes to from the current one: the next cell of the row, else the first
    // cell of the next row (the last of the previous one). Past the last row it is the first editable cell of a
    // row appended where the grid appends; otherwise the cursor stays where it is: it never goes round to
    // another record, where what is typed next would land.
    QModelIndex tabTo(bool forward);
    // Puts the cursor on the cell Tab goes to; where that leaves the row and the row is refused, back on `from`.
    void tabOnTo(const QModelIndex& to, const QModelIndex& from);
    // Enter: the row is stored as leaving it stores it (DataSource::settle); refused, the cursor goes to the cell.
    void storeRow();
    // The grid shows a row the source began on its own (a button's "Новый", the navigator's insert): the focus
    // goes to its first editable cell, so what is typed next lands in it.
    void takeNewRow(int row);
    int firstEditableColumn(int row) const;
    void dropEditor();

    GridModel* model_;
    CellDelegate* delegate_;
    bool following_ = false;
    bool changingCurrent_ = false;
    bool committing_ = false;
    bool appendsPastEnd_ = false;
    bool appending_ = false;   // the grid itself is appending a row
    int column_ = 0;           // the column of the cell the cursor went to last
    bool pressing_ = false;    // a mouse press is being handled
    bool rowsReadByPress_ = false; // the last press's move re-read the rows: other records are under the mouse now
};

} // namespace ui
