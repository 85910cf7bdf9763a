// What the contracts window needs of the main window: the presence file of its
// module. An interface src/app wires, so this folder never includes the shell's
// headers.
#pragma once

namespace contracts {

class ShellLink {
public:
    virtual ~ShellLink() = default;
    // Presence file of a module (5 contracts).
    virtual void logsin(int module) = 0;
    virtual void logsout(int module) = 0;
};

} // namespace contracts
