#pragma once
// Words of the pseudo-3-D map creation in the user's language.
#include "platform/text/ZrLanguage.h"

#include <QString>

namespace zr::pseudo3d {

inline QString P3dCreateTr(const char* english, const char* chinese)
{
    return zr::IsEnglish() ? QString::fromUtf8(english) : QString::fromUtf8(chinese);
}

} // namespace zr::pseudo3d
