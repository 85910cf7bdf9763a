// Handing a saved file to the desktop's program for it.
#include "platform/sheet/workbook.h"

#include <QProcess>

namespace sheet {

void show(const QString& path)
{
    // An argument list, never a shell: the path is one argument whatever it holds.
    QProcess::startDetached(QStringLiteral("xdg-open"), {path});
}

} // namespace sheet
