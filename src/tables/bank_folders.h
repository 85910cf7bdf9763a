// The folders the bank-client files of the company's accounts are written into, as this workstation sees them.
#pragma once

#include <QString>
#include <QStringList>

namespace tables {

// The folder an account's PATH names on this workstation: "c:\qel\..." is ~/qel/..., "~/..." the home folder,
// anything else as stored. A Windows path other than the local folder throws platform::MessageError naming the
// account and the path, so the user corrects it in the accounts window.
QString bankClientFolder(const QString& account, const QString& path);

// The folders of every account of the accounts table koracc in `dbPath` whose client-bank type writes a file
// (neither empty nor "0") and whose PATH is given; a PATH written the Windows way is left out. Each once.
QStringList bankClientFolders(const QString& dbPath);

} // namespace tables
