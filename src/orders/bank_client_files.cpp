// Bank-client files written whole as part of a transaction: a new text file, or the exchange file with one more
// document.
#include "orders/bank_client_files.h"

#include "platform/files/paths.h"
#include "platform/message_error.h"
#include "platform/text/codepage.h"
#include "tables/file_name.h"
#include "tables/names.h"

#include <QDir>
#include <string_view>

namespace orders {

bool writesBankClientFile(const QString& type)
{
    return !type.isEmpty() && type != u"0";
}

BankClientFile bankClientFile(const OrderValues& o, const QString& type, const QString& folder,
                              const BankClientOptions& opt)
{
    if (!QDir(folder).exists())
        throw platform::MessageError(QStringLiteral("Не найдена папка для файлов клиент-банка ") + folder);
    if (type == u"1" || type == u"4") {
        const QString path = files::join(folder, tables::plainFileName(o.value(QStringLiteral("NP")).toString()) +
                                                     QStringLiteral(".txt"));
        // Made anew: a file of the same name is replaced.
        const QByteArray bytes = type == u"1" ? taggedText(o, opt) : paymentText(o, opt);
        return {path, [bytes](std::optional<std::string_view>, const auto& write) {
                    write(std::string_view(bytes.constData(), size_t(bytes.size())));
                }};
    }
    if (type == u"3" || type == u"7" || type == u"8" || type == u"9") {
        const QString path = files::join(folder, exchangeFileName(o, type));
        const QByteArray added = text::encode(exchangeSection(o, type, opt));
        const QByteArray fresh = text::encode(exchangeHeader(o, opt)) + added + text::encode(u"КонецФайла\r\n");
        const QDate date = o.value(QStringLiteral("D4")).toDate();
        // The file the others and we added to is written out in pieces around the section: a file of many
        // documents is not decoded or copied again in memory.
        return {path, [added, fresh, date](std::optional<std::string_view> existing, const auto& write) {
                    if (existing)
                        mergeExchange(*existing, date, std::string_view(added.constData(), size_t(added.size())),
                                      write);
                    else
                        write(std::string_view(fresh.constData(), size_t(fresh.size())));
                }};
    }
    throw platform::MessageError(QStringLiteral("Нет программы записи файла клиент-банка типа \"%1\"").arg(type));
}

void writeBankClientFile(const BankClientFile& file)
{
    dbf::Transaction tx;
    tx.writeFile(file.path, file.content);
    tx.commit();
}

QString writeBankClientFile(const OrderValues& o, const QString& type, const QString& folder,
                            const BankClientOptions& opt)
{
    const BankClientFile file = bankClientFile(o, type, folder, opt);
    writeBankClientFile(file);
    return file.path;
}

} // namespace orders
