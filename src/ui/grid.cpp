// Grid model and view over a data source.
#include "ui/grid.h"

#include "ui/display_format.h"
#include "ui/field_link.h"
#include "ui/sizing.h"

#include <QBrush>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMetaMethod>
#include <QMouseEvent>
#include <QScopedValueRollback>
#include <QStyledItemDelegate>
#include <algorithm>

namespace ui {

// The grid's delegate, which knows the cell editor it has open.
class CellDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
        open_ = editor;
        return editor;
    }
    void destroyEditor(QWidget* editor, const QModelIndex& index) const override
    {
        if (open_ == editor)
            open_ = nullptr;
        QStyledItemDelegate::destroyEditor(editor, index);
    }
    QWidget* openEditor() const { return open_; }

protected:
    // A refused text stays marked in the current cell too.
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        if (index.data(GridModel::RefusedRole).toBool()) {
            option->palette.setColor(QPalette::Highlight, QColor(176, 32, 32));
            option->palette.setColor(QPalette::HighlightedText, Qt::white);
        }
    }

private:
    mutable QPointer<QWidget> open_;
};

namespace {

bool isNumeric(char type)
{
    return QByteArrayView("NFIO+").contains(type);
}

// The format of the column's field, with the column's own display pattern where it has one.
FieldFormat columnFormat(const DataSource* source, const Column& column)
{
    FieldFormat format = column.field.isEmpty() ? FieldFormat{} : fieldFormat(source, column.field);
    if (!column.format.isEmpty())
        format.display = column.format;
    return format;
}

} // namespace

GridModel::GridModel(QObject* parent) : QAbstractTableModel(parent) {}

void GridModel::setDataSource(DataSource* source)
{
    if (source_)
        disconnect(source_, nullptr, this, nullptr);
    source_ = source;
    if (source_) {
        connect(source_, &DataSource::rowsReset, this, &GridModel::rebuild);
        connect(source_, &DataSource::rowInserted, this, [this](int row) {
            beginInsertRows({}, row, row);
            ++rows_;
            endInsertRows();
        });
        connect(source_, &DataSource::rowChanged, this, [this](int row) {
            emit dataChanged(index(row, 0), index(row, columnCount() - 1));
        });
        connect(source_, &DataSource::dataChanged, this, [this] {
            if (source_->editing() && source_->currentRow() >= 0)
                emit dataChanged(index(source_->currentRow(), 0), index(source_->currentRow(), columnCount() - 1));
        });
        // A refused text belongs to its edit: posted or cancelled, the cell shows the row again.
        connect(source_, &DataSource::stateChanged, this, [this](EditState state) {
            if (state == EditState::Browse)
                forgetRefusals();
        });
    }
    rebuild();
}

void GridModel::forgetRefusals()
{
    if (refused_.isEmpty())
        return;
    refused_.clear();
    if (source_ && source_->currentRow() >= 0 && source_->currentRow() < rows_)
        emit dataChanged(index(source_->currentRow(), 0), index(source_->currentRow(), columnCount() - 1));
}

const GridModel::Refused* GridModel::refusedAt(const QModelIndex& index) const
{
    if (refused_.isEmpty() || index.row() != source_->currentRow() || !source_->editing())
        return nullptr;
    const auto found = refused_.constFind(fieldOfShown_[index.column()]);
    return found == refused_.constEnd() ? nullptr : &*found;
}

std::exception_ptr GridModel::refusal() const
{
    if (refused_.isEmpty() || !source_ || !source_->editing())
        return nullptr;
    const int column = refusedColumn();
    return column >= 0 ? refused_.value(fieldOfShown_[column]).why : refused_.begin()->why;
}

int GridModel::refusedColumn() const
{
    if (refused_.isEmpty() || !source_ || !source_->editing())
        return -1;
    for (int column = 0; column < fieldOfShown_.size(); ++column)
        if (refused_.contains(fieldOfShown_[column]))
            return column;
    return -1;
}

void GridModel::setColumns(const QList<Column>& columns)
{
    autoColumns_ = columns.isEmpty();
    columns_ = columns;
    rebuild();
}

void GridModel::setColumnVisible(const QString& field, bool visible)
{
    for (Column& c : columns_)
        if (c.field.compare(field, Qt::CaseInsensitive) == 0)
            c.visible = visible;
    rebuild();
}

void GridModel::rebuild()
{
    beginResetModel();
    if (autoColumns_) {
        columns_.clear();
        if (source_)
            for (const CursorField& f : source_->fields()) {
                Column column;
                column.field = f.name;
                columns_.append(column);
            }
    }
    shown_.clear();
    fieldOfShown_.clear();
    for (int i = 0; i < columns_.size(); ++i) {
        if (!columns_[i].visible)
            continue;
        shown_.append(i);
        fieldOfShown_.append(columns_[i].field.isEmpty() || !source_ ? -1 : source_->fieldIndex(columns_[i].field));
    }
    rows_ = source_ ? source_->rowCount() : 0;
    if (!source_ || !source_->editing())
        refused_.clear();
    endResetModel();
}

int GridModel::columnOf(const QString& field) const
{
    for (int i = 0; i < shown_.size(); ++i)
        if (columns_[shown_[i]].field.compare(field, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

const Column* GridModel::columnAt(int shown) const
{
    return shown >= 0 && shown < shown_.size() ? &columns_[shown_[shown]] : nullptr;
}

int GridModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() || !source_ ? 0 : rows_;
}

int GridModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(shown_.size());
}

QVariant GridModel::valueAt(int row, const Column& column, int field) const
{
    if (column.calculate)
        return column.calculate(RowValues(*source_, row));
    return field < 0 ? QVariant() : source_->shownValue(row, field);
}

QVariant GridModel::data(const QModelIndex& index, int role) const
{
    if (!source_ || !index.isValid())
        return {};
    // A damaged record must not take the view down while it paints: its cell says so instead.
    try {
        return cellData(index, role);
    } catch (const std::exception& e) {
        return role == Qt::DisplayRole ? QStringLiteral("#ОШИБКА")
             : role == Qt::ToolTipRole ? QVariant(QString::fromUtf8(e.what()))
                                       : QVariant();
    }
}

QVariant GridModel::cellData(const QModelIndex& index, int role) const
{
    const Column& column = columns_[shown_[index.column()]];
    const int field = fieldOfShown_[index.column()];
    if (const Refused* refused = refusedAt(index)) {
        // The text the field refused, as typed, until the user corrects it.
        switch (role) {
        case Qt::DisplayRole:
        case Qt::EditRole:
            return refused->text;
        case Qt::ForegroundRole:
            return QBrush(Qt::darkRed);
        case Qt::BackgroundRole:
            return QBrush(QColor(255, 214, 214));
        case RefusedRole:
            return true;
        case Qt::ToolTipRole:
            try {
                std::rethrow_exception(refused->why);
            } catch (const std::exception& e) {
                return QString::fromUtf8(e.what());
            } catch (...) {
                return {};
            }
        default:
            break;
        }
    }
    switch (role) {
    case Qt::DisplayRole:
        return shownText(valueAt(index.row(), column, field), columnFormat(source_, column));
    case Qt::EditRole:
        return editedText(valueAt(index.row(), column, field), columnFormat(source_, column));
    case Qt::TextAlignmentRole: {
        const bool numeric = field >= 0 ? isNumeric(source_->fields()[field].type)
                                        : column.calculate && valueAt(index.row(), column, field).typeId() == QMetaType::Double;
        return QVariant::fromValue((numeric ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
    }
    default:
        return {};
    }
}

QVariant GridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= shown_.size())
        return QAbstractTableModel::headerData(section, orientation, role);
    const Column& column = columns_[shown_[section]];
    return column.caption.isEmpty() ? column.field : column.caption;
}

Qt::ItemFlags GridModel::flags(const QModelIndex& index) const
{
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    if (index.isValid() && !readOnly_ && fieldOfShown_[index.column()] >= 0 && source_ && source_->canModify())
        f |= Qt::ItemIsEditable;
    return f;
}

bool GridModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (role != Qt::EditRole || !index.isValid() || !source_)
        return false;
    const int field = fieldOfShown_[index.column()];
    if (field < 0)
        return false;
    // An editor closed on the text it was given leaves the row alone: the value is not rewritten in its
    // edit form (rounded to the edit pattern, say).
    if (value.toString() == data(index, Qt::EditRole).toString())
        return true;
    // Only the row being edited takes a value: the view stands on another one only for the moment a refused
    // move takes to put it back.
    if (source_->editing() && index.row() != source_->currentRow())
        return false;
    const QString typed = value.toString();
    try {
        QVariant parsed;
        try {
            parsed = parseFormatted(typed, source_->fields()[field], columnFormat(source_, columns_[shown_[index.column()]]));
        } catch (...) {
            // Kept in the cell of the row being edited, for the user to correct; a row only stood on (an editor
            // opened by Tab) begins its edit for it, as a value taken would begin it.
            if (!source_->editing() && index.row() == source_->currentRow() && source_->canModify()) {
                try {
                    source_->edit();
                } catch (...) {
                    // The row cannot be edited (locked, refused): only the field's refusal is told.
                }
            }
            if (source_->editing() && index.row() == source_->currentRow()) {
                refused_.insert(field, {typed, std::current_exception()});
                emit dataChanged(index, index);
            }
            throw;
        }
        if (index.row() != source_->currentRow())
            source_->moveTo(index.row()); // browsing: nothing to post
        source_->setValue(field, parsed);
        if (refused_.remove(field) > 0)
            emit dataChanged(index, index);
        return true;
    } catch (...) {
        failure_ = std::current_exception();
        if (!holdFailures_)
            showFailureLater();
    }
    return false;
}

// The editor's commit runs inside the editor's own events (a key, the focus leaving it); a message box opened
// there would take the focus from the editor and commit it again. So the failure is shown once that is over,
// and one commit shows one message.
void GridModel::showFailureLater()
{
    if (failureQueued_)
        return;
    failureQueued_ = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            failureQueued_ = false;
            if (std::exception_ptr failure = takeFailure())
                runGuarded(qobject_cast<QWidget*>(QObject::parent()), [failure] { std::rethrow_exception(failure); });
        },
        Qt::QueuedConnection);
}

Grid::Grid(QWidget* parent) : QTableView(parent), model_(new GridModel(this)), delegate_(new CellDelegate(this))
{
    setModel(model_);
    setItemDelegate(delegate_);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->hide();
    horizontalHeader()->setHighlightSections(false);
    connect(model_, &QAbstractItemModel::modelReset, this, [this] {
        if (pressing_)
            rowsReadByPress_ = true;
        applyWidths();
        followSource();
    });
}

void Grid::setDataSource(DataSource* source)
{
    if (DataSource* old = model_->dataSource()) {
        disconnect(old, nullptr, this, nullptr);
        old->removeInput(this);
    }
    model_->setDataSource(source);
    if (source) {
        connect(source, &DataSource::currentRowChanged, this, &Grid::followSource);
        connect(source, &DataSource::rowInserted, this, &Grid::followSource);
        connect(source, &DataSource::rowInserted, this, &Grid::takeNewRow);
        // A cancelled edit takes with it what an open editor holds.
        connect(source, &DataSource::stateChanged, this, [this](EditState state) {
            if (state == EditState::Browse)
                dropEditor();
        });
        source->addInput(this, [this] { takeInput(); });
    }
    followSource();
}

QWidget* Grid::openEditor() const
{
    return delegate_->openEditor();
}

// A failure of an earlier commit not shown yet is thrown here with the rest: whoever asked for the input shows it,
// once.
void Grid::takeInput()
{
    if (committing_)
        return;
    if (QWidget* editor = openEditor()) {
        model_->holdFailures(true);
        commitData(editor);
        model_->holdFailures(false);
        QTableView::closeEditor(editor, QAbstractItemDelegate::NoHint);
    }
    const std::exception_ptr failure = model_->takeFailure();
    if (const std::exception_ptr refused = model_->refusal())
        std::rethrow_exception(refused);
    if (failure)
        std::rethrow_exception(failure);
}

void Grid::dropEditor()
{
    if (QWidget* editor = openEditor(); editor && !committing_)
        QTableView::closeEditor(editor, QAbstractItemDelegate::NoHint);
}

void Grid::commitData(QWidget* editor)
{
    const QScopedValueRollback<bool> committing(committing_, true);
    QTableView::commitData(editor);
}

// Other columns: the column kept across a re-reading of the rows would be another one now.
void Grid::setColumns(const QList<Column>& columns)
{
    column_ = 0;
    model_->setColumns(columns);
}

void Grid::setColumnVisible(const QString& field, bool visible)
{
    column_ = 0;
    model_->setColumnVisible(field, visible);
}

void Grid::setReadOnly(bool on)
{
    model_->setReadOnly(on);
}

void Grid::setCurrentField(const QString& field)
{
    const int column = model_->columnOf(field);
    if (column >= 0 && currentIndex().isValid())
        setCurrentIndex(model_->index(currentIndex().row(), column));
}

QString Grid::currentField() const
{
    const Column* column = model_->columnAt(currentIndex().column());
    return column ? column->field : QString();
}

// A column is as wide as its chars, or the widest value its field shows (see widestText), and at least as its
// caption while titles are shown, unless the window set its width; a calculated column without chars is sized for
// a short text.
void Grid::applyWidths()
{
    constexpr int kMostChars = 40, kCalculatedChars = 12, kCellPadding = 10, kHeaderPadding = 16;
    DataSource* source = model_->dataSource();
    const QFontMetrics header = horizontalHeader()->fontMetrics();
    for (int i = 0; i < model_->columnCount(); ++i) {
        const Column* column = model_->columnAt(i);
        int width = column->width;
        if (width <= 0) {
            const int field = source && !column->field.isEmpty() ? source->fieldIndex(column->field) : -1;
            const FieldFormat format = columnFormat(source, *column);
            QString widest = column->chars > 0 ? QString(column->chars, u'0')
                             : field >= 0      ? widestText(source->fields()[field], format.display, kMostChars)
                                               : QString(kCalculatedChars, u'0');
            if (const QString mask = format.mask.section(u';', 0, 0); mask.size() > widest.size())
                widest = QString(mask.size(), u'0');
            width = fontMetrics().horizontalAdvance(widest) + kCellPadding;
            if (!horizontalHeader()->isHidden()) {
                const QString caption = model_->headerData(i, Qt::Horizontal, Qt::DisplayRole).toString();
                width = std::max(width, header.horizontalAdvance(caption) + kHeaderPadding);
            }
        }
        setColumnWidth(i, width);
    }
}

void Grid::followSource()
{
    DataSource* source = model_->dataSource();
    const int row = source ? source->currentRow() : -1;
    following_ = true;
    if (row < 0 || model_->columnCount() == 0) {
        setCurrentIndex({});
    } else if (currentIndex().row() != row || !currentIndex().isValid()) {
        const QModelIndex index = model_->index(row, cursorColumn());
        setCurrentIndex(index);
        scrollTo(index);
    }
    following_ = false;
}

int Grid::cursorColumn() const
{
    if (currentIndex().isValid())
        return currentIndex().column();
    return std::clamp(column_, 0, std::max(model_->columnCount() - 1, 0));
}

// Selects the source's current row anew, after a click that the move put elsewhere (a refused post, a row
// that the post moved in the order); a text the row refused is the cell to correct.
void Grid::reselect()
{
    DataSource* source = model_->dataSource();
    const int row = source && source->active() ? source->currentRow() : -1;
    if (row < 0 || row >= model_->rowCount() || model_->columnCount() == 0)
        return;
    const QScopedValueRollback<bool> following(following_, true);
    const int refused = model_->refusedColumn();
    const QModelIndex index = model_->index(row, refused >= 0 ? refused : cursorColumn());
    setCurrentIndex(index);
    scrollTo(index);
}

void Grid::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    {
        // An editor left here is taken into its row; the move below posts the row, not the editor's closing.
        const QScopedValueRollback<bool> changing(changingCurrent_, true);
        QTableView::currentChanged(current, previous);
    }
    if (current.isValid())
        column_ = current.column();
    DataSource* source = model_->dataSource();
    if (following_ || !source || !current.isValid() || current.row() == source->currentRow())
        return;
    const int row = current.row();
    runGuarded(this, [source, row] { source->moveTo(row); });
    if (source->currentRow() != row)
        QMetaObject::invokeMethod(this, &Grid::reselect, Qt::QueuedConnection);
}

bool Grid::edit(const QModelIndex& index, EditTrigger trigger, QEvent* event)
{
    DataSource* source = model_->dataSource();
    // No editor opens on a row while another one is in edit (the view stands there only until it is put back).
    if (!event && source && source->editing() && index.row() != source->currentRow())
        return false;
    const bool typed = event && (editTriggers() & trigger) && state() != EditingState && index.isValid() &&
                       (model_->flags(index) & Qt::ItemIsEditable) && source && source->active();
    if (typed && (!source->editing() || index.row() != source->currentRow())) {
        const int row = index.row();
        bool begun = false;
        runGuarded(this, [source, row, &begun] {
            source->moveTo(row);
            if (source->currentRow() == row)
                source->edit();
            begun = source->editing() && source->currentRow() == row;
        });
        if (!begun) {
            QMetaObject::invokeMethod(this, &Grid::reselect, Qt::QueuedConnection);
            return false;
        }
    }
    return QTableView::edit(index, trigger, event);
}

void Grid::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint)
{
    if (hint == QAbstractItemDelegate::EditNextItem || hint == QAbstractItemDelegate::EditPreviousItem) {
        // As the view does it, but the cell gone to may have left the model when the move posted the row.
        QTableView::closeEditor(editor, QAbstractItemDelegate::NoHint);
        // The field refused what was typed: the refusal is told once the commit is over, and the keys typed after
        // it are for the refused cell, never for its neighbour.
        if (model_->failurePending() || currentIndex().data(GridModel::RefusedRole).toBool())
            return;
        const QPersistentModelIndex from(currentIndex());
        const QPersistentModelIndex to(tabTo(hint == QAbstractItemDelegate::EditNextItem));
        if (!to.isValid() || to == currentIndex())
            return;
        tabOnTo(to, from);
        if (to == currentIndex() && (to.flags() & Qt::ItemIsEditable))
            edit(to, AllEditTriggers, nullptr);
        return;
    }
    QTableView::closeEditor(editor, hint);
    DataSource* source = model_->dataSource();
    if (changingCurrent_ || !source || !source->active() || !source->editing())
        return;
    if (hint == QAbstractItemDelegate::SubmitModelCache)
        storeRow();
    else if (hint == QAbstractItemDelegate::RevertModelCache)
        runGuarded(this, [source] { source->cancel(); });
}

// What was typed is stored, a new row nobody typed into dropped; a refusal is told and the cursor goes to the
// refused cell.
void Grid::storeRow()
{
    DataSource* source = model_->dataSource();
    runGuarded(this, [source] { source->settle(); });
    if (source->active() && source->editing())
        reselect();
}

void Grid::tabOnTo(const QModelIndex& to, const QModelIndex& from)
{
    const QPersistentModelIndex back(from);
    setCurrentIndex(to);
    DataSource* source = model_->dataSource();
    if (back.isValid() && source && source->active() && source->editing() &&
        source->currentRow() != currentIndex().row()) {
        const QScopedValueRollback<bool> following(following_, true);
        setCurrentIndex(back);
    }
}

void Grid::mouseDoubleClickEvent(QMouseEvent* event)
{
    DataSource* source = model_->dataSource();
    const QModelIndex index = indexAt(event->position().toPoint());
    if (!source || !source->active() || !index.isValid() ||
        !isSignalConnected(QMetaMethod::fromSignal(&QAbstractItemView::doubleClicked))) {
        // The view would take the second click for a press on the record now under the mouse.
        if (rowsReadByPress_)
            event->accept();
        else
            QTableView::mouseDoubleClickEvent(event);
        return;
    }
    // The click before it could not leave the row in edit: that was told, and the cursor goes back to the row.
    if (source->editing() && index.row() != source->currentRow())
        return;
    bool stored = false;
    runGuarded(this, [source, &stored] { stored = source->settleOnRecord(); });
    if (!stored) {
        if (source->active() && source->editing())
            reselect();
        return;
    }
    emit doubleClicked(model_->index(source->currentRow(), index.column()));
}

void Grid::mousePressEvent(QMouseEvent* event)
{
    rowsReadByPress_ = false;
    {
        const QScopedValueRollback<bool> pressing(pressing_, true);
        QTableView::mousePressEvent(event);
    }
    // The view selected the cell now under the mouse, which after the rows moved shows another record.
    if (rowsReadByPress_)
        QMetaObject::invokeMethod(this, &Grid::reselect, Qt::QueuedConnection);
}

void Grid::mouseMoveEvent(QMouseEvent* event)
{
    if (rowsReadByPress_ && event->buttons() != Qt::NoButton) {
        event->accept();
        return;
    }
    QTableView::mouseMoveEvent(event);
}

void Grid::keyboardSearch(const QString&) {}

bool Grid::appendsHere() const
{
    const DataSource* source = model_->dataSource();
    return appendsPastEnd_ && source && source->active() && !model_->readOnly() && source->canModify() &&
           currentIndex().row() == model_->rowCount() - 1;
}

bool Grid::appendRow()
{
    DataSource* source = model_->dataSource();
    const QScopedValueRollback<bool> appending(appending_, true);
    bool left = false;
    runGuarded(this, [this, source, &left] {
        takeInput();
        if (source->state() != EditState::Insert || source->modified())
            source->append();
        left = true;
    });
    return left;
}

QModelIndex Grid::tabTo(bool forward)
{
    const QModelIndex from = currentIndex();
    const QModelIndex to = moveCursor(forward ? MoveNext : MovePrevious, Qt::NoModifier);
    const auto place = [this](const QModelIndex& index) {
        return std::pair(verticalHeader()->visualIndex(index.row()), horizontalHeader()->visualIndex(index.column()));
    };
    if (!from.isValid() || !to.isValid() || (forward ? place(to) > place(from) : place(to) < place(from)))
        return to;
    if (!forward || !appendsHere() || !appendRow())
        return from;
    const int row = model_->dataSource()->currentRow();
    return model_->index(row, firstEditableColumn(row));
}

int Grid::firstEditableColumn(int row) const
{
    for (int visual = 0; visual < model_->columnCount(); ++visual) {
        const int column = horizontalHeader()->logicalIndex(visual);
        if (!isColumnHidden(column) && (model_->flags(model_->index(row, column)) & Qt::ItemIsEditable))
            return column;
    }
    return std::max(currentIndex().column(), 0);
}

void Grid::takeNewRow(int row)
{
    if (appending_ || !isVisible() || model_->readOnly() || row < 0 || row >= model_->rowCount())
        return;
    const QModelIndex cell = model_->index(row, firstEditableColumn(row));
    if (!(model_->flags(cell) & Qt::ItemIsEditable))
        return;
    {
        const QScopedValueRollback<bool> following(following_, true);
        setCurrentIndex(cell);
        scrollTo(cell);
    }
    setFocus(Qt::OtherFocusReason);
}

void Grid::keyPressEvent(QKeyEvent* event)
{
    DataSource* source = model_->dataSource();
    if (cancelsEdit(event, source)) {
        runGuarded(this, [source] { source->cancel(); });
        return;
    }
    const bool plain = event->modifiers() == Qt::NoModifier;
    if (event->key() == Qt::Key_Down && plain && appendsHere()) {
        appendRow();
        return;
    }
    const bool tab = event->key() == Qt::Key_Tab && plain;
    if ((tab || (event->key() == Qt::Key_Backtab && !(event->modifiers() & ~Qt::ShiftModifier))) &&
        tabKeyNavigation() && currentIndex().isValid()) {
        // The view would go round from the last cell to the first and on to the next widget from there.
        const QModelIndex from = currentIndex();
        const QModelIndex to = tabTo(tab);
        if (to.isValid() && to != currentIndex())
            tabOnTo(to, from);
        event->accept();
        return;
    }
    // Enter in an open editor reaches the grid too, once the editor let it pass; the editor's closing stores the row.
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (enter && !(event->modifiers() & ~Qt::KeypadModifier) && !openEditor() && source && source->active() &&
        source->editing()) {
        storeRow();
        event->accept();
        return;
    }
    QTableView::keyPressEvent(event);
}

} // namespace ui
