#include "libs/raster/CGrdData.h"
#include "platform/text/ZrLanguage.h"
#include <cmath>

CGrdData::CGrdData() = default;

std::span<const double> CGrdData::GetRow(int row) const
{
    if (row < 0 || row >= m_geo.rows || m_values.empty())
        return {};
    return {m_values.data() + qsizetype(row) * m_geo.columns, size_t(m_geo.columns)};
}

std::span<double> CGrdData::GetRow(int row)
{
    if (row < 0 || row >= m_geo.rows || m_values.empty())
        return {};
    return {m_values.data() + qsizetype(row) * m_geo.columns, size_t(m_geo.columns)};
}

double CGrdData::Interpolation_IDW(double, double, double) const { return m_geo.nullValue; }
double CGrdData::Interpolation_BiLine(double, double) const { return m_geo.nullValue; }
double CGrdData::Interpolation_Near(double, double) const { return m_geo.nullValue; }
bool CGrdData::IsNullGrd() const { return m_validCount == 0; }
int CGrdData::IsValidateData(double value) const { return isValid(value) ? 1 : 0; }
bool CGrdData::ReadGrdData(const QString&, zr::GridProgressCallback) { return false; }
void CGrdData::SetCols(int columns) { m_geo.columns = columns; }
void CGrdData::SetRows(int rows) { m_geo.rows = rows; }
bool CGrdData::SetGrdData(const double*, qsizetype, int) { return false; }
bool CGrdData::SetGrdData(std::vector<double>&&) { return false; }
void CGrdData::SetGrid(zr::GridRaster&&) {}
bool CGrdData::SaveGrdData(const QString&, int, zr::GridProgressCallback) const { return false; }
void CGrdData::Clear() {}
void CGrdData::UpdateStatistics() {}

void CGrdData::setError(const QString& english, const QString& chinese) const
{
    m_lastError = zr::IsEnglish() ? english : chinese;
}

bool CGrdData::isValid(double v) const
{
    if (std::isnan(v) || std::fabs(v) > zr::kGridNullMagnitude)
        return false;
    return !(std::fabs(v - m_geo.nullValue) < zr::kGridNullTolerance);
}
