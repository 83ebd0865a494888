#pragma once
// Records and constants of the line/channel database, shared by the database
// classes and every caller. Plain value types: no Qt object, no ownership.
#include <QString>

// The missing value of numeric channels (and of grids and voxels). Callers
// compare with it exactly.
inline constexpr double ZR_NULL_VALUE = 4294967295.0;

// Data style of a channel: numbers (doubles, ZR_NULL_VALUE when missing) or
// text (empty text when missing). Any other style is treated as text.
inline constexpr int ZR_STYLE_NUMERIC = 0;
inline constexpr int ZR_STYLE_TEXT = 1;

// The line types, in the order every type list offers them, and their letters
// (same positions). A name whose first letter is not one of these is "Defined".
inline constexpr int ZR_LINE_TYPE_COUNT = 7;
inline constexpr const char* ZR_LINE_TYPES[ZR_LINE_TYPE_COUNT] = {
    "Line", "Base", "Tie", "Test", "Trend", "Special", "Defined"};
inline constexpr char ZR_LINE_TYPE_LETTERS[ZR_LINE_TYPE_COUNT] = {'L', 'B', 'T', 'S', 'R', 'P', 'D'};

// What a caller passes to ZrDataBase::AddLine / EditLine / EditLineAll / EditLineSel.
struct CreateLineInfo {
    QString lineStyle;   // type text ("Line", "Base", ...)
    QString lineNo;      // number text
    QString date;        // free text
    int flightNo = 0;    // task number
    int version = 0;
    bool select = true;
};

// Identity and per-line state of one line, as ZrDataBase::GetLineIndex gives it.
struct LineIndex {
    QString lineStyle;   // type text
    QString lineNo;      // number text
    int version = 0;
    bool select = false;
    int flightNo = 0;    // task number
    QString date;        // free text
    int fidStart = 0;    // the line's fiducial start (the record's further number)
};

// A run of consecutive points of a line: `count` points from index `first`
// (ZrDataBase::AddLinesOfPoints).
struct LinePointRun {
    int first = 0;
    int count = 0;
};

// What a caller passes to ZrDataBase::InsertChannel.
struct CreateChannelInfo {
    QString name;
    int dataStyle = ZR_STYLE_NUMERIC;
    int protect = 0;
    int decimals = 2;
    int format = 0;
    QString unit;
    QString extra;       // kept empty by every caller
};

// The head of a column: read by GetChannelHead, written by SetChannelHead.
struct ChannelHead {
    QString name;
    QString unit;
    QString arrayLabel;
    int format = 0;
    int decimals = 2;
    int dataStyle = ZR_STYLE_NUMERIC;
    bool protect = false;
    bool show = true;
};
