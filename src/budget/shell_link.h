// What the budget window needs of the main window, which lives above it: the presence file of the budget module,
// the question about a lock file left in the database folder, and the year of the request window's dictionaries.
// src/app wires the main window in.
#pragma once

namespace budget {

class ShellLink {
public:
    virtual ~ShellLink() = default;
    // Presence file of a module (4 the budget window).
    virtual void logsout(int module) = 0;
    // Asks about the first lock file of the database folder and deletes it on Yes.
    virtual void removeLockFile() = 0;
    // The request window's dictionaries of ЦФО, projects and activity kinds are those of `year` from now on.
    virtual void dictionaryYear(int year) { (void)year; }
};

} // namespace budget
