// The one exception of the table engine: a fault of a file, a record or a field, named in its text.
#pragma once

#include "platform/message_error.h"

namespace dbf {

// message() is the fault followed by the file, record and field it names.
class Error : public platform::MessageError {
public:
    // record is 1-based, 0 when the fault is not tied to a record; field empty when not tied to a field.
    explicit Error(const QString& fault, const QString& file = {}, qint64 record = 0, const QString& field = {});

    QString fault() const { return fault_; }   // the fault alone, without the file/record/field part
    QString file() const { return file_; }
    qint64 record() const { return record_; }
    QString field() const { return field_; }
    QString text() const { return message(); }

private:
    QString fault_;
    QString file_;
    qint64 record_;
    QString field_;
};

// An operation a stopped copy left half-done whose undoing the disk or the share refuses now (not a record held
// elsewhere, which only waits): its journal stays for a later try, and nothing of it is to be shown meanwhile.
// cause() is the refusal's own message.
class UnfinishedOperation : public Error {
public:
    explicit UnfinishedOperation(const QString& cause);
    QString cause() const { return cause_; }

private:
    QString cause_;
};

// A refusal of the disk or the system (`err`, an errno): "<fault>: <the cause in Russian>" (files::reasonOf), the cause
// also as reason(); EIO when `err` is 0 (a call that failed without saying why).
Error diskError(const QString& fault, int err, const QString& file = {}, qint64 record = 0);

// Text of the refusal when a record or a table cannot be locked within the short wait.
inline const char* const recordLockedText = "Запись заблокирована другим пользователем";
inline const char* const tableInUseText = "Таблица используется другим пользователем";

} // namespace dbf
