#pragma once
// Small helpers shared by the column, picker and format dialogs: a text in
// the current language, and the one way the column commands run a modal
// dialog (tests replace it to fill fields and press OK without a user).
#include <QDialog>
#include <QString>

#include <functional>

#include "platform/text/ZrLanguage.h"

namespace zr {

// The English or the Chinese text, whichever the program speaks now.
inline QString Lang(const char* english, const char* chinese)
{
    return IsEnglish() ? QString::fromUtf8(english) : QString::fromUtf8(chinese);
}

// Runs `dialog` modally and returns its result code. The default runner calls
// exec(), except where no window can be shown (unattended runs), where it
// answers Rejected at once.
using ColumnDialogRunner = std::function<int(QDialog& dialog)>;
// An empty function restores the default runner.
void SetColumnDialogRunner(ColumnDialogRunner runner);
int RunColumnDialog(QDialog& dialog);

} // namespace zr
