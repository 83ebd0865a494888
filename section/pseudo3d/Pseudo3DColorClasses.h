#pragma once
// The colour classes of a pseudo-3-D map: one colour bar shared by all
// sections (with one legend), or a bar of its own beside each section, with
// boundaries spaced evenly or by the values' quantiles.
#include <QString>

#include <memory>
#include <vector>

namespace zr::pseudo3d {

class Pseudo3DBase;

// Colour bar methods.
inline constexpr int kPseudo3DCommonBar = 0;
inline constexpr int kPseudo3DIndependentBars = 1;
// Transform methods.
inline constexpr int kPseudo3DLinear = 0;
inline constexpr int kPseudo3DHistogramEqualization = 1;

// The template's file name as it is looked up: ".tbl" appended unless the
// name already ends in it (in any letter case).
QString Pseudo3DTemplateName(const QString& name);

// The template's colours in file order; false with `message` set when the
// file cannot be read or holds no colour (a header of another format too).
bool ReadPseudo3DTemplate(const QString& templatePath, std::vector<int>& colors, QString* message = nullptr);

// Reads the template's colours (file order) into ClassColors of every
// section and gives the sections that are not curve sections their class
// boundaries in ClassValues (the common bar from the cell values of all of
// them, or each section's own; for independent bars also each section's
// bar, frame and labels in its decoration lists). False with `message` set,
// and no section changed, when the template cannot be read or holds no
// colour.
bool BuildPseudo3DColorClasses(std::vector<std::unique_ptr<Pseudo3DBase>>& sections, int colorBarMethod,
                               int transformMethod, const QString& templatePath, QString* message = nullptr);

// Gives every valued cell of Cells and DecorCells its colour: class k's
// colour for the first class whose boundaries hold the value, white outside
// the draw range or every class.
void ApplyPseudo3DCellColors(Pseudo3DBase& section);

} // namespace zr::pseudo3d
