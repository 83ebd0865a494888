// Colour classes of the pseudo-3-D sections over the colour templates'
// level makers.
#include "section/pseudo3d/Pseudo3DColorClasses.h"

#include "libs/raster/ColorTemplate.h"
#include "section/pseudo3d/Pseudo3DCreateText.h"
#include "section/pseudo3d/Pseudo3DGeometry.h"
#include "section/pseudo3d/Pseudo3DParams.h"

#include <QString>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <memory>
#include <vector>

namespace zr::pseudo3d {

namespace {

// Decides which cells take part in the class boundaries. NaN is kept out along with the null
// marker, because neither a minimum and maximum nor sorted quantiles mean anything with NaN among
// the values.
bool P3dClassValued(double v)
{
    return v != kPseudo3DNull && !std::isnan(v);
}

// Appends without clearing, so the common bar can pool several sections into one list by calling
// this once per section.
void P3dCollectValues(const Pseudo3DBase& section, std::vector<double>& values)
{
    for (const SectionCell& cell : section.Cells) {
        if (P3dClassValued(cell.Value))
            values.push_back(cell.Value);
    }
}

// The boundaries of count classes over values (sorted in place by the
// quantile maker); empty without values.
std::vector<double> P3dMakeBoundaries(std::vector<double>& values, int count, int transformMethod)
{
    std::vector<double> levels;
    if (values.empty())
        return levels;
    // Any method other than histogram equalization falls through to even spacing between the
    // smallest and largest value. The empty list has returned already, so both iterators below
    // point at a value.
    if (transformMethod == kPseudo3DHistogramEqualization) {
        zr::MakeQuantileLevels(values, count, levels);
    } else {
        const auto [lo, hi] = std::minmax_element(values.begin(), values.end());
        zr::MakeLinearLevels(*lo, *hi, count, levels);
    }
    return levels;
}

// The corners run round the rectangle (bottom left, bottom right, top right, top left), since
// P3dCellFeature joins them in index order and another order would cross the outline. The caller
// fills in value and colour.
SectionCell P3dBarCell(double xa, double xb, double y, double z0, double z1)
{
    SectionCell cell;
    cell.Corners[0] = Pseudo3DPoint{xa, y, z0};
    cell.Corners[1] = Pseudo3DPoint{xb, y, z0};
    cell.Corners[2] = Pseudo3DPoint{xb, y, z1};
    cell.Corners[3] = Pseudo3DPoint{xa, y, z1};
    return cell;
}

// The section's own bar in the vertical plane through its end.
void P3dBuildOwnBar(Pseudo3DBase& section)
{
    // Needs ClassColors and ClassValues already set. The division by n below relies on
    // ReadPseudo3DTemplate refusing a template without colours.
    const std::vector<double>& b = section.ClassValues;
    const int n = static_cast<int>(section.ClassColors.size());
    const double dy = section.StartY - section.EndY;
    const double dx = section.StartX - section.EndX;
    // The bar's offset and width follow the horizontal distance between the section's ends. From
    // (0, 0) to (300, 400) the length is 500, so the bar stands between X = 325 and X = 345 at Y =
    // 400.
    const double length = std::sqrt(dy * dy + dx * dx);
    const double xa = section.EndX + 0.05 * length;
    const double xb = section.EndX + 0.09 * length;
    const double y = section.EndY;
    // Each colour gets an equal share of the height, however wide its value range: 20 colours over
    // 1000 units of Z give boxes 50 high.
    const double g = (section.ZMax - section.ZMin) / n;

    SectionCurve frame;
    frame.Color = 0;
    frame.Points = {{xa, y, section.ZMin}, {xb, y, section.ZMin}, {xb, y, section.ZMax}, {xa, y, section.ZMax},
                    {xa, y, section.ZMin}};
    section.DecorCurves.push_back(std::move(frame));

    const std::size_t m = b.size();
    for (int k = 0; k < n; ++k) {
        // Class 0 sits at ZMin and the classes climb from there. The midpoint stored as the value,
        // 15 between boundaries 10 and 20, lets ApplyPseudo3DCellColors find the class again, and
        // turns the box white if that midpoint is outside the draw range.
        SectionCell cell = P3dBarCell(xa, xb, y, section.ZMin + k * g, section.ZMin + (k + 1) * g);
        const std::size_t kk = static_cast<std::size_t>(k);
        // Fewer boundaries than colours (quantiles of few values): the
        // classes past the last boundary stay empty.
        cell.Value = kk + 1 < m ? (b[kk] + b[kk + 1]) / 2 : kPseudo3DNull;
        cell.Color = section.ClassColors[kk];
        section.DecorCells.push_back(cell);
    }
    // Counts down from the top boundary so that the highest one is labelled whatever m is. With 21
    // boundaries the labels stand at 20, 14, 8 and 2; without boundaries there are none.
    for (std::size_t j = 0; j < m; j += 6) {
        const std::size_t at = m - 1 - j;
        SectionLabel label;
        label.X = xb;
        label.Y = y;
        label.Z = section.ZMin + static_cast<double>(at) * g;
        label.Text = QString::asprintf("%0.1f", b[at]);
        label.Color = 0;
        label.FontName = QStringLiteral("Arial");
        // A factor, not a page size: P3dToPage multiplies it by the label size E.
        label.Size = 0.6;
        section.DecorLabels.push_back(std::move(label));
    }
}

// Empties the decoration lists first, so that running the colour step again on the same sections
// does not stack a second bar on the first. ClassValues is left alone here.
void P3dResetDecor(Pseudo3DBase& section, const std::vector<int>& colors)
{
    section.DecorLabels.clear();
    section.DecorCurves.clear();
    section.DecorCells.clear();
    section.ClassColors = colors;
}

} // namespace

QString Pseudo3DTemplateName(const QString& name)
{
    // For a name shorter than four characters right(4) yields the whole name, so "red" simply
    // compares unequal and becomes "red.tbl".
    if (name.right(4).compare(QLatin1String(".tbl"), Qt::CaseInsensitive) == 0)
        return name;
    return name + QStringLiteral(".tbl");
}

bool ReadPseudo3DTemplate(const QString& templatePath, std::vector<int>& colors, QString* message)
{
    // Reads into a list of its own, so the caller's colours stay untouched on either failure.
    std::vector<zr::ColorRef> read;
    const zr::ColorTemplateResult result = zr::ReadColorTemplateFile(templatePath, read);
    if (result.status == zr::ColorTemplateStatus::CannotOpen) {
        if (message) {
            *message = P3dCreateTr("The color template cannot be read: %1", "无法读取颜色模板：%1").arg(templatePath);
        }
        return false;
    }
    // A header of another format gives no colours either; classes without
    // colours would divide the range by zero.
    if (!result.Ok() || read.empty()) {
        if (message) {
            *message = P3dCreateTr("The color template has no colors!", "颜色模板中没有颜色！") +
                       QStringLiteral("\n") + templatePath;
            // The reader's own explanation exists only for a failed read; a file read well but
            // without colours gets just the path.
            if (!result.Ok())
                *message += QStringLiteral("\n") + (zr::IsEnglish() ? result.english : result.chinese);
        }
        return false;
    }
    colors.clear();
    colors.reserve(read.size());
    for (zr::ColorRef c : read)
        colors.push_back(static_cast<int>(c));
    return true;
}

bool BuildPseudo3DColorClasses(std::vector<std::unique_ptr<Pseudo3DBase>>& sections, int colorBarMethod,
                               int transformMethod, const QString& templatePath, QString* message)
{
    std::vector<int> colors;
    if (!ReadPseudo3DTemplate(templatePath, colors, message))
        return false;
    const int n = static_cast<int>(colors.size());

    // Curve sections add no values to the pool and get no boundaries, but do receive the colours.
    // No bar is built beside the sections in this branch; PlacePseudo3DMap draws one legend
    // instead.
    if (colorBarMethod == kPseudo3DCommonBar) {
        std::vector<double> values;
        for (const auto& section : sections) {
            if (section && section->SectionType != kPseudo3DLine)
                P3dCollectValues(*section, values);
        }
        const std::vector<double> boundaries = P3dMakeBoundaries(values, n, transformMethod);
        for (const auto& section : sections) {
            if (!section)
                continue;
            P3dResetDecor(*section, colors);
            if (section->SectionType != kPseudo3DLine)
                section->ClassValues = boundaries;
        }
        return true;
    }

    for (const auto& section : sections) {
        if (!section)
            continue;
        P3dResetDecor(*section, colors);
        if (section->SectionType == kPseudo3DLine)
            continue;
        std::vector<double> values;
        P3dCollectValues(*section, values);
        section->ClassValues = P3dMakeBoundaries(values, n, transformMethod);
        // Comes last because the bar reads the colours set by P3dResetDecor and the boundaries set
        // just above. A section without valued cells still gets a frame, with null boxes inside
        // it.
        P3dBuildOwnBar(*section);
    }
    return true;
}

void ApplyPseudo3DCellColors(Pseudo3DBase& section)
{
    const std::vector<double>& b = section.ClassValues;
    // A class needs a colour and two boundaries, so the smaller count wins. The test on the size
    // keeps b.size() - 1 from wrapping round when there are no boundaries.
    const std::size_t classes =
        std::min(section.ClassColors.size(), b.size() > 1 ? b.size() - 1 : std::size_t{0});
    // Checked once per section: sorted boundaries allow a binary search for each cell, others need
    // the scan from the first class. Both ways give the same class for sorted input.
    const bool sorted = std::is_sorted(b.begin(), b.end());
    const auto colorOf = [&](double v) -> int {
        // Written as a negated range test so that a NaN value, which fails both comparisons, also
        // comes out white.
        if (classes == 0 || !(section.ColorMin <= v && v <= section.ColorMax))
            return 0xFFFFFF;
        if (sorted) {
            // The first class whose upper boundary reaches v is the first
            // that can hold it.
            const auto it = std::lower_bound(b.begin() + 1, b.begin() + 1 + static_cast<std::ptrdiff_t>(classes), v);
            // With boundaries 0, 10, 20, 30 the value 10 stops at index 1 and gives class 0, so a
            // shared boundary belongs to the lower class. The value 31 gives k = 3, which is no
            // class; -1 gives k = 0 but fails b[0] <= v.
            const std::size_t k = static_cast<std::size_t>(it - b.begin()) - 1;
            if (k < classes && b[k] <= v)
                return section.ClassColors[k];
            return 0xFFFFFF;
        }
        for (std::size_t k = 0; k < classes; ++k) {
            if (b[k] <= v && v <= b[k + 1])
                return section.ClassColors[k];
        }
        return 0xFFFFFF;
    };
    for (std::vector<SectionCell>* list : {&section.Cells, &section.DecorCells}) {
        for (SectionCell& cell : *list) {
            // Null cells keep their colour, which does not show, as P3dMakeSectionGroup makes no
            // polygon for them.
            if (cell.Value == kPseudo3DNull)
                continue;
            cell.Color = colorOf(cell.Value);
        }
    }
}

} // namespace zr::pseudo3d
