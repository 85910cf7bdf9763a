// Russian for what Qt formats by itself, whatever the desktop's locale: calendars and date edits, the file, print
// and page-setup dialogs, every number and date Qt writes. The program's own formats (text::) do not depend on it.
#pragma once

namespace app {

// Call before the QApplication is made. Russian (Russia) becomes Qt's default locale (calendars, date and time
// edits, file types) and the locale Qt takes for the desktop's (the file dialog's dates, the default paper and
// units of the print dialogs). The environment, which the programs the workstation starts inherit, and the C
// library's locale stay the desktop's.
void useRussianLocale();

// Call once the QApplication is made (it has given the C library the desktop's locale): the C library keeps the
// decimal point, and Qt's file dialogs show file sizes in Russian units.
void settleRussianLocale();

} // namespace app
