#pragma once
// Texts of the coordinate-system dialogs in the language the program speaks,
// and the small warning mark shown beside a field that was refused.
#include "platform/text/ZrLanguage.h"

#include <QLabel>
#include <QString>

namespace zr::chooser {

inline QString Text(const char* english, const char* chinese)
{
    return IsEnglish() ? QString::fromUtf8(english) : QString::fromUtf8(chinese);
}

// A red disc with a white exclamation mark, hidden until a check fails; its
// tooltip says what is wrong.
QLabel* MakeWarningMark(QWidget* parent, const QString& tip);

} // namespace zr::chooser
