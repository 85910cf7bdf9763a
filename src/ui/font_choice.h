// The font of a list chosen by the user: the font dialog's name and size become the widget's font.
#pragma once

class QWidget;

namespace ui {

class Dialogs;

// Offers the widget's font in the font dialog and gives the widget the font chosen; a cancelled dialog changes
// nothing.
void chooseFontOf(QWidget& widget, Dialogs& dialogs);

} // namespace ui
