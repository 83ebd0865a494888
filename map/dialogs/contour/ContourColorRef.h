#pragma once
// Colours as the contour settings keep them (0x00BBGGRR) and as Qt shows them.
#include <QColor>

#include <cstdint>

namespace zr::contour {

inline QColor ColorFromRef(std::int32_t ref)
{
    const auto v = static_cast<std::uint32_t>(ref);
    return QColor(int(v & 0xFFu), int((v >> 8) & 0xFFu), int((v >> 16) & 0xFFu));
}

inline std::int32_t RefFromColor(const QColor& color)
{
    return static_cast<std::int32_t>(std::uint32_t(color.red()) | (std::uint32_t(color.green()) << 8)
                                     | (std::uint32_t(color.blue()) << 16));
}

} // namespace zr::contour
