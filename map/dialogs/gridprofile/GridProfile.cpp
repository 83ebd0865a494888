/*
 * Turns a clicked polyline and a list of grids into one new database line. CreateNewLine first
 * makes its checks without changing the database, has ProfileSamples lay points along the
 * polyline, reads each grid at those points into memory, and only then adds the columns and the
 * line. Position, distance and grid values keep one column order from the name list to the final
 * write. SetDBFilePtr and SetGridLookup must be called first, or CreateNewLine fails with a
 * message.
 */
#include "map/dialogs/gridprofile/GridProfile.h"

#include "libs/linedb/ZrChannel.h"
#include "libs/linedb/ZrDataBase.h"
#include "libs/linedb/ZrLine.h"
#include "libs/linedb/ZrRecords.h"
#include "libs/raster/CGrdData.h"
#include "platform/text/ZrLanguage.h"

#include <QFileInfo>

#include <cmath>
#include <limits>

namespace zr {

namespace {

QString ProfileText(const char* english, const char* chinese)
{
    return IsEnglish() ? QString::fromUtf8(english) : QString::fromUtf8(chinese);
}

} // namespace

// Walks the polyline with two measures: start, the distance at the current segment's first point,
// and k, the next multiple of step due. Points (0,0), (10,0), (10,5) with step 4 give the
// distances 0, 4, 8, 10, 12, 15.
void ProfileSamples(const std::vector<model::D2DPoint>& points, double step, std::vector<model::D2DPoint>& samples,
                    std::vector<double>& distances, bool* tooMany)
{
    samples.clear();
    distances.clear();
    if (tooMany)
        *tooMany = false;
    if (points.size() < 2 || !(step >= 0.0) || !std::isfinite(step))
        return;
    double total = 0.0;
    for (size_t i = 1; i < points.size(); ++i)
        total += std::hypot(points[i].x - points[i - 1].x, points[i].y - points[i - 1].y);
    if (!std::isfinite(total))
        return;
    // An upper bound, tested before any sample is stored: two points 100 apart at step 10 give 10
    // + 2 + 1 = 13, while 11 samples are made. A step so tiny that the quotient overflows to
    // infinity is refused too.
    const double estimate = (step > 0.0 ? total / step : 0.0) + double(points.size()) + 1.0;
    if (!(estimate <= double(kMaxProfileSamples))) {
        if (tooMany)
            *tooMany = true;
        return;
    }
    // A sample closer than this to a vertex is the vertex itself.
    const double near = step > 0.0 ? step * 1e-9 : 0.0;
    samples.push_back(points.front());
    distances.push_back(0.0);
    double start = 0.0;
    // k runs on across the vertices, so the spacing is measured along the whole line and does not
    // start afresh at a corner. Multiplying k by step avoids the rounding error that repeated
    // adding would pile up.
    long long k = 1;
    for (size_t i = 1; i < points.size(); ++i) {
        const model::D2DPoint& a = points[i - 1];
        const model::D2DPoint& b = points[i];
        const double length = std::hypot(b.x - a.x, b.y - a.y);
        if (length <= 0.0)
            continue;  // a repeated click adds no sample
        const double end = start + length;
        if (step > 0.0) {
            for (; double(k) * step < end - near; ++k) {
                // t is the fraction of this segment: distance 12 on the segment from 10 to 15
                // gives 0.4, which is the point (10,2) in the example above.
                const double t = (double(k) * step - start) / length;
                samples.emplace_back(a.x + t * (b.x - a.x), a.y + t * (b.y - a.y));
                distances.push_back(double(k) * step);
            }
            // With step 5 and a vertex at 10, k = 2 is passed over here, so the next segment
            // begins with 15 and not with a twin of the vertex.
            if (double(k) * step <= end + near)
                ++k;  // the vertex stands for this multiple of the step
        }
        samples.push_back(b);
        distances.push_back(end);
        start = end;
    }
    // Only the first point is left when all clicks coincide; empty lists tell the caller that
    // there is no line.
    if (samples.size() < 2) {
        samples.clear();
        distances.clear();
    }
}

bool CDBInterface::CreateNewLine(const GRIDPROFILES& record, const model::D2DPoint* points, int count)
{
    m_newLine = -1;
    m_error.clear();
    const auto fail = [this](const QString& text) {
        m_error = text;
        return false;
    };
    if (!m_db)
        return fail(ProfileText("Please open a database!", "请打开数据库！"));
    if (record.grids.isEmpty() || record.grids.size() != record.columns.size())
        return fail(ProfileText("No grid is chosen for the profile!", "未选择剖面网格！"));
    std::vector<const CGrdData*> grids;
    for (const QString& path : record.grids) {
        const CGrdData* g = m_lookup ? m_lookup(path) : nullptr;
        if (!g || g->Values().empty())
            return fail(ProfileText("The grid %1 is not open!", "网格%1未打开！").arg(QFileInfo(path).fileName()));
        grids.push_back(g);
    }
    // The code below relies on this order: values[0] to values[2] are X, Y and distance, and grid
    // g goes to values[3 + g].
    QStringList names{record.xColumn.trimmed(), record.yColumn.trimmed(), record.distanceColumn.trimmed()};
    for (const QString& c : record.columns)
        names << c.trimmed();
    for (int i = 0; i < names.size(); ++i) {
        if (names[i].isEmpty())
            return fail(ProfileText("A column name is empty!", "列名为空！"));
        for (int j = 0; j < i; ++j) {
            // Case is ignored, so a grid column "x" clashes with the default "X".
            if (names[i].compare(names[j], Qt::CaseInsensitive) == 0)
                return fail(ProfileText("The column name %1 is used twice!", "列名%1重复！").arg(names[i]));
        }
    }
    const QString number = record.lineName.trimmed();
    if (number.isEmpty())
        return fail(ProfileText("Please enter the line name!", "请输入测线名！"));
    const QString type = QStringLiteral("Line");
    if (m_db->ExistLineName(type, number) >= 0)
        return fail(ProfileText("The line %1 already exists!", "测线%1已存在！").arg(number));
    for (const QString& n : names) {
        const int existing = m_db->GetChannelIndex(n);
        ChannelHead head;
        // A numeric column already there is used again for the new line; one of another style
        // stops the run before anything is added.
        if (existing >= 0 && m_db->GetChannelHead(existing, head) && head.dataStyle != ZR_STYLE_NUMERIC)
            return fail(ProfileText("The column %1 is not numeric!", "列%1不是数值列！").arg(n));
    }

    std::vector<model::D2DPoint> drawn;
    if (points && count > 0)
        drawn.assign(points, points + count);
    std::vector<model::D2DPoint> samples;
    std::vector<double> distances;
    bool tooMany = false;
    ProfileSamples(drawn, record.step, samples, distances, &tooMany);
    if (tooMany)
        return fail(ProfileText("The sampling step is too small: the line would be too long!",
                                "采样步长太小，测线点数过多！"));
    if (samples.empty())
        return fail(ProfileText("The profile line needs at least two different points!",
                                "剖面线至少需要两个不同的点！"));
    const int rows = int(samples.size());

    std::vector<std::vector<double>> values(size_t(names.size()), std::vector<double>(size_t(rows)));
    for (int r = 0; r < rows; ++r) {
        values[0][size_t(r)] = samples[size_t(r)].x;
        values[1][size_t(r)] = samples[size_t(r)].y;
        values[2][size_t(r)] = distances[size_t(r)];
        for (size_t g = 0; g < grids.size(); ++g) {
            const double z = grids[g]->Interpolation_BiLine(samples[size_t(r)].x, samples[size_t(r)].y);
            values[3 + g][size_t(r)] = grids[g]->IsValidateData(z) ? z : ZR_NULL_VALUE;
        }
    }

    // Columns made here are removed again when the line cannot be written,
    // so that a failure leaves the database as it was.
    std::vector<QString> added;
    std::vector<int> indices;
    m_db->BeginBulkChange();
    bool ok = true;
    for (const QString& n : names) {
        // Must be asked before AddChannel, after which the name exists either way and the undo
        // below could delete a column that was there before.
        const bool existed = m_db->GetChannelIndex(n) >= 0;
        const int index = m_db->AddChannel(n, ZR_STYLE_NUMERIC, 1);
        if (index < 0) {
            ok = false;
            break;
        }
        if (!existed)
            added.push_back(n);
        indices.push_back(index);
    }
    int lineIndex = -1;
    if (ok) {
        lineIndex = m_db->AddLine(0, type, number);
        ZrLine* line = lineIndex >= 0 ? m_db->GetLine(lineIndex) : nullptr;
        ok = line != nullptr;
        for (size_t c = 0; ok && c < indices.size(); ++c) {
            ZrChannel* channel = line->GetChannel(indices[c]);
            ok = channel && channel->SetChannelData(values[c].data(), rows);
        }
    }
    if (!ok) {
        if (lineIndex >= 0)
            m_db->DeleteLine(lineIndex);
        for (const QString& n : added) {
            // Looked up by name again, so the undo does not rest on indices staying put while
            // columns are deleted.
            const int index = m_db->GetChannelIndex(n);
            if (index >= 0)
                m_db->DeleteChannel(index);
        }
        m_db->EndBulkChange();
        const QString why = m_db->GetLastError();
        return fail(why.isEmpty() ? ProfileText("The profile line could not be written!", "剖面线无法写入！") : why);
    }
    m_db->EndBulkChange();
    m_db->SetIndex(lineIndex);
    m_newLine = lineIndex;
    return true;
}

} // namespace zr
