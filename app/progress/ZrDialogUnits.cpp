/*
 * Converts dialog units to pixels from the measured size of a font.
 */
#include "app/progress/ZrDialogUnits.h"
#include <QFontMetrics>
#include <QString>
#include <algorithm>

namespace zr::progress_layout {

DialogUnits::DialogUnits(const QFont& font)
{
    const QFontMetrics metrics(font);
    static const QString letters =
        QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    const int width = metrics.horizontalAdvance(letters);
    // 52 letters over 26 give two letter widths, halved with rounding: 390 / 26 = 15, then (15 +
    // 1) / 2 = 8.
    m_baseX = std::max(1, (width / 26 + 1) / 2);
    m_baseY = std::max(1, metrics.height());
}

int DialogUnits::X(int dlu) const
{
    return (dlu * m_baseX + 2) / 4;
}

int DialogUnits::Y(int dlu) const
{
    return (dlu * m_baseY + 4) / 8;
}

} // namespace zr::progress_layout
