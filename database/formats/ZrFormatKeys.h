#pragma once
// Keeping columns on their data format when the shared format list changes.
//
// A column stores its format as a position in the shared list. User formats
// sit after the built-in ones in the order they were added, so deleting one
// moves every later one up a place, and a column that pointed at a later
// format would silently show its values in a neighbour's format. Two things
// prevent that:
//
//  - every database that is open registers itself (FormatWatch); when the
//    format manager deletes a format, each registered database moves its
//    columns to the new positions of their formats at once, and a column that
//    used the deleted format falls back to plain numbers (position 0);
//  - each database also keeps, in its settings store, the name of the user
//    format every column uses, together with the position it had then.
//    Opening the database again looks the names up: a column whose stored
//    position still matches its record but whose format now sits elsewhere
//    follows its name. A column without a record keeps its position, so files
//    that only know positions read as before. Built-in formats never move
//    and are not recorded.
#include <QString>

class QObject;
class ZrDataBase;

namespace zr {

// Writes the format name of every column that uses a user format into the
// database's settings store (and saves the store).
void RememberFormatNames(ZrDataBase& db);
// Moves columns to the present positions of their recorded formats; returns
// the number of columns changed.
int ApplyFormatNames(ZrDataBase& db);
// The format at `position`, named `name`, was just removed from the shared
// list: every column of `db` after it moves up one place, and columns that
// used it become plain numbers. Returns the number of columns changed.
int RemapAfterFormatDelete(ZrDataBase& db, int position);

// Registers `db` for the life of `owner` (the window that holds it): applies
// the recorded names now, and follows every later format deletion.
void WatchFormats(QObject* owner, ZrDataBase* db);
// Called by the format manager after it deleted the format at `position`:
// remaps every registered database. Returns the number of databases touched.
int NotifyFormatDeleted(int position);

} // namespace zr
