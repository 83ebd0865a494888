#pragma once
// The reference field over survey columns: the model read from its table
// (the user's table before the shipped one), the field at every sample, the
// anomaly T - F and the altitude correction with dF/dh.
#include "libs/processing/ProcessingFeedback.h"
#include "libs/processing/geomag/IgrfModel.h"

#include <QString>

#include <cstddef>
#include <span>

namespace zr::geomag {

// The shipped table's file name (the program's data folder).
inline constexpr const char* kShippedFieldTable = "igrf13coeffs.txt";

struct LoadedFieldModel {
    FieldModel model;
    QString path;  // the table read; empty when none
};

// Reads the field table: in `userFolder` the last by name of the files
// "igrf*coeffs.txt" (a newer generation than the shipped one), else
// `programFolder`/igrf13coeffs.txt. False with a message naming the file when
// none is found or the one found does not parse (in Chinese when `english`
// is false).
bool LoadFieldModel(const QString& programFolder, const QString& userFolder, LoadedFieldModel& out,
                    QString* error, bool english = true);

// The message for a date the table does not cover: names the table in use
// and the folder where a newer one goes (in Chinese when `english` is false).
QString FieldDateRefusal(const LoadedFieldModel& loaded, double year, const QString& userFolder,
                         bool english = true);

// The first sample whose decimal year is valid and outside the model's span,
// or -1 when every such year is covered (null years are skipped).
std::ptrdiff_t FirstYearOutside(const FieldModel& model, std::span<const double> years);

// Outputs of ComputeFieldColumns; an empty span is not computed. Every span
// given has the inputs' length.
struct FieldOutputs {
    std::span<double> f, x, y, z, h, d, i;
    std::span<double> dfdh;  // nT per metre of height
};

// The model's field at each sample: longitude and latitude in degrees
// (WGS84), height above the ellipsoid in metres, decimal years (all covered:
// check with FirstYearOutside first). A sample with any null input gets null
// outputs. False when cancelled (outputs partly written).
bool ComputeFieldColumns(const FieldModel& model, std::span<const double> lonDeg, std::span<const double> latDeg,
                         std::span<const double> heightM, std::span<const double> years, const FieldOutputs& out,
                         const zr::proc::ProcessingFeedback* feedback = nullptr);

// out = t - f (the anomaly after the normal field is removed); null where
// either is null. `out` may alias `t`.
void FieldAnomaly(std::span<const double> t, std::span<const double> f, std::span<double> out);

// out = t - dfdh * (height - referenceHeight): the field carried to the
// reference height along the normal field's vertical gradient; null where any
// input is null. `out` may alias `t`.
void HeightCorrection(std::span<const double> t, std::span<const double> dfdh, std::span<const double> heightM,
                      double referenceHeightM, std::span<double> out);

} // namespace zr::geomag
