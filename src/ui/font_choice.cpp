// The font of a list chosen by the user.
#include "ui/font_choice.h"

#include "ui/dialogs.h"

#include <QFont>
#include <QWidget>

namespace ui {

void chooseFontOf(QWidget& widget, Dialogs& dialogs)
{
    const QFont current = widget.font();
    if (const auto chosen = dialogs.chooseFont({current.family(), current.pointSize()}))
        widget.setFont(QFont(chosen->family, chosen->pointSize));
}

} // namespace ui
