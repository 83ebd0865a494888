/*
 * Saves the survey-area rows and the output choice as text in a database's settings, and reads
 * them back. Both directions go through the same store and key builder, so a field survives only
 * if its key is spelled alike in the save and load functions. Loading starts from
 * default-constructed rows and overwrites just the fields that have stored text.
 */
#include "processing/survey/AreaWiringSettings.h"

#include <algorithm>

#include "database/tools/frame/ZrToolFrame.h"
#include "platform/text/ZrText.h"

namespace survey {

namespace {

// Rows looked for at most, whatever the stored count says.
constexpr int kAwsMaxStoredRows = 100000;

zrtool::ZrToolSettings AwsStore(ZrDataBase* db)
{
    return zrtool::ZrToolSettings(db, QStringLiteral("DataSel"), QStringLiteral("AreaWiring"));
}

// Row numbers start at 0: "XPoint" and row 2 give "XPoint2".
QString AwsKey(const char* name, int row)
{
    return QString::fromLatin1(name) + QString::number(row);
}

// Six decimals are kept, so 0.12345678 is stored as 0.123457.
QString AwsReal(double v)
{
    return zr::Format("%f", v);
}

} // namespace

bool SaveAreaWiringSettings(ZrDataBase* db, const AreaWiringSettings& settings)
{
    if (!db)
        return false;
    zrtool::ZrToolSettings s = AwsStore(db);
    // The count limits what a later load reads. After saving two rows over five, the keys of rows
    // 2 to 4 are not touched here, but loading stops after row 1.
    s.Write(QStringLiteral("ParamCount"), QString::number(settings.rows.size()));
    for (std::size_t i = 0; i < settings.rows.size(); ++i) {
        const AreaWiringParam& r = settings.rows[i];
        const int n = static_cast<int>(i);
        s.Write(AwsKey("PlyPath", n), r.PlyPath);
        s.Write(AwsKey("CoordType", n), QString::number(r.CoordType));
        s.Write(AwsKey("ProjName", n), r.ProjName);
        s.Write(AwsKey("ProjParam", n), r.ProjParam);
        s.Write(AwsKey("LineFlightNo", n), r.LineFlightNo);
        s.Write(AwsKey("LineType", n), r.LineType);
        s.Write(AwsKey("LineNoStart", n), r.LineNoStart);
        s.Write(AwsKey("LineNoIncr", n), QString::number(r.LineNoIncr));
        s.Write(AwsKey("XPoint", n), AwsReal(r.XPoint));
        s.Write(AwsKey("YPoint", n), AwsReal(r.YPoint));
        s.Write(AwsKey("LineAngle", n), AwsReal(r.LineAngle));
        s.Write(AwsKey("LineSpacing", n), AwsReal(r.LineSpacing));
        s.Write(AwsKey("LineMinLength", n), AwsReal(r.LineMinLength));
        s.Write(AwsKey("clrPly", n), QString::number(static_cast<qint64>(r.clrPly)));
    }
    s.Write(QStringLiteral("SaveFileType"), QString::number(settings.saveType));
    s.Write(QStringLiteral("SaveFileName"), settings.saveName);
    return s.Save();
}

AreaWiringSettings LoadAreaWiringSettings(ZrDataBase* db)
{
    AreaWiringSettings out;
    if (!db)
        return out;
    const zrtool::ZrToolSettings s = AwsStore(db);
    const QString countText = s.Read(QStringLiteral("ParamCount"));
    // Bounds the loop below: a stored -5 becomes 0 and 5000000 becomes 100000. A missing count
    // means no rows.
    const int count = countText.isEmpty() ? 0 : std::clamp(zr::Atoi(countText), 0, kAwsMaxStoredRows);
    // These three helpers leave the field alone on empty text, so the default set by the row's
    // constructor stays. A missing key and a stored empty string look the same here.
    const auto text = [&s](const char* name, int row, QString& field) {
        const QString v = s.Read(AwsKey(name, row));
        if (!v.isEmpty())
            field = v;
    };
    const auto integer = [&s](const char* name, int row, int& field) {
        const QString v = s.Read(AwsKey(name, row));
        if (!v.isEmpty())
            field = zr::Atoi(v);
    };
    const auto real = [&s](const char* name, int row, double& field) {
        const QString v = s.Read(AwsKey(name, row));
        if (!v.isEmpty())
            field = zr::Atof(v);
    };
    for (int i = 0; i < count; ++i) {
        // A fresh row each time, so a missing key falls back to the default and not to the
        // previous row's value.
        AreaWiringParam r;
        r.PlyPath = s.Read(AwsKey("PlyPath", i));
        // Skips the row without ending the loop, so later rows are still read. With paths at 0 and
        // 2 only, the result has two rows, and the stored row 2 becomes index 1.
        if (r.PlyPath.isEmpty())
            continue;
        integer("CoordType", i, r.CoordType);
        text("ProjName", i, r.ProjName);
        text("ProjParam", i, r.ProjParam);
        text("LineFlightNo", i, r.LineFlightNo);
        text("LineType", i, r.LineType);
        text("LineNoStart", i, r.LineNoStart);
        integer("LineNoIncr", i, r.LineNoIncr);
        real("XPoint", i, r.XPoint);
        real("YPoint", i, r.YPoint);
        real("LineAngle", i, r.LineAngle);
        real("LineSpacing", i, r.LineSpacing);
        real("LineMinLength", i, r.LineMinLength);
        // The helper works on an int, so the colour passes through one, starting from the default
        // in case the key is missing.
        int colour = static_cast<int>(r.clrPly);
        integer("clrPly", i, colour);
        // Keeps the low 24 bits: a stored -1 becomes 0xFFFFFF, while 255 stays 255.
        r.clrPly = static_cast<std::uint32_t>(colour) & 0xFFFFFFu;
        out.rows.push_back(std::move(r));
    }
    const QString type = s.Read(QStringLiteral("SaveFileType"));
    // The test keeps -1 as the mark for "none stored", which converting empty text would lose. The
    // name below needs no test, since its default is already empty.
    if (!type.isEmpty())
        out.saveType = zr::Atoi(type);
    out.saveName = s.Read(QStringLiteral("SaveFileName"));
    return out;
}

} // namespace survey
