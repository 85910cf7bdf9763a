// Before-post and before-delete rules on the requests window's cursor.
#include "requests/request_cursor.h"

#include "requests/twnd_z.h"

void RequestCursor::post()
{
    window_.TabzBeforePost();
    ui::TableCursor::post();
}

void RequestCursor::remove()
{
    if (!window_.TabzBeforeDelete([this] { ui::TableCursor::remove(); }))
        reload();
}
