#pragma once
// Number texts shared by the feature dialogs.
#include <QString>

namespace zr::edit {

// printf "%f", then trailing zeros and a trailing point dropped: 5 -> "5",
// 2.5 -> "2.5".
QString StrippedNumber(double value);
// A text the input checks accept as a number, read as such (C locale,
// blanks around allowed).
double ReadNumber(const QString& text);

} // namespace zr::edit
