/*
 * Draws a picture of the layered ground below one survey line, writes a text file of control
 * points that tie its pixels to ground coordinates, and imports such a pair into a section page.
 * Columns of the picture follow the sounding number and rows follow depth. The line's X, Y and
 * elevation are read first, since both the conductive body's outline and the control points are
 * computed from them. The picture is written before the control points, so a failure on the second
 * file leaves the first in place.
 */
#include "tools/ZrSampleSectionPicture.h"
#include "tools/ZrSampleEM.h"

#include "libs/linedb/ZrChannel.h"
#include "libs/linedb/ZrDataBase.h"
#include "libs/linedb/ZrLine.h"
#include "map/model/ZrSecBasemap.h"
#include "section/dialogs/SectionImageImport.h"

#include <QByteArray>
#include <QColor>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QPen>
#include <QPointF>
#include <QRectF>
#include <QSaveFile>

#include <cmath>
#include <cstddef>
#include <vector>

namespace zr {

namespace sample_section_picture {

constexpr int kWidth = 800;
constexpr int kHeight = 400;
// The picture reaches this far below the ground surface (m).
constexpr double kDepth = 300.0;
// Control points along the top and bottom edges, every this many soundings.
constexpr int kEdgeStep = 50;
// The layered earth of the EM sample and its conductive body (ZrSampleEM.h).
constexpr const double (&kLayerTops)[3] = kSampleEmLayerTops;

// Row 0 is the ground surface: 150 m gives row 200 and 300 m gives row 400, the bottom edge.
// Differences in depth scale the same way, so it also converts heights.
double RowOfDepth(double depth) { return depth / kDepth * kHeight; }

} // namespace sample_section_picture

bool WriteSampleSectionPicture(const QString& emDatabasePath, const QString& picturePath, const QString& gcpPath,
                               QString& error, int lineIndex, bool withTopography)
{
    using namespace sample_section_picture;
    ZrDataBase db;
    if (!db.ReadFile(emDatabasePath)) {
        error = db.GetLastError();
        return false;
    }
    // `lineIndex` counts from 0, but the messages show it counting from 1.
    ZrLine* line = lineIndex >= 0 && lineIndex < db.GetLineCount() ? db.GetLine(lineIndex) : nullptr;
    if (!line) {
        error = QStringLiteral("%1 has no line %2").arg(emDatabasePath).arg(lineIndex + 1);
        return false;
    }
    const int count = line->GetPointCount();
    const auto column = [&](const char* name, std::vector<double>& values) {
        ZrChannel* channel = line->GetChannel(line->GetChannelIndex(QString::fromLatin1(name)));
        values.assign(std::size_t(count > 0 ? count : 0), 0.0);
        // At least two soundings are required because the control points divide by count - 1. A
        // channel that returns fewer values than the line has points is refused too.
        return channel && count > 1 && channel->GetChannelData(values.data(), count) == count;
    };
    std::vector<double> xs, ys, elevations;
    if (!column("X", xs) || !column("Y", ys) || !column("Elev", elevations)) {
        error = QStringLiteral("line %1 of %2 lacks soundings with X, Y and Elev").arg(lineIndex + 1).arg(emDatabasePath);
        return false;
    }

    // The ground: sand, clay and bedrock in bands, the conductive body where
    // the line crosses it, and the depth ticks.
    QImage picture(kWidth, kHeight, QImage::Format_RGB32);
    picture.fill(Qt::white);
    {
        // The inner block ends the painter before the image is saved.
        QPainter p(&picture);
        p.setRenderHint(QPainter::Antialiasing);
        const QColor bands[3] = {QColor(236, 214, 140), QColor(150, 178, 120), QColor(150, 150, 160)};
        for (int k = 0; k < 3; ++k) {
            const double top = RowOfDepth(kLayerTops[k]);
            // The deepest layer has no lower boundary, so its band runs to the bottom edge.
            const double bottom = k + 1 < 3 ? RowOfDepth(kLayerTops[k + 1]) : kHeight;
            p.fillRect(QRectF(0.0, top, kWidth, bottom - top), bands[k]);
        }
        // Where the line meets the body: its section shrinks with the
        // line's distance from the body's centre.
        const double across = (ys.front() - SampleEmBody::kNorth) / SampleEmBody::kHalfNorth;
        // This is the cross-section of an ellipsoid: at 0.6 of the half-width from the centre, the
        // cut is sqrt(1 - 0.36) = 0.8 of full size. Beyond the body's edge it is 0 and nothing is
        // drawn. The distance is taken from the first sounding's Y alone.
        const double shrink = across * across < 1.0 ? std::sqrt(1.0 - across * across) : 0.0;
        if (shrink > 0.0) {
            const double firstX = xs.front();
            const double span = xs.back() - firstX;
            // `span` keeps its sign so that a line running west is drawn in its own direction:
            // from X 1000 with span -1000, a body at 700 lands at 0.3 of the width, column 240.
            // The half-width below needs the absolute value, as a size cannot be negative.
            const double centre = (SampleEmBody::kEast - firstX) / span * kWidth;
            const double halfWidth = SampleEmBody::kHalfEast * shrink / std::abs(span) * kWidth;
            const double halfHeight = RowOfDepth(SampleEmBody::kHalfHeight * shrink);
            p.setPen(QPen(QColor(120, 0, 0), 2.0));
            p.setBrush(QColor(200, 40, 40));
            p.drawEllipse(QPointF(centre, RowOfDepth(SampleEmBody::kDepth)), halfWidth, halfHeight);
        }
        p.setPen(QPen(Qt::black, 1.0));
        p.setBrush(Qt::NoBrush);
        QFont font = p.font();
        font.setPixelSize(12);
        p.setFont(font);
        // Ticks stand at 50 to 250 m; 300 m is left out because it coincides with the bottom edge.
        for (int depth = 50; depth < int(kDepth); depth += 50) {
            const double y = RowOfDepth(depth);
            p.drawLine(QPointF(0.0, y), QPointF(12.0, y));
            p.drawText(QPointF(16.0, y + 4.0), QStringLiteral("%1 m").arg(depth));
        }
    }
    if (!picture.save(picturePath, "PNG")) {
        error = QStringLiteral("Cannot write %1").arg(picturePath);
        return false;
    }

    // The edges: the top follows the ground surface, the bottom lies kDepth
    // below it; the first and last soundings are the corners.
    const auto point = [&](const char* key, int sounding, bool bottom) {
        const std::size_t s = std::size_t(sounding);
        // Soundings are spread evenly over the width whatever their real spacing: with 201
        // soundings, number 50 falls on column 200.
        const double column = double(sounding) / (count - 1) * kWidth;
        const double depth = bottom ? kDepth : 0.0;
        // With an elevation of 120 the bottom edge gets -180 when topography is used; otherwise
        // the surface is 0 and the bottom is -300.
        const double value = withTopography ? elevations[s] - depth : -depth;
        return QByteArray(key) + '=' + QByteArray::number(column, 'f', 2) + ',' +
               QByteArray::number(bottom ? kHeight : 0) + ',' + QByteArray::number(xs[s], 'f', 2) + ',' +
               QByteArray::number(ys[s], 'f', 2) + ',' + QByteArray::number(value, 'f', 2) + "\r\n";
    };
    QByteArray text = "// The ground below line " + line->GetLineFullName().toUtf8() + " of the EM sample\r\n";
    // Only the file name is written, without its folder.
    text += "\"" + picturePath.section(QLatin1Char('/'), -1).toUtf8() + "\"\r\n";
    text += point("GCPLT", 0, false);
    text += point("GCPRT", count - 1, false);
    text += point("GCPRB", count - 1, true);
    text += point("GCPLB", 0, true);
    int id = 1;
    // Stopping before count - 1 avoids repeating the right-hand corners. With 201 soundings the
    // steps are 50, 100 and 150, giving GCP1 to GCP6, odd numbers on the top edge and even ones on
    // the bottom.
    for (int s = kEdgeStep; s < count - 1; s += kEdgeStep) {
        text += point(QByteArray("GCP" + QByteArray::number(id++)).constData(), s, false);
        text += point(QByteArray("GCP" + QByteArray::number(id++)).constData(), s, true);
    }
    // QSaveFile replaces the target only on commit, so a failed write leaves an existing file as
    // it was.
    QSaveFile file(gcpPath);
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size() || !file.commit()) {
        error = QStringLiteral("Cannot write %1: %2").arg(gcpPath, file.errorString());
        return false;
    }
    return true;
}

bool ImportSampleSectionPicture(model::ZrSecBasemap& page, const QString& viewName, const QString& sectionName,
                                const QString& picturePath, const QString& gcpPath, QString& error)
{
    const section::SectionImageOutcome outcome =
        section::ImportSectionImageInto(page, viewName, sectionName, picturePath, gcpPath);
    if (outcome.Imported())
        return true;
    // The importer's own reason is preferred; the general text is used only when it gives none.
    error = outcome.why.isEmpty() ? QStringLiteral("Cannot import %1").arg(picturePath) : outcome.why;
    return false;
}

} // namespace zr
