// Values as the data-aware widgets show and take them, under Russian regional settings (text:: helpers):
// decimal comma, non-breaking space between thousands, dates dd.mm.yyyy.
#pragma once

#include "ui/cursor.h"

#include <QString>
#include <QVariant>

namespace ui {

class DataSource;

// A value for display: numbers by a pattern such as "#,#.00" (general form when none), dates by a pattern such
// as "dd.mm.yy" (dd.mm.yyyy when none), blank as empty text.
QString displayText(const QVariant& value, const QString& pattern = {});

// Text typed for a field turned into its value; empty text is blank. Throws std::runtime_error when the text
// is not a number or a date the field can hold.
QVariant parseInput(const QString& text, const CursorField& field);

// How a field's values are shown and typed: the display pattern ("#,#.00") when the value is read, the edit
// pattern ("#.00") while it is typed (the general form when none: typing then takes the value unrounded), and an
// edit mask that both go through. A mask reads "0000-00-0;0;?": the pattern ('0' a digit, '9' a digit or
// nothing, '#' a digit, sign or nothing, 'L'/'l' a letter, 'A'/'a' a letter or digit, 'C'/'c' any character, the
// upper-case letter required and the lower-case one optional, '\' before a literal, any other character a
// literal), then "0" when the literals are not stored ("1", the default, when they are), then the blank character.
struct FieldFormat {
    QString display;
    QString edit;
    QString mask;
};

// The text the mask shows for a stored text: its characters put between the literals. A stored text that does not
// fit the mask (another length, a letter where a digit belongs) is shown as it is stored, so nothing is hidden.
QString maskedText(const QString& mask, const QString& stored);
// The stored form of text typed through the mask, with or without its literals; blank when nothing was typed.
// Throws std::runtime_error when the text does not fit the mask.
QString unmaskedText(const QString& mask, const QString& typed);

// A value as the format shows it to be read (through the mask, else by the display pattern) or to be typed over
// (through the mask, else by the edit pattern, the general form when there is none).
QString shownText(const QVariant& value, const FieldFormat& format);
QString editedText(const QVariant& value, const FieldFormat& format);
// Typed text turned into the field's value, through the format's mask when it has one (see parseInput).
QVariant parseFormatted(const QString& text, const CursorField& field, const FieldFormat& format);

// The format a window declares once for a field of its data source, before the source is opened: every edit bound
// to the field and every grid column of it show and take the field's values through it (a column's own display
// pattern goes first). Letter case of the name ignored; kept while the source is reopened.
void setFieldFormat(DataSource& source, const QString& field, const FieldFormat& format);
// The declared format; the general form when none was declared or there is no source.
FieldFormat fieldFormat(const DataSource* source, const QString& field);

} // namespace ui
