// A table written sequentially into a scratch file and renamed over its name at the end.
#include "platform/dbf/table_writer.h"

#include "platform/dbf/error.h"
#include "platform/dbf/lock.h"
#include "platform/dbf/table_files.h"
#include "platform/dbf/values.h"
#include "platform/files/paths.h"

#include <QCoreApplication>
#include <QFile>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace dbf {

using namespace detail;

namespace {

constexpr qsizetype kFlushSize = 1 << 20;

bool writeAll(int fd, const char* data, qsizetype size)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size_t(size));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        data += n;
        size -= n;
    }
    return true;
}

} // namespace

TableWriter::TableWriter(const QString& folder, const QString& name, const FieldList& fields)
    : path_(tablePath(folder, name))
{
    for (const FieldDef& f : fields)
        if (std::toupper(uchar(f.type)) == 'M')
            throw Error(QStringLiteral("Таблица с примечаниями пишется через курсор"), path_, 0, f.name);
    const QByteArray header = Layout::build(fields, path_);
    layout_ = Layout::parse(std::string_view(header.constData(), size_t(header.size())), path_);
    scratch_ = QStringLiteral("%1.%2.new").arg(path_).arg(QCoreApplication::applicationPid());
    fd_ = ::open(files::nativePath(scratch_).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd_ < 0)
        fail(QStringLiteral("Не удалось создать таблицу"));
    buffer_.reserve(kFlushSize + layout_.recordSize());
    buffer_.append(header);
    record_ = QByteArray(layout_.recordSize(), ' ');
}

TableWriter::~TableWriter()
{
    if (fd_ >= 0)
        ::close(fd_);
    if (!committed_)
        ::unlink(files::nativePath(scratch_).constData());
}

void TableWriter::fail(const QString& fault, const QString& field) const
{
    throw Error(fault, path_, field.isEmpty() ? 0 : count_ + 1, field);
}

void TableWriter::beginRecord()
{
    record_.fill(' ');
}

void TableWriter::setText1251(int field, std::string_view cp1251)
{
    const FieldInfo& f = layout_.field(field);
    if (f.type != 'C')
        fail(QStringLiteral("Текст в поле другого типа"), f.name);
    char* p = record_.data() + f.offset;
    const size_t n = std::min(cp1251.size(), size_t(f.width));
    std::memcpy(p, cp1251.data(), n);
    std::fill(p + n, p + f.width, ' ');
}

void TableWriter::setText(int field, QStringView value)
{
    const QByteArray bytes = text::encode(value, text::CodePage::Cp1251);
    setText1251(field, std::string_view(bytes.constData(), size_t(bytes.size())));
}

void TableWriter::setNumber(int field, double value)
{
    const FieldInfo& f = layout_.field(field);
    if (f.type != 'N' && f.type != 'F')
        fail(QStringLiteral("Число в поле другого типа"), f.name);
    const std::optional<QByteArray> text = formatNumber(value, f.width, f.decimals);
    if (!text)
        fail(QStringLiteral("Число %1 не помещается в поле %2.%3").arg(numberText(value)).arg(f.width).arg(f.decimals),
             f.name);
    std::memcpy(record_.data() + f.offset, text->constData(), size_t(f.width));
}

void TableWriter::setDate(int field, const QDate& value)
{
    const FieldInfo& f = layout_.field(field);
    if (f.type != 'D')
        fail(QStringLiteral("Дата в поле другого типа"), f.name);
    const QByteArray text = formatDate(value);
    std::memcpy(record_.data() + f.offset, text.constData(), 8);
}

void TableWriter::endRecord()
{
    buffer_.append(record_);
    ++count_;
    if (buffer_.size() >= kFlushSize)
        flush();
}

void TableWriter::flush()
{
    if (!writeAll(fd_, buffer_.constData(), buffer_.size()))
        fail(QStringLiteral("Не удалось записать таблицу"));
    buffer_.clear();
}

void TableWriter::commit()
{
    buffer_.append(char(0x1A));
    flush();
    char count[4];
    putLE32(count, uint32_t(count_));
    if (::pwrite(fd_, count, 4, Layout::countOffset) != 4 || ::close(fd_) != 0) {
        fd_ = -1;
        fail(QStringLiteral("Не удалось записать таблицу"));
    }
    fd_ = -1;
    // The old table is claimed as an exclusive open would: no copy reading it loses it under its feet.
    int claim = -1;
    if (files::exists(path_))
        claim = openLocked(path_, [this] { return ::open(files::nativePath(path_).constData(), O_RDWR | O_CLOEXEC); },
                           LockKind::Write, 0);
    const QStringList oldCompanions = claim >= 0 ? companions(path_) : QStringList();
    const bool renamed = ::rename(files::nativePath(scratch_).constData(), files::nativePath(path_).constData()) == 0;
    if (claim >= 0)
        ::close(claim);
    if (!renamed)
        fail(QStringLiteral("Не удалось заменить таблицу"));
    committed_ = true;
    for (const QString& c : oldCompanions)
        QFile::remove(c);
}

} // namespace dbf
