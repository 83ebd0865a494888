// The pseudo-3-D map's settings file: written in a fixed key order, read
// without trusting its counts.
#include "section/pseudo3d/dialogs/Pseudo3DSettingsFile.h"

#include "platform/ini/ZrIni.h"
#include "platform/text/ZrText.h"
#include "section/dialogs/SectionDialogText.h"

#include <QRegularExpression>
#include <QRegularExpressionMatch>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <climits>
#include <memory>
#include <utility>
#include <vector>

namespace zr::pseudo3d {

namespace {

QString IntText(int v) { return QString::number(v); }
// Fixed notation with six decimals: 0.25 is stored as 0.250000, and a magnitude below 0.0000005 is
// stored as zero.
QString RealText(double v) { return QString::asprintf("%f", v); }

// The indexes n of the keys "<stem>n" (or sections, with `names` the
// section names) present, below `limit`, ascending and each once. Names
// compare without letter case, as the file's keys do.
std::vector<int> PresentIndexes(const QStringList& names, const QString& stem, long long limit)
{
    // Both ends are anchored and the stem is escaped, so with the stem "Line_" the key "LineCount"
    // does not match. Nine digits at most keep the number within an int (999999999 is below
    // 2147483647).
    const QRegularExpression pattern(QStringLiteral("^%1(\\d{1,9})$").arg(QRegularExpression::escape(stem)),
                                     QRegularExpression::CaseInsensitiveOption);
    std::vector<int> found;
    for (const QString& name : names) {
        const QRegularExpressionMatch m = pattern.match(name);
        if (!m.hasMatch())
            continue;
        bool ok = false;
        const int n = m.captured(1).toInt(&ok);
        // A zero or negative limit lets nothing through, since the captured number is never
        // negative.
        if (ok && n < limit)
            found.push_back(n);
    }
    // Sorting the numbers rather than the names puts 2 before 10. Duplicates arise when names
    // differ in leading zeros, as "Line_7" and "Line_07" both give 7.
    std::sort(found.begin(), found.end());
    found.erase(std::unique(found.begin(), found.end()), found.end());
    return found;
}

// Writes "<count key>" and "<stem>0" ... of a list.
void WriteList(ZrIniFile& ini, const QString& section, const QString& countKey, const QString& stem,
               const std::vector<int>& list)
{
    // The count and the loop below share the same cap, so the stated count always agrees with the
    // entries written.
    ini.SetString(section, countKey, IntText(int(std::min<size_t>(list.size(), INT_MAX))));
    for (size_t i = 0; i < list.size() && i < size_t(INT_MAX); ++i)
        ini.SetString(section, stem + IntText(int(i)), IntText(list[i]));
}

// The present entries of a list, in index order, below its stated count.
std::vector<int> ReadList(const ZrIniFile& ini, const QString& section, const QString& countKey, const QString& stem)
{
    const QString countText = ini.GetString(section, countKey);
    if (countText.isEmpty())
        return {};
    // The count serves purely as an upper bound and nothing is allocated from it. With a count of
    // 3 and the keys Line_0, Line_2 and Line_5, entries 0 and 2 are read and the list has two
    // elements: gaps close up and positions are not kept.
    const long long count = zr::Atoi(countText);
    std::vector<int> list;
    for (int n : PresentIndexes(ini.Keys(section), stem, count)) {
        // The key is rebuilt from the number without leading zeros, so an entry stored solely as
        // "Line_07" is looked up as "Line_7", found empty and dropped.
        const QString v = ini.GetString(section, stem + IntText(n));
        if (!v.isEmpty())
            list.push_back(zr::Atoi(v));
    }
    return list;
}

// A value read with an empty default; only a non-empty one is applied.
bool ReadText(const ZrIniFile& ini, const QString& section, const char* key, QString& out)
{
    // An absent key and a key with an empty value look the same here. Either way `out` keeps what
    // it held, so a set's defaults survive a file that lacks the key.
    const QString v = ini.GetString(section, QString::fromLatin1(key));
    if (v.isEmpty())
        return false;
    out = v;
    return true;
}
// Leaves `out` alone when the key is absent or empty; a stored "0" is applied like any other
// number.
void ReadInt(const ZrIniFile& ini, const QString& section, const char* key, int& out)
{
    QString v;
    if (ReadText(ini, section, key, v))
        out = zr::Atoi(v);
}
void ReadReal(const ZrIniFile& ini, const QString& section, const char* key, double& out)
{
    QString v;
    if (ReadText(ini, section, key, v))
        out = zr::Atof(v);
}

// The keys the resistivity-depth and grid sets share, in their order.
template <class Set>
void WriteDepthColor(ZrIniFile& ini, const QString& s, const Set& set)
{
    // This sequence fixes the key order in the file. ReadDepthColor looks keys up by name, so the
    // order does not matter for reading, but a key renamed here must be renamed there too.
    ini.SetString(s, QStringLiteral("Depth"), set.Depth);
    WriteList(ini, s, QStringLiteral("DepthCount"), QStringLiteral("Depth_"), set.DepthList);
    ini.SetString(s, QStringLiteral("Color"), set.Color);
    WriteList(ini, s, QStringLiteral("ColorCount"), QStringLiteral("Color_"), set.ColorList);
    ini.SetString(s, QStringLiteral("OffsetIndex"), IntText(set.OffsetIndex));
}

// Texts and numbers keep the set's defaults when their keys are missing, but both lists are
// replaced outright: a missing count leaves the list empty.
template <class Set>
void ReadDepthColor(const ZrIniFile& ini, const QString& s, Set& set)
{
    ReadText(ini, s, "Depth", set.Depth);
    set.DepthList = ReadList(ini, s, QStringLiteral("DepthCount"), QStringLiteral("Depth_"));
    ReadText(ini, s, "Color", set.Color);
    set.ColorList = ReadList(ini, s, QStringLiteral("ColorCount"), QStringLiteral("Color_"));
    ReadInt(ini, s, "OffsetIndex", set.OffsetIndex);
}

} // namespace

// ReadPseudo3DSettings searches for this same prefix when it collects the sections present, so the
// two spellings must stay alike.
QString Pseudo3DSectionName(int index) { return QStringLiteral("Sec_Pseudo3D_%1").arg(index); }

// Writes the keys common to all kinds first, then those of the set's actual class. A set matching
// none of the three classes gets the common keys alone. Existing keys are not removed here;
// WritePseudo3DSettings deletes the section beforehand, which also clears list entries left from a
// longer list.
void WritePseudo3DSection(ZrIniFile& ini, const QString& s, const Pseudo3DBase& set)
{
    ini.SetString(s, QStringLiteral("SectionType"), IntText(set.SectionType));
    ini.SetString(s, QStringLiteral("DBPath"), set.DBPath);
    WriteList(ini, s, QStringLiteral("LineCount"), QStringLiteral("Line_"), set.Lines);
    ini.SetString(s, QStringLiteral("XIndex"), IntText(set.XIndex));
    ini.SetString(s, QStringLiteral("YIndex"), IntText(set.YIndex));
    ini.SetString(s, QStringLiteral("YVal"), RealText(set.YVal));
    ini.SetString(s, QStringLiteral("LineType"), IntText(set.LineType));
    ini.SetString(s, QStringLiteral("ColorMax"), RealText(set.ColorMax));
    ini.SetString(s, QStringLiteral("ColorMin"), RealText(set.ColorMin));
    // The class decides which keys follow, while reading chooses the class from SectionType, so
    // the two must agree for a set to come back whole.
    if (const auto* cdi = dynamic_cast<const Pseudo3D_CDI*>(&set)) {
        WriteDepthColor(ini, s, *cdi);
    } else if (const auto* grid = dynamic_cast<const Pseudo3D_Griding*>(&set)) {
        WriteDepthColor(ini, s, *grid);
        ini.SetString(s, QStringLiteral("Methods"), IntText(grid->Methods));
        ini.SetString(s, QStringLiteral("XCellCount"), IntText(grid->XCellCount));
        ini.SetString(s, QStringLiteral("YCellCount"), IntText(grid->YCellCount));
        ini.SetString(s, QStringLiteral("XRad"), RealText(grid->XRad));
        ini.SetString(s, QStringLiteral("YRad"), RealText(grid->YRad));
        ini.SetString(s, QStringLiteral("powValue"), RealText(grid->powValue));
        ini.SetString(s, QStringLiteral("HeadSize"), IntText(grid->HeadSize));
    } else if (const auto* curves = dynamic_cast<const Pseudo3D_Line*>(&set)) {
        ini.SetString(s, QStringLiteral("IsArray"), IntText(curves->IsArray));
        ini.SetString(s, QStringLiteral("Single"), IntText(curves->Single));
        ini.SetString(s, QStringLiteral("colorSingle"), IntText(curves->colorSingle));
        ini.SetString(s, QStringLiteral("Array"), curves->Array);
        WriteList(ini, s, QStringLiteral("ArrayCount"), QStringLiteral("Array_"), curves->ArrayList);
        ini.SetString(s, QStringLiteral("nSecLineType"), IntText(curves->nSecLineType));
        ini.SetString(s, QStringLiteral("dSecLineWidth"), RealText(curves->dSecLineWidth));
        ini.SetString(s, QStringLiteral("nShowPoint"), IntText(curves->nShowPoint));
        ini.SetString(s, QStringLiteral("dPointSize"), RealText(curves->dPointSize));
        ini.SetString(s, QStringLiteral("colorPoint"), IntText(curves->colorPoint));
    }
}

// The kind has to be read first because it decides which class is created; the remaining keys then
// overwrite that object's defaults. A missing kind and one that MakePseudo3DSet does not know both
// give null.
std::unique_ptr<Pseudo3DBase> ReadPseudo3DSection(const ZrIniFile& ini, const QString& s)
{
    const QString kind = ini.GetString(s, QStringLiteral("SectionType"));
    if (kind.isEmpty())
        return nullptr;
    std::unique_ptr<Pseudo3DBase> set = MakePseudo3DSet(zr::Atoi(kind));
    if (!set)
        return nullptr;
    if (auto* cdi = dynamic_cast<Pseudo3D_CDI*>(set.get())) {
        ReadDepthColor(ini, s, *cdi);
    } else if (auto* grid = dynamic_cast<Pseudo3D_Griding*>(set.get())) {
        ReadDepthColor(ini, s, *grid);
        ReadInt(ini, s, "Methods", grid->Methods);
        ReadInt(ini, s, "XCellCount", grid->XCellCount);
        ReadInt(ini, s, "YCellCount", grid->YCellCount);
        ReadReal(ini, s, "XRad", grid->XRad);
        ReadReal(ini, s, "YRad", grid->YRad);
        ReadReal(ini, s, "powValue", grid->powValue);
        ReadInt(ini, s, "HeadSize", grid->HeadSize);
    } else if (auto* curves = dynamic_cast<Pseudo3D_Line*>(set.get())) {
        ReadInt(ini, s, "IsArray", curves->IsArray);
        ReadInt(ini, s, "Single", curves->Single);
        ReadInt(ini, s, "colorSingle", curves->colorSingle);
        ReadText(ini, s, "Array", curves->Array);
        curves->ArrayList = ReadList(ini, s, QStringLiteral("ArrayCount"), QStringLiteral("Array_"));
        ReadInt(ini, s, "nSecLineType", curves->nSecLineType);
        ReadReal(ini, s, "dSecLineWidth", curves->dSecLineWidth);
        ReadInt(ini, s, "nShowPoint", curves->nShowPoint);
        ReadReal(ini, s, "dPointSize", curves->dPointSize);
        ReadInt(ini, s, "colorPoint", curves->colorPoint);
    }
    // The file has no key for this state, so it is set outright instead of being left to the new
    // set's default.
    set->Built = 0;
    ReadText(ini, s, "DBPath", set->DBPath);
    set->Lines = ReadList(ini, s, QStringLiteral("LineCount"), QStringLiteral("Line_"));
    ReadInt(ini, s, "XIndex", set->XIndex);
    ReadInt(ini, s, "YIndex", set->YIndex);
    ReadReal(ini, s, "YVal", set->YVal);
    ReadInt(ini, s, "LineType", set->LineType);
    ReadReal(ini, s, "ColorMax", set->ColorMax);
    ReadReal(ini, s, "ColorMin", set->ColorMin);
    return set;
}

// Assembles the whole file in memory and stores it with the single Save at the end, whose result
// is returned. The pointers in `sections` must not be null, as each is dereferenced.
bool WritePseudo3DSettings(const QString& path, const Pseudo3DGlobalTexts& t,
                           const std::vector<std::unique_ptr<Pseudo3DBase>>& sections)
{
    ZrIniFile ini(path);
    const QString& g = kPseudo3DSettingsSection;
    // Each section is written afresh so that its keys keep their order.
    ini.DeleteSection(g);
    // The table order is the key order in the file. It holds pointers into `t`, which outlives it,
    // so no text is copied. Empty texts are written too, and read back as "keep the default".
    const std::pair<const char*, const QString*> globals[] = {
        {"GroupName", &t.GroupName}, {"MapName", &t.MapName},     {"XYLog", &t.XYLog},
        {"ZLog", &t.ZLog},           {"XYBaseLog", &t.XYBaseLog}, {"ZBaseLog", &t.ZBaseLog},
        {"ColorMode", &t.ColorMode}, {"TblName", &t.TblName},     {"DrawLegend", &t.DrawLegend},
        {"XScale", &t.XScale},       {"YScale", &t.YScale},       {"ZScale", &t.ZScale},
        {"DipAngle", &t.DipAngle},   {"DriftAngle", &t.DriftAngle},
    };
    for (const auto& [key, value] : globals)
        ini.SetString(g, QString::fromLatin1(key), *value);
    // Numbered sections at or above this count are not deleted, but reading ignores them: after a
    // list of five shrinks to three, any leftover numbers 3 and 4 fail the test against the count.
    const int count = int(std::min<size_t>(sections.size(), INT_MAX));
    ini.SetString(g, QStringLiteral("SectionCount"), IntText(count));
    for (int i = 0; i < count; ++i) {
        const QString s = Pseudo3DSectionName(i);
        ini.DeleteSection(s);
        WritePseudo3DSection(ini, s, *sections[size_t(i)]);
    }
    return ini.Save();
}

// Loads the global texts first, then the numbered sections in ascending order. Sections that
// cannot be used are recorded in the result and do not stop the rest, so the returned list may be
// shorter than the stated count and its positions may differ from the file's numbers.
Pseudo3DReadResult ReadPseudo3DSettings(const QString& path, const Pseudo3DDatabaseLookup& lookup)
{
    Pseudo3DReadResult result;
    ZrIniFile ini;
    if (!ini.Load(path))
        return result;
    const QString& g = kPseudo3DSettingsSection;
    Pseudo3DGlobalTexts& t = result.texts;
    ReadText(ini, g, "GroupName", t.GroupName);
    ReadText(ini, g, "MapName", t.MapName);
    ReadText(ini, g, "XYLog", t.XYLog);
    ReadText(ini, g, "ZLog", t.ZLog);
    ReadText(ini, g, "XYBaseLog", t.XYBaseLog);
    ReadText(ini, g, "ZBaseLog", t.ZBaseLog);
    ReadText(ini, g, "ColorMode", t.ColorMode);
    ReadText(ini, g, "TblName", t.TblName);
    ReadText(ini, g, "DrawLegend", t.DrawLegend);
    ReadText(ini, g, "XScale", t.XScale);
    ReadText(ini, g, "YScale", t.YScale);
    ReadText(ini, g, "ZScale", t.ZScale);
    ReadText(ini, g, "DipAngle", t.DipAngle);
    ReadText(ini, g, "DriftAngle", t.DriftAngle);

    // Without a stated count no section is read, even if numbered ones are present; the texts
    // gathered so far are still returned.
    const QString countText = ini.GetString(g, QStringLiteral("SectionCount"));
    if (countText.isEmpty())
        return result;
    const long long count = zr::Atoi(countText);
    for (int i : PresentIndexes(ini.SectionNames(), QStringLiteral("Sec_Pseudo3D_"), count)) {
        std::unique_ptr<Pseudo3DBase> set = ReadPseudo3DSection(ini, Pseudo3DSectionName(i));
        // Checked before the database, so a section of unknown kind is counted here and its path
        // never reaches the missing list.
        if (!set) {
            ++result.unknownKinds;
            continue;
        }
        // With an empty lookup function or an empty path the database stays null, and the section
        // is treated as one whose database is not open.
        set->Database = lookup && !set->DBPath.isEmpty() ? lookup(set->DBPath) : nullptr;
        if (!set->Database) {
            // An empty path is shown as a pair of quotes so that it does not become a blank line
            // in the message.
            const QString shown = set->DBPath.isEmpty() ? QStringLiteral("\"\"") : set->DBPath;
            // Paths compare without letter case, so two sections naming one database in different
            // case give a single entry, spelled as first met.
            if (!result.missingDatabases.contains(shown, Qt::CaseInsensitive))
                result.missingDatabases << shown;
            continue;
        }
        result.sections.push_back(std::move(set));
    }
    return result;
}

QString MissingDatabasesText(const QStringList& paths)
{
    // An empty list gives an empty text rather than a heading with nothing under it.
    if (paths.isEmpty())
        return QString();
    return zr::section::Tr("These databases are not open; their sections were left out:\n",
                           "以下数据库未打开，其剖面未载入：\n")
        + paths.join(QLatin1Char('\n'));
}

} // namespace zr::pseudo3d
