#pragma once
// Free-standing helpers the map commands and dialogs share: the scale at which
// a data extent fills a page template, the text of a map scale, numbers with
// a count of significant digits, and the device pixels a feature really covers when drawn.
#include "Geometry.h"
#include "MapDrawContext.h"

#include <QString>

namespace zr::model {

class FEATURE;
class PaperSizeTable;
struct ZrTemplate;

// The N of a scale 1:N at which `extent` (map units) fills the data area of
// the template's paper: the paper (turned when the template's rotation is not
// 0) less outer margins, frame band, inner margins and data extension on each
// side. `unitFactor` is the length of one map unit in metres. 0 when the
// template's paper is not in the table, when the data area is not positive
// or when the extent gives no finite scale.
double CalcScaleForTemplate(const D2DBox& extent, const ZrTemplate& tmpl, double unitFactor,
                            const PaperSizeTable& papers);
// The same with a paper table read for this call.
double CalcScaleForTemplate(const D2DBox& extent, const ZrTemplate& tmpl, double unitFactor);

// `value` with `digits` significant digits for |value| > 1 (the integer part
// counts its minus sign): 123456 with 3 digits is "123000", 12.345 with 4 is
// "12.35". Otherwise eleven decimals ("%0.11lf") for digits > 0 and "%lf" for
// digits <= 0.
QString FormatSignificantDigits(double value, int digits);

// The denominator N of a map scale 1:N as every window and dialog shows it:
// six decimals at most, without trailing zeros ("25000", "2500.5"); never an
// exponent. The one place the map scale is turned into text.
QString ScaleDenominatorText(double denominator);
// The map scale as a ratio: "1:25000".
QString MapScaleText(double denominator);

// Draws the feature, antialiased and fully opaque, into a white bitmap of
// rect's size whose origin is device (0, 0), with the context placing it as
// it does on screen (the context's painter is swapped for the bitmap's for
// the call and put back), and gives the rectangle of the pixels that are not
// white: left and right are the extreme columns; top and bottom are each one
// more than the device rows of the highest and lowest such pixel (the rows
// are counted from the bitmap's bottom line, as the bitmap stores them, and
// turned back). False, `out` untouched, when nothing was drawn inside the
// bitmap, or the rectangle is empty or too large to allocate.
bool MeasureDrawnBounds(FEATURE& feature, const ZrRect& rect, MapDrawContext* ctx, ZrRect& out);

} // namespace zr::model
