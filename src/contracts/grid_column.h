// Grid columns of the contracts windows: a field with its caption and display pattern, or a field kept hidden.
#pragma once

#include "ui/grid_columns.h"

namespace contracts {

inline ui::Column column(const char* field, const char* caption, const QString& format = {})
{
    ui::Column c;
    c.field = QString::fromLatin1(field);
    c.caption = QString::fromUtf8(caption);
    c.format = format;
    return c;
}

inline ui::Column hidden(const char* field)
{
    ui::Column c = column(field, "");
    c.visible = false;
    return c;
}

} // namespace contracts
