// Data source: cursor moves and edits with their notifications.
#include "ui/data_source.h"

#include "platform/dbf/transaction.h"
#include "ui/field_link.h"

#include <QScopedValueRollback>
#include <algorithm>
#include <optional>
#include <stdexcept>

namespace ui {

DataSource::DataSource(QObject* parent) : QObject(parent) {}

DataSource::~DataSource()
{
    for (FieldLink* link : links_)
        link->detach();
}

void DataSource::open(std::unique_ptr<Cursor> cursor)
{
    if (cursor_ && cursor_->state() != EditState::Browse)
        cursor_->cancel();
    cursor_ = std::move(cursor);
    modified_ = appending_ = false;
    fields_ = cursor_ ? cursor_->fields() : QList<CursorField>();
    fieldIndex_.clear();
    for (int i = 0; i < fields_.size(); ++i)
        fieldIndex_.insert(fields_[i].name.toUpper(), i);
    emit rowsReset();
    emit stateChanged(state());
    emit currentRowChanged(currentRow());
    emit dataChanged();
}

void DataSource::close()
{
    open(nullptr);
}

Cursor& DataSource::need() const
{
    if (!cursor_)
        throw std::runtime_error("Набор данных закрыт");
    return *cursor_;
}

int DataSource::fieldIndex(const QString& name) const
{
    return fieldIndex_.value(name.toUpper(), -1);
}

bool DataSource::inserting() const
{
    return cursor_ && cursor_->state() == EditState::Insert;
}

// The cursor tells, while inserting, the row that was current when the insert began; the new row stands there, or
// below the last row when appended.
int DataSource::insertRow() const
{
    return appending_ ? cursor_->rowCount() : std::clamp(cursor_->currentRow(), 0, cursor_->rowCount());
}

// The cursor's row shown at `row`: below a row being inserted, rows stand one further down than the cursor's.
int DataSource::cursorRow(int row) const
{
    return inserting() && row > insertRow() ? row - 1 : row;
}

int DataSource::rowCount() const
{
    return cursor_ ? cursor_->rowCount() + (inserting() ? 1 : 0) : 0;
}

int DataSource::currentRow() const
{
    if (!cursor_)
        return -1;
    return inserting() ? insertRow() : cursor_->currentRow();
}

void DataSource::moveTo(int row)
{
    Cursor& c = need();
    takeInput();
    if (rowCount() == 0)
        return;
    row = std::clamp(row, 0, rowCount() - 1);
    if (row == currentRow())
        return;
    if (editing()) {
        // Posting may add the row, move it in the order or drop it from the filter, and a new row dropped takes
        // its place with it: the record the user went to is found again after it.
        const int target = cursorRow(row);
        const qint64 record = c.recordOf(target);
        settle();
        const int found = record > 0 ? c.rowOfRecord(record) : -1;
        row = std::clamp(found >= 0 ? found : target, 0, std::max(rowCount() - 1, 0));
        if (rowCount() == 0 || row == c.currentRow())
            return;
    }
    c.setCurrentRow(row);
    emit currentRowChanged(c.currentRow());
    emit dataChanged();
}

QVariant DataSource::value(int field) const
{
    return cursor_ ? cursor_->currentValue(field) : QVariant();
}

int DataSource::requireField(const QString& name) const
{
    const int index = fieldIndex(name);
    if (index < 0)
        throw std::runtime_error(QStringLiteral("Поле %1 не найдено").arg(name).toStdString());
    return index;
}

QVariant DataSource::value(const QString& field) const
{
    return value(requireField(field));
}

QVariant DataSource::value(int row, int field) const
{
    if (!cursor_)
        return {};
    if (inserting() && row == insertRow())
        return cursor_->currentValue(field);
    return cursor_->value(cursorRow(row), field);
}

QVariant DataSource::shownValue(int row, int field) const
{
    return row == currentRow() && editing() ? value(field) : value(row, field);
}

void DataSource::setValue(const QString& field, const QVariant& value)
{
    setValue(requireField(field), value);
}

void DataSource::setValue(int field, const QVariant& value)
{
    if (state() == EditState::Browse)
        edit();
    cursor_->setValue(field, value);
    if (settingDefaults_)
        return; // the new row is announced once its starting values are in
    modified_ = true;
    emit dataChanged();
}

EditState DataSource::state() const
{
    return cursor_ ? cursor_->state() : EditState::Browse;
}

bool DataSource::canModify() const
{
    return cursor_ && !readOnly_ && cursor_->canModify();
}

void DataSource::setReadOnly(bool on)
{
    readOnly_ = on;
}

void DataSource::edit()
{
    Cursor& c = need();
    if (c.state() != EditState::Browse)
        return;
    if (!canModify())
        throw std::runtime_error("Набор данных только для чтения");
    if (c.currentRow() < 0) {
        insert();
        return;
    }
    if (events_.beforeEdit)
        events_.beforeEdit();
    c.edit();
    if (events_.afterEdit) {
        try {
            events_.afterEdit();
        } catch (...) {
            // Refused on the record as stored: the rows are read again as stored, the record kept current while listed.
            const qint64 record = c.recordOf(c.currentRow());
            c.cancel();
            try {
                reread(record);
            } catch (...) {
            }
            throw;
        }
    }
    modified_ = false;
    emit stateChanged(c.state());
    emit dataChanged();
}

void DataSource::insert(const std::function<void()>& values, NewValues whose)
{
    beginInsert(false, values, whose);
}

void DataSource::append(const std::function<void()>& values, NewValues whose)
{
    beginInsert(true, values, whose);
}

void DataSource::beginInsert(bool below, const std::function<void()>& values, NewValues whose)
{
    Cursor& c = need();
    settle();
    if (!canModify())
        throw std::runtime_error("Набор данных только для чтения");
    if (events_.beforeInsert)
        events_.beforeInsert();
    c.insert();
    appending_ = below;
    modified_ = false;
    if (events_.newRecord || values) {
        const QScopedValueRollback<bool> defaults(settingDefaults_, true);
        try {
            if (events_.newRecord)
                events_.newRecord();
            if (values)
                values();
        } catch (...) {
            cancel();
            throw;
        }
    }
    modified_ = whose == NewValues::Users;
    emit rowInserted(insertRow());
    emit stateChanged(c.state());
    emit dataChanged();
}

// Cell editors first: what one holds may begin the edit of its row; bound widgets hand over only into an edit.
void DataSource::takeInput()
{
    try {
        for (const Input& input : std::vector<Input>(inputs_))
            if (input.owner)
                input.take();
        if (!editing())
            return;
        for (FieldLink* link : std::vector<FieldLink*>(links_))
            link->commit();
    } catch (...) {
        emit editRefused();
        throw;
    }
}

void DataSource::post()
{
    Cursor& c = need();
    refusedField_.clear();
    takeInput();
    if (c.state() == EditState::Browse)
        return;
    const auto refusedWhenThrows = [this](const std::function<void()>& step) {
        try {
            step();
        } catch (...) {
            if (editing())
                emit editRefused();
            throw;
        }
    };
    if (events_.beforePost)
        refusedWhenThrows(events_.beforePost);
    const bool inserting = c.state() == EditState::Insert;
    const int rowsBefore = rowCount();
    const int rowBefore = inserting ? -2 : c.currentRow();
    refusedWhenThrows([&c] { c.post(); });
    afterWrite(rowsBefore, rowBefore);
    if (events_.afterPost)
        events_.afterPost();
}

void DataSource::settle()
{
    takeInput();
    if (!editing())
        return;
    if (inserting() && !modified_)
        cancel();
    else
        post();
}

bool DataSource::settleOnRecord()
{
    if (!active())
        return false;
    takeInput(); // a text still in a cell editor makes the new row one typed into
    const bool untouchedNewRow = inserting() && !modified_;
    settle();
    return !untouchedNewRow && rowCount() > 0 && currentRow() >= 0;
}

bool DataSource::storeTyped()
{
    if (!active())
        return false;
    takeInput();
    if (editing() && (!inserting() || modified_))
        post();
    return currentRow() >= 0;
}

void DataSource::cancel()
{
    Cursor& c = need();
    if (c.state() == EditState::Browse)
        return;
    const int rowsBefore = rowCount();
    const int rowBefore = c.state() == EditState::Insert ? -2 : c.currentRow();
    c.cancel();
    afterWrite(rowsBefore, rowBefore);
}

void DataSource::remove()
{
    Cursor& c = need();
    if (c.state() == EditState::Insert) {
        cancel();
        return;
    }
    if (c.currentRow() < 0)
        return;
    if (!canModify())
        throw std::runtime_error("Набор данных только для чтения");
    // What the rule checks under the record's lock stays so until the record is marked deleted: one transaction.
    writeKeepingRecord([&] {
        std::optional<dbf::Transaction> tx;
        if (events_.beforeDelete) {
            tx.emplace();
            events_.beforeDelete();
        }
        if (c.state() == EditState::Edit)
            c.cancel();
        c.remove();
        if (tx)
            tx->commit();
    });
    afterWrite(-1, -2);
}

void DataSource::refresh()
{
    need();
    settle();
    reread(0);
}

void DataSource::writeKeepingRecord(const std::function<void()>& write)
{
    const qint64 record = cursor_ ? cursor_->recordOf(cursor_->currentRow()) : 0;
    try {
        write();
    } catch (...) {
        if (active() && !editing()) {
            try {
                reread(record);
            } catch (...) {
            }
        }
        throw;
    }
}

// The cursor keeps its current record when it finds it again; `record`, when listed, is made current instead.
void DataSource::reread(qint64 record)
{
    Cursor& c = need();
    c.reload();
    const int row = record > 0 ? c.rowOfRecord(record) : -1;
    if (row >= 0)
        c.setCurrentRow(row);
    afterWrite(-1, -2);
}

void DataSource::afterWrite(int rowsBefore, int rowBefore)
{
    if (!editing())
        modified_ = appending_ = false;
    const int row = currentRow();
    if (rowsBefore == rowCount() && rowBefore == row && row >= 0) {
        emit rowChanged(row);
    } else {
        emit rowsReset();
        emit currentRowChanged(row);
    }
    emit stateChanged(state());
    emit dataChanged();
}

void DataSource::addLink(FieldLink* link)
{
    links_.push_back(link);
}

void DataSource::removeLink(FieldLink* link)
{
    links_.erase(std::remove(links_.begin(), links_.end(), link), links_.end());
}

void DataSource::addInput(QObject* owner, std::function<void()> take)
{
    inputs_.push_back({owner, std::move(take)});
}

void DataSource::removeInput(QObject* owner)
{
    std::erase_if(inputs_, [owner](const Input& input) { return !input.owner || input.owner == owner; });
}

} // namespace ui
