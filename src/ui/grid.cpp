// Grid model and view over a data source.
#include "ui/grid.h"

#include "ui/display_format.h"
#include "ui/field_link.h"
#include "ui/sizing.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <algorithm>

namespace ui {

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
        connect(source_, &DataSource::rowChanged, this, [this](int row) {
            emit dataChanged(index(row, 0), index(row, columnCount() - 1));
        });
        connect(source_, &DataSource::dataChanged, this, [this] {
            if (source_->editing() && source_->currentRow() >= 0)
                emit dataChanged(index(source_->currentRow(), 0), index(source_->currentRow(), columnCount() - 1));
        });
    }
    rebuild();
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
    return parent.isValid() || !source_ ? 0 : source_->rowCount();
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
    bool done = false;
    runGuarded(qobject_cast<QWidget*>(QObject::parent()), [&] {
        source_->moveTo(index.row());
        source_->setValue(field, parseFormatted(value.toString(), source_->fields()[field],
                                                columnFormat(source_, columns_[shown_[index.column()]])));
        done = true;
    });
    return done;
}

Grid::Grid(QWidget* parent) : QTableView(parent), model_(new GridModel(this))
{
    setModel(model_);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->hide();
    horizontalHeader()->setHighlightSections(false);
    connect(model_, &QAbstractItemModel::modelReset, this, [this] {
        applyWidths();
        followSource();
    });
}

void Grid::setDataSource(DataSource* source)
{
    if (DataSource* old = model_->dataSource())
        disconnect(old, nullptr, this, nullptr);
    model_->setDataSource(source);
    if (source)
        connect(source, &DataSource::currentRowChanged, this, &Grid::followSource);
    followSource();
}

void Grid::setColumns(const QList<Column>& columns)
{
    model_->setColumns(columns);
}

void Grid::setColumnVisible(const QString& field, bool visible)
{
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

// A column is as wide as its caption and the widest value its field shows (see widestText), unless the window
// set its width; a calculated column is sized by its chars, or for a short text.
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
            const QString caption = model_->headerData(i, Qt::Horizontal, Qt::DisplayRole).toString();
            width = std::max(fontMetrics().horizontalAdvance(widest) + kCellPadding,
                             header.horizontalAdvance(caption) + kHeaderPadding);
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
        const QModelIndex index = model_->index(row, std::max(currentIndex().column(), 0));
        setCurrentIndex(index);
        scrollTo(index);
    }
    following_ = false;
}

void Grid::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    QTableView::currentChanged(current, previous);
    DataSource* source = model_->dataSource();
    if (following_ || !source || !current.isValid() || current.row() == source->currentRow())
        return;
    runGuarded(this, [&] { source->moveTo(current.row()); });
    if (source->currentRow() != current.row())
        QMetaObject::invokeMethod(this, &Grid::followSource, Qt::QueuedConnection);
}

void Grid::keyPressEvent(QKeyEvent* event)
{
    DataSource* source = model_->dataSource();
    if (cancelsEdit(event, source)) {
        runGuarded(this, [source] { source->cancel(); });
        return;
    }
    QTableView::keyPressEvent(event);
}

} // namespace ui
