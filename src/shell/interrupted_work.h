// What a stopped copy left half-done, cleared at start-up before any window lists documents: the journals of its
// operations rolled back and the scratch tables and files it was making removed; and the files of ours kept beside
// another program's file that the user was not yet told of, told.
#pragma once

#include "platform/dbf/error.h"
#include "ui/working_state.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <memory>

namespace ui {
class Dialogs;
}

namespace shell {

// The folders a journal or a scratch table may live in: the database folder, the plan folder, the planning
// installation's database folder, each with the folders directly under it, and the local work-table folder.
QStringList sharedTableFolders(const ui::WorkingState& state);

// The folders bank and export files are written into: the folder of every account of koracc that writes a
// bank-client file, the local folder of the currency orders' bank files, and the export folders of the settings
// (out_sbud, the exchange, accounting and in-out folders) with the folders directly under each.
QStringList bankAndExportFolders(const ui::WorkingState& state);

// Rolls back the journals of stopped copies (dbf::recoverJournals) in every folder of sharedTableFolders and
// bankAndExportFolders, then removes there the scratch tables of stopped makers (tables::removeAbandonedScratch)
// and the scratch names of outside files their transactions left (dbf::removeAbandonedFiles); what a copy at work
// holds stays. Returns the messages of journals that cannot be rolled back now (a record held elsewhere): they
// stay, with the scratch names they need, for the next copy that opens their tables. Throws dbf::UnfinishedOperation
// (after every folder was gone through) when the disk or the share refuses a rollback: its journal stays as well.
QStringList recoverInterruptedWork(const ui::WorkingState& state);

// The box of a start-up that finds an interrupted operation it cannot finish now: what could not be done and why,
// that the program closes so that no half-written data is shown, and to start it again once the disk or share is
// reachable.
QString unfinishedAtStartText(const dbf::UnfinishedOperation& e);

// From now on, while the returned object lives, each file an operation undone in this copy keeps beside another
// program's file (dbf::whenFileKeptBeside) is told through `dialogs` as a warning when the event loop next runs, never
// from inside the undoing, whose locks other copies may be waiting for. Until it has been shown, the next copy to
// start tells it instead when this one stops. The program makes it before any table is opened.
std::unique_ptr<QObject> tellKeptFilesLater(ui::Dialogs& dialogs);

// Tells through `dialogs`, as warnings, of the files kept beside another program's file in the folders
// recoverInterruptedWork goes through whose copy stopped before its user was told (run after it): each once, however
// many copies start at once.
void tellKeptFiles(const ui::WorkingState& state, ui::Dialogs& dialogs);

} // namespace shell
