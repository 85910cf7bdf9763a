// Bank-client files written whole: scratch name and rename, and the exchange file under the lock on itself.
#include "orders/bank_client_files.h"

#include "platform/files/local_folder.h"
#include "platform/files/lock_file.h"
#include "platform/files/paths.h"
#include "platform/message_error.h"
#include "platform/text/codepage.h"
#include "tables/file_name.h"
#include "tables/names.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSaveFile>
#include <chrono>
#include <functional>
#include <string_view>

namespace orders {

namespace {

// How long a sending waits for the exchange file that other copies (or the bank's program) hold.
constexpr int kExchangeWaitMs = 10000;

using Pieces = std::function<void(const std::function<void(std::string_view)>& write)>;

// Writes the pieces `fill` hands over, in order, under a scratch name beside the file (never ending in ".txt"),
// then renames it into place; nothing replaces the file unless every piece was written.
void writeWhole(const QString& path, const Pieces& fill)
{
    QSaveFile file(path);
    bool written = file.open(QIODevice::WriteOnly);
    fill([&](std::string_view piece) {
        written = written && file.write(piece.data(), qint64(piece.size())) == qint64(piece.size());
    });
    if (!written || !file.commit())
        throw platform::MessageError(QStringLiteral("Не удалось записать файл %1: %2").arg(path, file.errorString()));
}

void writeWhole(const QString& path, const QByteArray& bytes)
{
    writeWhole(path, [&](const auto& write) { write(std::string_view(bytes.constData(), size_t(bytes.size()))); });
}

} // namespace

QString bankClientFolder(const QString& account, const QString& path)
{
    QString p = path.trimmed();
    static const QRegularExpression local(QStringLiteral("^c:[\\\\/]qel(?=$|[\\\\/])"),
                                          QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = local.match(p);
    if (m.hasMatch())
        return QDir::cleanPath(files::localFolder() + p.mid(m.capturedLength()).replace(u'\\', u'/'));
    static const QRegularExpression windows(QStringLiteral("^[A-Za-z]:|\\\\"));
    if (windows.match(p).hasMatch())
        throw platform::MessageError(QStringLiteral("Путь к файлам клиент-банка счета %1 указан в виде пути Windows: "
                                                    "%2. Исправьте его в справочнике счетов. Операция отменяется")
                                         .arg(account.trimmed(), p));
    if (p == u"~" || p.startsWith(QStringLiteral("~/")))
        return QDir::homePath() + p.mid(1);
    return p;
}

bool writesBankClientFile(const QString& type)
{
    return !type.isEmpty() && type != u"0";
}

QString writeBankClientFile(const OrderValues& o, const QString& type, const QString& folder,
                            const BankClientOptions& opt)
{
    if (!QDir(folder).exists())
        throw platform::MessageError(QStringLiteral("Не найдена папка для файлов клиент-банка ") + folder);
    if (type == u"1" || type == u"4") {
        const QString path = files::join(folder, tables::plainFileName(o.value(QStringLiteral("NP")).toString()) +
                                                     QStringLiteral(".txt"));
        writeWhole(path, type == u"1" ? taggedText(o, opt) : paymentText(o, opt));
        return path;
    }
    if (type == u"3" || type == u"7" || type == u"8" || type == u"9") {
        const QString path = files::join(folder, exchangeFileName(o, type));
        // The section is made (and its question asked) before the file is locked.
        const QString section = exchangeSection(o, type, opt);
        const QByteArray added = text::encode(section);
        // The lock is on the file itself: the bank's folder holds nothing but the bank's files. A new file is linked
        // into place whole; when another copy made it first, the order joins that one. The whole wait goes to the
        // file, whoever holds it and however often it is replaced or taken away (by the bank's program) meanwhile:
        // only a file still held when the wait is over is refused.
        using clock = std::chrono::steady_clock;
        const auto deadline = clock::now() + std::chrono::milliseconds(kExchangeWaitMs);
        for (;;) {
            if (!QFile::exists(path) &&
                files::createFileOnce(path, text::encode(exchangeHeader(o, opt)) + added + text::encode(u"КонецФайла\r\n")))
                return path;
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - clock::now()).count();
            const files::FileLock lock(path, int(std::max<qint64>(left, 0)));
            if (!lock.exists()) {
                if (clock::now() >= deadline)
                    break;
                continue; // taken away meanwhile: made anew
            }
            // The file is read once and written out in pieces around the added section: a file of many documents
            // is not decoded or copied again in memory.
            const QByteArray existing = lock.readAll();
            const std::string_view bytes(existing.constData(), size_t(existing.size()));
            writeWhole(path, [&](const auto& write) {
                mergeExchange(bytes, o.value(QStringLiteral("D4")).toDate(),
                              std::string_view(added.constData(), size_t(added.size())), write);
            });
            return path;
        }
        throw platform::MessageError(
            QStringLiteral("Файл %1 занят другой копией программы. Повторите операцию позже").arg(path));
    }
    throw platform::MessageError(QStringLiteral("Нет программы записи файла клиент-банка типа \"%1\"").arg(type));
}

} // namespace orders
