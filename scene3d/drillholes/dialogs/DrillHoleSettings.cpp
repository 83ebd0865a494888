// The drill-hole sections of the 3-D settings file.
#include "scene3d/drillholes/dialogs/DrillHoleSettings.h"

#include "libs/linedb/ZrDataBase.h"
#include "map/dialogs/MapDialogSettings.h"
#include "platform/text/ZrText.h"

#include <QLatin1String>

#include <algorithm>
#include <cstdint>

namespace zr::scene3d::drillholes {

namespace {

// The older readers take a value into a buffer of 255 characters.
constexpr int kValueLength = 254;
// A damaged count is not walked to its end: no real legend or element list
// comes near this many entries.
constexpr int kMaxEntries = 1 << 16;

QString Key(const char* key) { return QString::fromLatin1(key); }
QString Key(const char* key, int k) { return QString::fromLatin1(key) + QLatin1Char('-') + QString::number(k); }

// Each reader leaves the field alone when the key is missing or empty.
bool ReadInt(const zr::mapdlg::MapDialogSettings& s, const QString& key, int& out)
{
    const QString text = DrillSettingText(s, key);
    if (text.isEmpty())
        return false;
    out = zr::Atoi(text);
    return true;
}

bool ReadColor(const zr::mapdlg::MapDialogSettings& s, const QString& key, std::uint32_t& out)
{
    int value = 0;
    if (!ReadInt(s, key, value))
        return false;
    out = static_cast<std::uint32_t>(value);
    return true;
}

bool ReadReal(const zr::mapdlg::MapDialogSettings& s, const QString& key, double& out)
{
    const QString text = DrillSettingText(s, key);
    if (text.isEmpty())
        return false;
    out = zr::Atof(text);
    return true;
}

bool ReadText(const zr::mapdlg::MapDialogSettings& s, const QString& key, QString& out)
{
    const QString text = DrillSettingText(s, key);
    if (text.isEmpty())
        return false;
    out = text;
    return true;
}

QString IntText(int value) { return QString::number(value); }
QString ColorText(std::uint32_t value) { return QString::number(static_cast<std::int32_t>(value)); }
QString RealText(double value) { return zr::FormatFixed(value, 6); }

// The count of a list; negative or missing counts as none.
int ReadCount(const zr::mapdlg::MapDialogSettings& s, const char* key)
{
    int count = 0;
    ReadInt(s, Key(key), count);
    return std::clamp(count, 0, kMaxEntries);
}

// A database named by `key` among the open ones: the block takes it and its
// path; a name no open database has leaves both as they were.
void ReadDatabase(const zr::mapdlg::MapDialogSettings& s, const char* key, const std::vector<ZrDataBase*>& open,
                  ZrDataBase*& database, QString& path)
{
    const QString name = DrillSettingText(s, Key(key));
    if (name.isEmpty())
        return;
    if (ZrDataBase* db = FindOpenDatabase(open, name)) {
        database = db;
        path = db->GetDbPath();
    }
}

} // namespace

QString DrillSettingText(const zr::mapdlg::MapDialogSettings& settings, const QString& key)
{
    return settings.Text(key).left(kValueLength);
}

QString DrillDatabaseFileName(const QString& path)
{
    const int cut = std::max(path.lastIndexOf(QLatin1Char('\\')), path.lastIndexOf(QLatin1Char('/')));
    return path.mid(cut + 1);
}

ZrDataBase* FindOpenDatabase(const std::vector<ZrDataBase*>& openDatabases, const QString& name)
{
    if (name.isEmpty())
        return nullptr;
    for (ZrDataBase* db : openDatabases)
        if (db && db->GetDbName().compare(name, Qt::CaseInsensitive) == 0)
            return db;
    return nullptr;
}

void LoadLocusParamSettings(const zr::mapdlg::MapDialogSettings& s, DHLocusParam& p)
{
    ReadInt(s, Key("Symbol"), p.Symbol);
    ReadReal(s, Key("SymbolSize"), p.SymbolSize);
    ReadColor(s, Key("clrSymbol"), p.clrSymbol);
    ReadReal(s, Key("LabelSize"), p.LabelSize);
    ReadColor(s, Key("clrLabel"), p.clrLabel);
    ReadReal(s, Key("LocusWidth"), p.LocusWidth);
    ReadColor(s, Key("clrLocus"), p.clrLocus);
    ReadReal(s, Key("LabelOffset"), p.LabelOffset);
    ReadText(s, Key("LabelFont"), p.LabelFont);
    ReadReal(s, Key("ScaleSpace"), p.ScaleSpace);
    ReadReal(s, Key("DepthLabelSize"), p.DepthLabelSize);
    ReadColor(s, Key("clrDepthLabel"), p.clrDepthLabel);
}

void SaveLocusParamSettings(zr::mapdlg::MapDialogSettings& s, const DHLocusParam& p)
{
    s.SetText(Key("Symbol"), IntText(p.Symbol));
    s.SetText(Key("SymbolSize"), RealText(p.SymbolSize));
    s.SetText(Key("clrSymbol"), ColorText(p.clrSymbol));
    s.SetText(Key("LabelSize"), RealText(p.LabelSize));
    s.SetText(Key("clrLabel"), ColorText(p.clrLabel));
    s.SetText(Key("LocusWidth"), RealText(p.LocusWidth));
    s.SetText(Key("clrLocus"), ColorText(p.clrLocus));
    s.SetText(Key("LabelOffset"), RealText(p.LabelOffset));
    s.SetText(Key("LabelFont"), p.LabelFont);
    s.SetText(Key("ScaleSpace"), RealText(p.ScaleSpace));
    s.SetText(Key("DepthLabelSize"), RealText(p.DepthLabelSize));
    s.SetText(Key("clrDepthLabel"), ColorText(p.clrDepthLabel));
}

void LoadLithySettings(const zr::mapdlg::MapDialogSettings& s, DHGeoLithyParam& p,
                       const std::vector<ZrDataBase*>& openDatabases)
{
    ReadDatabase(s, "LithyDB", openDatabases, p.database, p.LithyDB);
    ReadInt(s, Key("LithyID"), p.LithyID);
    ReadInt(s, Key("LithyFrom"), p.LithyFrom);
    ReadInt(s, Key("LithyTo"), p.LithyTo);
    ReadReal(s, Key("LithyDiameter"), p.LithyDiameter);
    ReadInt(s, Key("LithyGeoID"), p.LithyGeoID);
    p.Patterns.clear();
    const int count = ReadCount(s, "VeinCount");
    for (int k = 0; k < count; ++k) {
        DHLithyPattern pattern;
        // Every key of the entry is read, in order, before it is judged.
        bool complete = ReadText(s, Key("VeinID", k), pattern.VeinID);
        complete = ReadInt(s, Key("VeinstrDraw", k), pattern.VeinstrDraw) && complete;
        complete = ReadText(s, Key("VeinstrCode", k), pattern.VeinstrCode) && complete;
        complete = ReadInt(s, Key("VeinVeinID", k), pattern.VeinVeinID) && complete;
        complete = ReadColor(s, Key("VeinVeinClr", k), pattern.VeinVeinClr) && complete;
        complete = ReadColor(s, Key("VeinBackClr", k), pattern.VeinBackClr) && complete;
        if (complete)
            p.Patterns.push_back(std::move(pattern));
    }
}

void SaveLithySettings(zr::mapdlg::MapDialogSettings& s, const DHGeoLithyParam& p)
{
    s.SetText(Key("LithyDB"), DrillDatabaseFileName(p.LithyDB));
    s.SetText(Key("LithyID"), IntText(p.LithyID));
    s.SetText(Key("LithyFrom"), IntText(p.LithyFrom));
    s.SetText(Key("LithyTo"), IntText(p.LithyTo));
    s.SetText(Key("LithyDiameter"), RealText(p.LithyDiameter));
    s.SetText(Key("LithyGeoID"), IntText(p.LithyGeoID));
    s.SetText(Key("VeinCount"), IntText(static_cast<int>(p.Patterns.size())));
    for (size_t i = 0; i < p.Patterns.size(); ++i) {
        const int k = static_cast<int>(i);
        const DHLithyPattern& pattern = p.Patterns[i];
        s.SetText(Key("VeinID", k), pattern.VeinID);
        s.SetText(Key("VeinstrDraw", k), IntText(pattern.VeinstrDraw));
        s.SetText(Key("VeinstrCode", k), pattern.VeinstrCode);
        s.SetText(Key("VeinVeinID", k), IntText(pattern.VeinVeinID));
        s.SetText(Key("VeinVeinClr", k), ColorText(pattern.VeinVeinClr));
        s.SetText(Key("VeinBackClr", k), ColorText(pattern.VeinBackClr));
    }
}

void LoadAssaySettings(const zr::mapdlg::MapDialogSettings& s, DHGeoAssayParam& p,
                       const std::vector<ZrDataBase*>& openDatabases)
{
    ReadDatabase(s, "AssayDB", openDatabases, p.database, p.AssayDB);
    ReadInt(s, Key("AssayID"), p.AssayID);
    ReadInt(s, Key("AssayFrom"), p.AssayFrom);
    ReadInt(s, Key("AssayTo"), p.AssayTo);
    ReadReal(s, Key("AssayMinDiameter"), p.AssayMinDiameter);
    ReadReal(s, Key("AssayMaxDiameter"), p.AssayMaxDiameter);
    ReadInt(s, Key("AssayIsLog"), p.AssayIsLog);
    p.Elements.clear();
    const int count = ReadCount(s, "ElementCount");
    for (int k = 0; k < count; ++k) {
        DHAssayElement element;
        bool complete = ReadText(s, Key("ElementName", k), element.ElementName);
        complete = ReadInt(s, Key("ElementIndex", k), element.ElementIndex) && complete;
        complete = ReadColor(s, Key("clrElement", k), element.clrElement) && complete;
        if (complete)
            p.Elements.push_back(std::move(element));
    }
}

void SaveAssaySettings(zr::mapdlg::MapDialogSettings& s, const DHGeoAssayParam& p)
{
    s.SetText(Key("AssayDB"), DrillDatabaseFileName(p.AssayDB));
    s.SetText(Key("AssayID"), IntText(p.AssayID));
    s.SetText(Key("AssayFrom"), IntText(p.AssayFrom));
    s.SetText(Key("AssayTo"), IntText(p.AssayTo));
    s.SetText(Key("AssayMinDiameter"), RealText(p.AssayMinDiameter));
    s.SetText(Key("AssayMaxDiameter"), RealText(p.AssayMaxDiameter));
    s.SetText(Key("AssayIsLog"), IntText(p.AssayIsLog));
    s.SetText(Key("ElementCount"), IntText(static_cast<int>(p.Elements.size())));
    for (size_t i = 0; i < p.Elements.size(); ++i) {
        const int k = static_cast<int>(i);
        s.SetText(Key("ElementName", k), p.Elements[i].ElementName);
        s.SetText(Key("ElementIndex", k), IntText(p.Elements[i].ElementIndex));
        s.SetText(Key("clrElement", k), ColorText(p.Elements[i].clrElement));
    }
}

} // namespace zr::scene3d::drillholes
