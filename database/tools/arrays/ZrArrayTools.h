#pragma once
// The "Column Tools" commands for array columns and timestamps: Array Data
// Interpolation and Time Stamp Conversion.
class ZrDataBase;

namespace zr {

inline constexpr int kCmdArrayDataInterpolation = 33404;
inline constexpr int kCmdTimeStampConversion = 33580;

// Run the dialogs modally on `db`; the dialog's result.
int RunArrayInterpolation(ZrDataBase& db, const void* busyKey = nullptr);
int RunTimestampConversion(ZrDataBase& db);

// Hooks both commands into the database command table.
void InstallArrayTools();

} // namespace zr
