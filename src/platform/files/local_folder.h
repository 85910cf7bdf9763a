// The fixed local folder of a workstation (~/qel with db and tmp), where Windows had c:\qel.
#pragma once

#include <QString>

namespace files {

QString localFolder();   // ~/qel
QString localDbFolder(); // ~/qel/db
QString localTmpFolder(); // ~/qel/tmp

// Makes the three folders when missing; throws Error when one cannot be made.
void makeLocalFolders();

} // namespace files
