// Sizes the data-aware widgets take from their fields: a grid column or an edit is as wide as the values its
// field shows, so codes, dates and amounts are read whole; a form panel scrolls rather than squeezing them.
#pragma once

#include "ui/cursor.h"

#include <QString>

class QLineEdit;
class QScrollArea;
class QSplitter;
class QWidget;

namespace ui {

// The widest text a field shows, at most maxChars characters: a date or an amount as its display pattern
// writes them, digits for a code or a number of the field's width, the field's width of characters for text.
// Empty when the field's width is not known (a closed source).
QString widestText(const CursorField& field, const QString& format, int maxChars);

// Raises the edit's minimum width so that the widest value of its field (at most maxChars characters) shows
// whole; an edit the window made wider keeps its width.
void fitToField(QLineEdit* edit, const CursorField& field, const QString& format, int maxChars);

// Puts a form panel into a frameless scroll area that gives it the whole width and height it is offered and
// scrolls once the window is smaller than the panel's fields need, instead of squeezing them.
QScrollArea* scrollingPanel(QWidget* panel, QWidget* parent);

// Widens the first pane of the splitter, which holds the scrolling `card`, to what the card's fields need whenever the
// card is shown or the splitter resized, as far as the pane beside it keeps `rest` pixels (a list keeps its leading
// columns in sight): the fields take their width once their values show, so no pane width given in advance fits
// them. A pane wide enough is left as it is.
void keepCardWhole(QSplitter* splitter, QScrollArea* card, int rest = 480);

} // namespace ui
