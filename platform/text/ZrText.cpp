#include "platform/text/ZrText.h"
#include <cstdlib>

namespace zr {

int Atoi(const char* text) { return text ? std::atoi(text) : 0; }
int Atoi(const QString& text) { return Atoi(text.toUtf8().constData()); }

} // namespace zr
