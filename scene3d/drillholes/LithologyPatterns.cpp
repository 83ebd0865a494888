#include "scene3d/drillholes/LithologyPatterns.h"

namespace zr::scene3d::drillholes {

int LithologyPatternCount() { return 8; }
QString LithologyPatternName(int) { return {}; }
std::uint32_t LithologyPatternDefaultStroke(int) { return 0; }
std::uint32_t LithologyPatternDefaultBack(int) { return 0; }
QImage LithologyPatternImage(int, std::uint32_t, std::uint32_t) { return {}; }
QByteArray LithologyPatternRgba(int, std::uint32_t, std::uint32_t) { return {}; }

} // namespace zr::scene3d::drillholes
