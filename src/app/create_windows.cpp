// The start-up order of the windows. The main window comes first: its create handler sets the folders every
// other window points its tables at, and may end the program before any other window exists.
#include "app/create_windows.h"

namespace app {

void createWindows(ui::Workstation& ws)
{
    // One line per window, in start-up order, each followed by the stop check:
    //     ws.create(ws.wnd_main);
    //     if (ws.quitRequested()) return;
    (void)ws;
}

} // namespace app
