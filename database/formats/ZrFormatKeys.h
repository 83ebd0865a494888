#pragma once
// Keeping columns on their data format when the shared format list changes.
//
// A column stores its format as a position in the shared list. User formats
// sit after the built-in ones in the order they were added, so deleting one
// moves every later one up a place, and a column that pointed at a later
// format would silently show its values in a neighbour's format. Two things
// prevent that:
//
//  - when the format manager deletes a format, every open database (each
//    database window's, and any registered with WatchFormats) moves its
//    columns to the new positions of their formats at once; a column that
//    used the deleted format falls back to plain numbers (position 0);
//  - each database keeps, in its settings store, for every column that uses
//    a user format, the position its file holds and that format's name: "in
//    this file, position p meant format N". Opening the file again looks the
//    names up, so a file that was closed (or not saved) while formats were
//    deleted finds its formats again. A column whose file position differs
//    from its record was changed since, and keeps its position; so does a
//    column without a record, which is how files that only know positions
//    read as before. Built-in formats never move and are not recorded.
//
// A record must describe the file, not unsaved edits: it is written when the
// database is opened (WatchFormats) and should be written again right after
// every save (RememberFormatNames). In-memory changes never touch it.
#include <QString>

#include <vector>

class QObject;
class ZrDataBase;

namespace zr {

// Records the format of every column as the file now holds it (call right
// after the database was saved) and saves the settings store.
void RememberFormatNames(ZrDataBase& db);
// Moves columns to the present positions of their recorded formats (a
// recorded format that no longer exists gives position 0). Returns the
// number of columns changed; `changed`, when given, gets one flag per column.
int ApplyFormatNames(ZrDataBase& db, std::vector<char>* changed = nullptr);
// The format at `position` was just removed from the shared list: every
// column of `db` after it moves up one place, and columns that used it
// become plain numbers. Returns the number of columns changed.
int RemapAfterFormatDelete(ZrDataBase& db, int position);

// For a database just opened by `owner` (the window that holds it, for its
// lifetime): applies the recorded names, records the columns the file holds
// as they are, and follows every later format deletion.
void WatchFormats(QObject* owner, ZrDataBase* db);
// Called by the format manager after it deleted the format at `position`:
// remaps every open database. Returns the number of databases touched.
int NotifyFormatDeleted(int position);

} // namespace zr
