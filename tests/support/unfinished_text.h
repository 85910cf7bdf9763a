// What the user is told of an operation stopped by a refusal of the disk whose undoing the disk refused too: its
// journal stays for the next start.
#pragma once

#include <QString>

namespace testsupport {

// `refusal` names what the disk refused and why; `remedy` is what frees the disk for the undoing.
inline QString unfinishedText(const QString& refusal, const char* remedy = "Проверьте диск или сетевую папку")
{
    return refusal +
           QStringLiteral(".\nОперация не завершена: отменить ее до конца не удалось. Программа закончит "
                          "отмену при следующем запуске, а другая копия программы - когда откроет те же "
                          "таблицы. ") +
           QString::fromUtf8(remedy) + QStringLiteral(", затем перезапустите программу.");
}

} // namespace testsupport
