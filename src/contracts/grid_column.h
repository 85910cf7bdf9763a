// Grid columns of the contracts windows: a field with its caption and display pattern, or a field kept hidden;
// and the fields of the payment schedule as its windows show and take them.
#pragma once

#include "ui/data_source.h"
#include "ui/display_format.h"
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

// Week codes through the mask "0000-00-0" (its literals not stored), amounts in thousands shown "#,#" and typed
// "#": for the schedule `gp` and the books of week periods `gppn`.
inline void declareScheduleFormats(ui::DataSource& source)
{
    ui::setFieldFormat(source, QStringLiteral("PN"), {{}, {}, QStringLiteral("0000-00-0;0;?")});
    for (const char* amount : {"SP", "SPP", "SO", "SPO", "SPD"})
        ui::setFieldFormat(source, QString::fromLatin1(amount), {QStringLiteral("#,#"), QStringLiteral("#"), {}});
}

} // namespace contracts
