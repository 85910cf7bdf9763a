// The start-up order of the windows. The main window comes first: its create handler sets the folders every
// other window points its tables at, and may end the program before any other window exists.
#include "app/create_windows.h"

#include "shell/login_window.h"
#include "shell/main_window.h"
#include "shell/settings_window.h"
#include "shell/users_window.h"

namespace app {

void createWindows(ui::Workstation& ws)
{
    // One line per window, in start-up order, each followed by the stop check:
    //     ws.create(ws.wnd_main);
    //     if (ws.quitRequested()) return;
    ws.create(ws.wnd_main);
    if (ws.quitRequested())
        return;
    ws.create(ws.wnd_d);
    ws.create(ws.wnd_p);
    ws.create(ws.wnd_padm);
}

} // namespace app
