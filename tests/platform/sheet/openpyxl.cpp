// The outside checker: Debian's python with openpyxl, run as a separate program.
#include "openpyxl.h"

#include "support/temp_home.h"

#include <QJsonDocument>
#include <QProcess>

QJsonArray openpyxlDump(const QString& path, QString* error)
{
    QProcess p;
    p.start(QStringLiteral("/usr/bin/python3"),
            {testsupport::fixturePath(QStringLiteral("../platform/sheet/openpyxl_dump.py")), path});
    p.waitForFinished(60000);
    const QByteArray out = p.readAllStandardOutput();
    *error = QString::fromUtf8(p.readAllStandardError());
    return p.exitCode() == 0 ? QJsonDocument::fromJson(out).array() : QJsonArray();
}
