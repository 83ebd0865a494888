/*
 * Writes two planned survey areas as a polygon file and stores matching line layouts in the
 * settings of an existing sample database. The two public functions share no state: the layout
 * refers to the polygon files by path only and does not open them, while the database must be
 * readable beforehand.
 */
#include "tools/ZrSampleSurveyAreas.h"

#include <QByteArray>
#include <QSaveFile>

#include "libs/linedb/ZrDataBase.h"
#include "processing/survey/AreaWiringSettings.h"

namespace zr {

namespace {

// Whole metres in int are enough here: the largest sum, 3500000 + 1900, fits easily.
struct SampleVertex {
    int east;
    int north;
};

// Offsets from the survey's origin (500000 E, 3500000 N), in metres.
constexpr SampleVertex kBlockA[] = {{500, 0}, {4500, 0}, {4500, 1700}, {3500, 1700}, {3500, 800},
                                    {1500, 800}, {1500, 1700}, {500, 1700}};
// Like the ring above, this one runs counter-clockwise and does not repeat its first vertex.
constexpr SampleVertex kBlockB[] = {{5800, 300}, {9600, 100}, {9800, 1800}, {6000, 1900}};
constexpr int kAreasEast0 = 500000;
constexpr int kAreasNorth0 = 3500000;

// The range is half open, with last one past the final vertex. The first row of BlockA comes out
// as 500500, a tab and 3500000.
void AppendRing(QByteArray& text, int number, const char* name, const SampleVertex* first, const SampleVertex* last)
{
    text += "poly " + QByteArray::number(number) + ' ' + name + "\r\n";
    for (const SampleVertex* v = first; v != last; ++v)
        text += QByteArray::number(kAreasEast0 + v->east) + '\t' + QByteArray::number(kAreasNorth0 + v->north)
                + "\r\n";
}

} // namespace

bool WriteSampleSurveyAreas(const QString& path, QString& error)
{
    QByteArray text;
    AppendRing(text, 1, "BlockA", std::begin(kBlockA), std::end(kBlockA));
    AppendRing(text, 2, "BlockB", std::begin(kBlockB), std::end(kBlockB));
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size() || !file.commit()) {
        error = QStringLiteral("Cannot write %1").arg(path);
        return false;
    }
    return true;
}

bool WriteSampleSurveyLayout(const QString& databasePath, const QString& folder, QString& error)
{
    ZrDataBase db;
    if (!db.ReadFile(databasePath)) {
        error = db.GetLastError();
        return false;
    }
    AreaWiringParam blocks;
    // The folder is joined to the name as it is, so it has to end with a separator.
    blocks.PlyPath = folder + QStringLiteral("SurveyAreas.ply");
    blocks.LineFlightNo = QStringLiteral("2");
    blocks.LineType = QStringLiteral("Line");
    blocks.LineNoStart = QStringLiteral("1000");
    blocks.LineNoIncr = 10;
    blocks.XPoint = 502500.0;
    blocks.YPoint = 3501000.0;
    blocks.LineAngle = 90.0;
    blocks.LineSpacing = 100.0;
    blocks.LineMinLength = 50.0;
    // Colours are 0xBBGGRR, so this is red 0xD0, green 0x50 and no blue.
    blocks.clrPly = 0x000050D0; // orange-red
    AreaWiringParam detail;
    detail.PlyPath = folder + QStringLiteral("Dipole.ply");
    detail.LineFlightNo = QStringLiteral("3");
    detail.LineType = QStringLiteral("Special");
    detail.LineNoStart = QStringLiteral("D");
    detail.LineNoIncr = 1;
    // These are the centre coordinates of the survey's strong dipole, written out again here; they
    // must follow if the dipole moves. LineMinLength is not set for this row and keeps its
    // default.
    detail.XPoint = 504200.0;
    detail.YPoint = 3500900.0;
    detail.LineAngle = 45.0;
    detail.LineSpacing = 50.0;
    detail.clrPly = 0x00008000; // green
    survey::AreaWiringSettings settings;
    settings.rows = {blocks, detail};
    settings.saveType = 1;
    settings.saveName = QStringLiteral("SurveyPlan.zdb");
    if (!survey::SaveAreaWiringSettings(&db, settings)) {
        error = QStringLiteral("Cannot write the settings of %1").arg(databasePath);
        return false;
    }
    return true;
}

} // namespace zr
