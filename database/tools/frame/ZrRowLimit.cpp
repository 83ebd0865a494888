/*
 * Counts the rows of a regular sampling in double and words or shows the refusal of a line that is
 * too long. The -1 of RegularRowCount is itself outside the limit, so its result can go straight
 * to RefuseRowLimit.
 */
#include "database/tools/frame/ZrRowLimit.h"

#include <cmath>

#include "database/tools/frame/ZrToolFrame.h"
#include "platform/text/ZrLanguage.h"

namespace zrtool {

long long RegularRowCount(double first, double last, double step)
{
    if (!std::isfinite(first) || !std::isfinite(last) || !std::isfinite(step) || !(step > 0.0))
        return -1;
    const double span = last - first;
    // Two finite ends can still be too far apart for a double: -1e308 to 1e308 gives an infinite
    // span.
    if (!std::isfinite(span))
        return -1;
    if (span < 0.0)
        return 0;
    // From 0 to 10 by 3 there are 3 whole intervals and so 4 rows: 0, 3, 6 and 9.
    const double intervals = std::floor(span / step);
    // Compared in double before any conversion: a quotient of 1e300 must not
    // reach an integer.
    if (!(intervals < static_cast<double>(kMaxLineRows)))
        return -1;
    // At most kMaxLineRows - 1 intervals get here, so the added row cannot pass the limit.
    return static_cast<long long>(intervals) + 1;
}

QString RowLimitText(const QString& lineName)
{
    if (lineName.isEmpty())
        return zr::IsEnglish()
            ? QStringLiteral("A line would hold more than %1 rows: nothing was written.").arg(kMaxLineRows)
            : QStringLiteral("测线将超过%1行：未写入任何数据。").arg(kMaxLineRows);
    return zr::IsEnglish()
        ? QStringLiteral("Line %1 would hold more than %2 rows: nothing was written.").arg(lineName).arg(kMaxLineRows)
        : QStringLiteral("测线%1将超过%2行：未写入任何数据。").arg(lineName).arg(kMaxLineRows);
}

bool RefuseRowLimit(long long rows, const QString& lineName, QWidget* parent)
{
    if (RowsWithinLimit(rows))
        return false;
    ToolMessage(RowLimitText(lineName), parent);
    return true;
}

} // namespace zrtool
