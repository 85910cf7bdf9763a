// Handing a saved file to the desktop's program for it.
#include "platform/sheet/workbook.h"

#include <QFileInfo>
#include <QProcess>

namespace sheet {

void show(const QString& path)
{
    // An argument list, never a shell: the path is one argument whatever it holds; absolute, so a name
    // beginning with "-" is never taken for an option of xdg-open.
    QProcess::startDetached(QStringLiteral("xdg-open"), {QFileInfo(path).absoluteFilePath()});
}

} // namespace sheet
