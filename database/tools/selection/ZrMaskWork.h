#pragma once
// What the polygon and reference masks share: the result codes of their
// work, the messages those codes stand for, and the saved coordinate copies
// ("_" followed by the X or Y column's name) that a mask keeps so that
// "Restore X Y Coordinate Values" can bring the coordinates back.
//
// The works that run on a worker thread show nothing: they return a code and
// the dialog, back on the UI thread, shows its message.
#include <QString>

class QWidget;
class ZrDataBase;

namespace zrmask {

enum ZrMaskCode : int {
    kMaskDone = 1,
    kMaskCancelled = 0,
    kMaskNoXY = -1,          // the X or Y coordinate column is not set
    kMaskBadXY = -2,         // the X or Y coordinate column is no column
    kMaskUnreadable = -3,    // the polygon file cannot be read
    kMaskCopyRefused = -4,   // a coordinate copy could not be added
};

// The mode of the polygon masks: 0 blanks the points outside every polygon,
// 1 those inside one.
enum ZrMaskMode : int { kMaskOutside = 0, kMaskInside = 1 };

// "Please specify the X and Y columns!" / "Invalid X and Y columns!".
QString NoXYText();
QString BadXYText();
// "Cannot read PLY file!" (the coordinate mask says "files").
QString UnreadableText(bool plural = false);

// The name of the saved copy of a column ("_X" for "X").
QString CopyName(const QString& column);
// The column named exactly `name` (letter case included), -1 when none.
int ExactColumn(ZrDataBase& db, const QString& name);

// The copies a coordinate mask writes, found or added on the UI thread.
struct ZrXYCopies {
    int x = -1;         // the X column
    int y = -1;         // the Y column
    int xCopy = -1;     // its saved copy
    int yCopy = -1;
    bool xNew = false;  // added by this run (so it is filled by it)
    bool yNew = false;
};

// The current X and Y columns: kMaskDone with them in `copies`, else
// kMaskNoXY or kMaskBadXY.
int CurrentXY(ZrDataBase& db, ZrXYCopies& copies);
// Adds `name` as a numeric column for a copy of the coordinates and checks it
// is not the X or Y column itself (which an existing column of that name,
// met ignoring case, could be). -1 when refused; `why` then says why.
int AddCopyColumn(ZrDataBase& db, const QString& name, const ZrXYCopies& xy, QString* why);

// Shows `text` as an error (application caption) through the message seam.
// UI thread only.
void ShowMaskError(const QString& text, QWidget* parent = nullptr);

} // namespace zrmask
