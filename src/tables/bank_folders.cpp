// Bank-client folders: an account's PATH on this workstation, and those of every account of koracc.
#include "tables/bank_folders.h"

#include "platform/dbf/table.h"
#include "platform/files/local_folder.h"
#include "platform/message_error.h"

#include <QDir>
#include <QRegularExpression>

namespace tables {

// Turns the PATH stored for an account into a folder of this workstation, and collects these
// folders over all koracc rows that have one. Paths under c:\qel move to the local folder, other
// Windows paths are refused with a message naming the account, and "~" is expanded.
// bankClientFolders relies on that refusal to leave such rows out.
QString bankClientFolder(const QString& account, const QString& path)
{
    QString p = path.trimmed();
    // Either slash and any letter case match, but the name must end there: "C:\QEL\in" gives the
    // local folder plus "/in", while "c:\qel2" does not match and is refused below.
    static const QRegularExpression local(QStringLiteral("^c:[\\\\/]qel(?=$|[\\\\/])"),
                                          QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = local.match(p);
    if (m.hasMatch())
        return QDir::cleanPath(files::localFolder() + p.mid(m.capturedLength()).replace(u'\\', u'/'));
    // A drive letter at the start or a backslash anywhere marks a Windows path.
    static const QRegularExpression windows(QStringLiteral("^[A-Za-z]:|\\\\"));
    if (windows.match(p).hasMatch())
        throw platform::MessageError(QStringLiteral("Путь к файлам клиент-банка счета %1 указан в виде пути Windows: "
                                                    "%2. Исправьте его в справочнике счетов. Операция отменяется")
                                         .arg(account.trimmed(), p));
    if (p == u"~" || p.startsWith(QStringLiteral("~/")))
        return QDir::homePath() + p.mid(1);
    return p;
}

QStringList bankClientFolders(const QString& dbPath)
{
    QStringList out;
    if (!dbf::Table::exists(dbPath, QStringLiteral("koracc")))
        return out;
    dbf::Table accounts = dbf::Table::open(dbPath, QStringLiteral("koracc"));
    for (accounts.first(); !accounts.eof(); accounts.next()) {
        const QString type = accounts.field("TP").asString().trimmed();
        const QString path = accounts.field("PATH").asString().trimmed();
        // Rows with TP blank or "0", or without a path, contribute no folder.
        if (type.isEmpty() || type == u"0" || path.isEmpty())
            continue;
        try {
            const QString folder = bankClientFolder(accounts.field("ACC").asString(), path);
            // Accounts may share a folder; it is listed once, at its first place in koracc.
            if (!out.contains(folder))
                out << folder;
        } catch (const platform::MessageError&) {
            // a Windows path: no folder of this workstation
        }
    }
    return out;
}

} // namespace tables
