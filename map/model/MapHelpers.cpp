#include "MapHelpers.h"

#include "PaperTables.h"

#include "platform/text/ZrText.h"

#include <algorithm>
#include <cmath>

namespace zr::model {

double CalcScaleForTemplate(const D2DBox& extent, const ZrTemplate& tmpl, double unitFactor,
                            const PaperSizeTable& papers)
{
    const ZrPaperSize* paper = papers.FindPaper(tmpl.paperName);
    if (!paper)
        return 0.0;
    double width = paper->Width;
    double height = paper->Height;
    if (tmpl.Rotation != 0)
        std::swap(width, height);
    const double inset = tmpl.frameSize + tmpl.DataExtend;
    const double left = tmpl.out_Left + tmpl.in_Left + inset;
    const double right = width - tmpl.out_Right - tmpl.in_Right - inset;
    const double top = tmpl.out_Top + tmpl.in_Top + inset;
    const double bottom = height - tmpl.out_Bottom - tmpl.in_Bottom - inset;
    const double dw = right - left;
    const double dh = bottom - top;
    // Margins as large as the paper leave nothing to fill: no scale fits.
    if (!(dw > 0.0) || !(dh > 0.0))
        return 0.0;
    const double w = extent.xmax - extent.xmin;
    const double h = extent.ymax - extent.ymin;
    // (w / h) * dh > dw without dividing by a height that may be 0.
    const double s = (w * dh > h * dw) ? w * 100.0 / dw : h * 100.0 / dh;
    const double scale = s * unitFactor;
    return std::isfinite(scale) ? scale : 0.0;
}

double CalcScaleForTemplate(const D2DBox& extent, const ZrTemplate& tmpl, double unitFactor)
{
    const PaperSizeTable papers;
    return CalcScaleForTemplate(extent, tmpl, unitFactor, papers);
}

QString FormatSignificantDigits(double value, int digits)
{
    // More decimals than a double holds only pads zeros; the cap keeps a
    // mistyped digit count from building an enormous text.
    constexpr int kMaxDigits = 340;
    digits = std::min(digits, kMaxDigits);
    if (digits > 0 && std::fabs(value) > 1.0) {
        const QString whole = zr::Format("%0.0lf", value);
        const int length = static_cast<int>(whole.size());
        if (digits < length) {
            const double unit = std::pow(10.0, length - digits);
            // A unit beyond the range of doubles rounds every value to 0.
            double rounded = std::isfinite(unit) ? std::floor(value / unit + 0.5) * unit : 0.0;
            // Rounding up next to the largest double would give infinity.
            if (!std::isfinite(rounded))
                rounded = value;
            return zr::Format("%0.0lf", rounded);
        }
        return zr::Format("%*.*lf", length, digits - length, value);
    }
    return digits > 0 ? zr::Format("%0.11lf", value) : zr::Format("%lf", value);
}

QString ScaleDenominatorText(double denominator)
{
    if (!std::isfinite(denominator))
        return QStringLiteral("0");
    return zr::FormatTrimmed(denominator);
}

QString MapScaleText(double denominator)
{
    return QStringLiteral("1:") + ScaleDenominatorText(denominator);
}

} // namespace zr::model
