#pragma once
// Small helpers shared by the column, picker and format dialogs: a text in
// the current language. Modal dialogs run through zr::ZrModalDialog.
#include <QDialog>
#include <QString>

#include <functional>

#include "platform/text/ZrLanguage.h"
#include "platform/ui/ZrUiSeams.h"

namespace zr {

// The English or the Chinese text, whichever the program speaks now.
inline QString Lang(const char* english, const char* chinese)
{
    return IsEnglish() ? QString::fromUtf8(english) : QString::fromUtf8(chinese);
}

} // namespace zr
