#include "processing/survey/LayoutOutput.h"

#include "database/tools/utilities/ZrNewDatabaseFile.h"
#include "libs/linedb/ProcessTools.h"
#include "libs/linedb/ZrChannel.h"
#include "libs/linedb/ZrDataBase.h"
#include "libs/linedb/ZrLine.h"
#include "libs/linedb/ZrRecords.h"

#include <QByteArray>
#include <QSaveFile>

#include <cstdio>
#include <memory>

namespace survey {

namespace zr_layoutoutput {

// First number and prefix of a row's line names.
struct Numbering {
    QString prefix;
    qint64 start = 0;
};

Numbering RowNumbering(const AreaWiringParam& row)
{
    if (ProcessTools::IsInteger(row.LineNoStart))
        return {QString(), row.LineNoStart.trimmed().toLongLong()};
    return {row.LineNoStart + QLatin1Char('-'), 0};
}

QString LineName(const Numbering& numbering, const AreaWiringParam& row, int pieceIndex)
{
    // 64-bit: a large start and increment never wrap round.
    const qint64 n = numbering.start + (static_cast<qint64>(pieceIndex) + 1) * row.LineNoIncr;
    return numbering.prefix + QString::number(n);
}

// printf into `out`, the buffer grown to whatever the values need.
template <typename... Args>
void AppendFormatted(QByteArray& out, const char* format, Args... args)
{
    char small[256];
    const int n = std::snprintf(small, sizeof small, format, args...);
    if (n < 0)
        return;
    if (static_cast<size_t>(n) < sizeof small) {
        out.append(small, n);
        return;
    }
    QByteArray big(n + 1, '\0');
    std::snprintf(big.data(), static_cast<size_t>(n) + 1, format, args...);
    out.append(big.constData(), n);
}

size_t PieceCount(const std::vector<AreaWiringParam>& rows, const std::vector<AreaLayout>& layouts)
{
    size_t n = 0;
    for (size_t r = 0; r < rows.size() && r < layouts.size(); ++r)
        n += layouts[r].pieces.size();
    return n;
}

} // namespace zr_layoutoutput

using namespace zr_layoutoutput;

QString LayoutLineName(const AreaWiringParam& row, int pieceIndex)
{
    return LineName(RowNumbering(row), row, pieceIndex);
}

int LayoutTaskNumber(const AreaWiringParam& row)
{
    return ProcessTools::IsInteger(row.LineFlightNo) ? row.LineFlightNo.trimmed().toInt() : 0;
}

bool WriteLayoutText(const QString& path, const std::vector<AreaWiringParam>& rows,
                     const std::vector<AreaLayout>& layouts)
{
    QString target = path;
    if (!ProcessTools::CheckFileCreate(target, 1))
        return false;
    QByteArray text;
    text.reserve(static_cast<qsizetype>(100 + PieceCount(rows, layouts) * 92));
    text += "// Task No.,Line Type, Line No.,\t Start X Coordinate,\t\t Start Y Coordinate,\t\t End X Coordinate,"
            "\t\t End Y Coordinate \r\n";
    for (size_t r = 0; r < rows.size() && r < layouts.size(); ++r) {
        const AreaWiringParam& row = rows[r];
        const int task = LayoutTaskNumber(row);
        const Numbering numbering = RowNumbering(row);
        const QByteArray type = row.LineType.toUtf8();
        const std::vector<LineSegment2d>& pieces = layouts[r].pieces;
        for (size_t i = 0; i < pieces.size(); ++i) {
            const QByteArray name = LineName(numbering, row, static_cast<int>(i)).toUtf8();
            const LineSegment2d& s = pieces[i];
            AppendFormatted(text, "%3d,%10s,%10s,%15lf,%15lf,%15lf,%15lf\r\n", task, type.constData(),
                            name.constData(), s.x1, s.y1, s.x2, s.y2);
        }
    }
    // Written whole under a temporary name and renamed: a failure leaves
    // the old file, or none.
    QSaveFile file(target);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    if (file.write(text) != text.size()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

bool WriteLayoutDatabase(const QString& path, const std::vector<AreaWiringParam>& rows,
                         const std::vector<AreaLayout>& layouts)
{
    QString target = path;
    if (!ProcessTools::CheckFileCreate(target, 0))
        return false;
    // Built beside the target and renamed over it only when complete.
    zrtool::ZrNewDatabaseFile file(nullptr, target);
    // The name was given for writing: an older file of it is replaced, as
    // the text output replaces its file.
    file.AgreeToReplace();
    {
        auto db = std::make_unique<ZrDataBase>();
        db->SetCreateDateTime();
        db->SetDbPath(file.TempPath());
        if (!db->SaveFile())
            return false;
        const int cTask = db->AddChannel(QStringLiteral("Task No."), ZR_STYLE_NUMERIC, 1);
        const int cType = db->AddChannel(QStringLiteral("Line Type"), ZR_STYLE_TEXT, 1);
        const int cName = db->AddChannel(QStringLiteral("Line No."), ZR_STYLE_TEXT, 1);
        const int cX = db->AddChannel(QStringLiteral("X"), ZR_STYLE_NUMERIC, 1);
        const int cY = db->AddChannel(QStringLiteral("Y"), ZR_STYLE_NUMERIC, 1);
        if (cTask < 0 || cType < 0 || cName < 0 || cX < 0 || cY < 0)
            return false;
        // The planned lines are positions: X and Y are their coordinates, as
        // an import marks a pair of columns so named, so the new database
        // maps and grids without a further step.
        db->AdoptNamedCoordinatePair({cX, cY});
        {
            ZrBulkChange bulk(*db);
            for (size_t r = 0; r < rows.size() && r < layouts.size(); ++r) {
                const AreaWiringParam& row = rows[r];
                const int task = LayoutTaskNumber(row);
                const Numbering numbering = RowNumbering(row);
                const double taskValues[2] = {static_cast<double>(task), static_cast<double>(task)};
                const std::vector<QString> types(2, row.LineType);
                const std::vector<LineSegment2d>& pieces = layouts[r].pieces;
                for (size_t i = 0; i < pieces.size(); ++i) {
                    const QString name = LineName(numbering, row, static_cast<int>(i));
                    const int index = db->AddLine(2, QString(), QString());
                    if (index < 0)
                        return false;
                    db->SetLineFullName(index, row.LineType, name);
                    ZrLine* line = db->GetLine(index);
                    if (!line)
                        return false;
                    line->SetLineFlightNo(task);
                    const LineSegment2d& s = pieces[i];
                    const double xs[2] = {s.x1, s.x2};
                    const double ys[2] = {s.y1, s.y2};
                    if (!line->GetChannel(cTask)->SetChannelData(taskValues, 2)
                        || !line->GetChannel(cType)->SetChannelTexts(types)
                        || !line->GetChannel(cName)->SetChannelTexts({name, name})
                        || !line->GetChannel(cX)->SetChannelData(xs, 2)
                        || !line->GetChannel(cY)->SetChannelData(ys, 2))
                        return false;
                }
            }
        }
        if (db->GetLineCount() == 0)
            db->AddDefaultDB();
        if (!db->SaveFile())
            return false;
        // Deleted before the rename: a database still bound to the temporary
        // name would keep a journal under it.
    }
    if (!file.CommitQuietly()) {
        ProcessTools::ShowMessage(file.Error());
        return false;
    }
    return true;
}

} // namespace survey
