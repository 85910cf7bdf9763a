// The cursor of the requests window's table: a table cursor whose stores and deletions run the window's
// before-post and before-delete rules, whoever starts them (navigator, grid, handlers).
#pragma once

#include "ui/table_cursor.h"

class Twnd_z;

class RequestCursor : public ui::TableCursor {
public:
    RequestCursor(dbf::Table& table, Twnd_z& window) : ui::TableCursor(table), window_(window) {}

    void post() override;
    void remove() override;

private:
    Twnd_z& window_;
};
