// What the requests window needs of the main window (presence files, classifier lists): an interface the
// main window implements, so this window does not depend on it and tests can watch the calls.
#pragma once

class Twnd_z;

namespace requests {

class ShellLink {
public:
    virtual ~ShellLink() = default;
    // Presence file of a module (1 requests, 3 archive of requests and receipts).
    virtual void logsin(int module) = 0;
    virtual void logsout(int module) = 0;
    // Appends the classifier items of list kind 0 to the window's ccb1..ccb4 (the caller clears them first).
    virtual void sbudp(int kind) = 0;
};

} // namespace requests
