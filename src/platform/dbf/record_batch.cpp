// All-or-nothing writes of several locked records.
#include "platform/dbf/record_batch.h"

#include "platform/dbf/table_impl.h"

namespace dbf {

namespace detail {
std::function<void(size_t)> batchWriteHook;
}

RecordBatch::~RecordBatch()
{
    cancel();
}

void RecordBatch::edit(Table& table)
{
    if (table.state() != State::Browse)
        table.d_->fail(QStringLiteral("Запись уже в правке"), table.recNo());
    try {
        table.edit();
    } catch (...) {
        cancel();
        throw;
    }
    tables_.push_back(&table);
}

void RecordBatch::post()
{
    size_t written = 0;
    try {
        for (Table* t : tables_) {
            if (detail::batchWriteHook)
                detail::batchWriteHook(written);
            t->d_->writeEdited();
            ++written;
        }
    } catch (...) {
        // What was read under the locks goes back; a record that cannot be written back is left to the error.
        for (size_t i = 0; i < written; ++i) {
            Table::Impl& d = *tables_[i]->d_;
            try {
                d.writeExact(d.saved.constData(), size_t(d.saved.size()), d.recordOffset(d.rec), d.rec);
            } catch (...) {
            }
        }
        cancel();
        throw;
    }
    for (Table* t : tables_)
        t->d_->finishEdit();
    tables_.clear();
}

void RecordBatch::cancel()
{
    for (Table* t : tables_)
        t->cancel();
    tables_.clear();
}

} // namespace dbf
