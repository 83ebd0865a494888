#pragma once
// The label of the user's language, for the section map dialogs.
#include "platform/text/ZrLanguage.h"

#include <QString>

namespace zr::section {

inline QString Tr(const char* english, const char* chinese)
{
    return IsEnglish() ? QString::fromUtf8(english) : QString::fromUtf8(chinese);
}

} // namespace zr::section
