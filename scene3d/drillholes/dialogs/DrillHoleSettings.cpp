// The drill-hole sections of the 3-D settings file.
#include "scene3d/drillholes/dialogs/DrillHoleSettings.h"

#include "libs/linedb/ZrDataBase.h"
#include "map/dialogs/MapDialogSettings.h"
#include "platform/text/ZrText.h"

#include <QLatin1String>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>

namespace zr::scene3d::drillholes {

namespace {

// The older readers take a value into a buffer of 255 characters.
constexpr int kDhValueLength = 254;
// A damaged count is not walked to its end: no real legend or element list
// comes near this many entries.
constexpr int kDhMaxEntries = 1 << 16;

QString DhKey(const char* key) { return QString::fromLatin1(key); }
// Builds the key of one list entry: DhKey("VeinID", 2) gives "VeinID-2". Entries are numbered from
// 0, and loaders and savers must both build their keys here to find each other's values.
QString DhKey(const char* key, int k) { return QString::fromLatin1(key) + QLatin1Char('-') + QString::number(k); }

// Each reader leaves the field alone when the key is missing or empty.
bool DhReadInt(const zr::mapdlg::MapDialogSettings& s, const QString& key, int& out)
{
    // Reading through DrillSettingText applies the 254-character cut to numbers as well as to
    // texts.
    const QString text = DrillSettingText(s, key);
    if (text.isEmpty())
        return false;
    out = zr::Atoi(text);
    return true;
}

// The colour travels as a signed integer: a stored "-1" is read as -1 and cast back to 0xFFFFFFFF.
// The local variable keeps `out` untouched when the key is missing.
bool DhReadColor(const zr::mapdlg::MapDialogSettings& s, const QString& key, std::uint32_t& out)
{
    int value = 0;
    if (!DhReadInt(s, key, value))
        return false;
    out = static_cast<std::uint32_t>(value);
    return true;
}

bool DhReadReal(const zr::mapdlg::MapDialogSettings& s, const QString& key, double& out)
{
    const QString text = DrillSettingText(s, key);
    if (text.isEmpty())
        return false;
    // A damaged or hand-edited file may hold "nan", "inf" or 1e999: the
    // field keeps its value.
    const double v = zr::Atof(text);
    // Returning false here also makes the entry incomplete wherever a caller collects these
    // results.
    if (!std::isfinite(v))
        return false;
    out = v;
    return true;
}

bool DhReadText(const zr::mapdlg::MapDialogSettings& s, const QString& key, QString& out)
{
    const QString text = DrillSettingText(s, key);
    if (text.isEmpty())
        return false;
    out = text;
    return true;
}

QString DhIntText(int value) { return QString::number(value); }
// The inverse of DhReadColor: 0xFF000000 is written as -16777216, which fits the int the reader
// parses into. Written unsigned, it would be 4278190080 and exceed that range.
QString DhColorText(std::uint32_t value) { return QString::number(static_cast<std::int32_t>(value)); }
// Six decimals are all that survive a save and a load: 2.5 becomes "2.500000", and digits beyond
// the sixth are lost.
QString DhRealText(double value) { return zr::FormatFixed(value, 6); }

// The count of a list; negative or missing counts as none.
int DhReadCount(const zr::mapdlg::MapDialogSettings& s, const char* key)
{
    // Starting from 0 makes a missing key mean an empty list, since DhReadInt leaves the variable
    // alone. The clamp turns -3 into 0 and 100000 into 65536.
    int count = 0;
    DhReadInt(s, DhKey(key), count);
    return std::clamp(count, 0, kDhMaxEntries);
}

// A database named by `key` among the open ones: the block takes it and its
// path; a name no open database has leaves both as they were.
void DhReadDatabase(const zr::mapdlg::MapDialogSettings& s, const char* key, const std::vector<ZrDataBase*>& open,
                  ZrDataBase*& database, QString& path)
{
    const QString name = DrillSettingText(s, DhKey(key));
    if (name.isEmpty())
        return;
    // Pointer and path change together or not at all, so the block never pairs one database with
    // the path of another. The file holds a bare name; the full path comes from the open database.
    if (ZrDataBase* db = FindOpenDatabase(open, name)) {
        database = db;
        path = db->GetDbPath();
    }
}

} // namespace

QString DrillSettingText(const zr::mapdlg::MapDialogSettings& settings, const QString& key)
{
    // QString counts UTF-16 units, so the limit is 254 of those and not 254 bytes. Shorter texts
    // pass unchanged.
    return settings.Text(key).left(kDhValueLength);
}

QString DrillDatabaseFileName(const QString& path)
{
    // Both separators are searched and the later one wins, so "a\b/c.db" gives "c.db". With
    // neither present both searches return -1, and mid(0) returns the whole text; a path ending in
    // a separator gives an empty name.
    const int cut = std::max(path.lastIndexOf(QLatin1Char('\\')), path.lastIndexOf(QLatin1Char('/')));
    return path.mid(cut + 1);
}

ZrDataBase* FindOpenDatabase(const std::vector<ZrDataBase*>& openDatabases, const QString& name)
{
    // An empty name is refused before the search, otherwise it would match a database whose own
    // name is empty.
    if (name.isEmpty())
        return nullptr;
    // The first match in list order wins when two open databases share a name.
    for (ZrDataBase* db : openDatabases)
        if (db && db->GetDbName().compare(name, Qt::CaseInsensitive) == 0)
            return db;
    return nullptr;
}

// Each field is read on its own, so one missing or unusable value does not stop the rest. The
// values already in `p` act as the defaults, and the caller must have set them before the call.
void LoadLocusParamSettings(const zr::mapdlg::MapDialogSettings& s, DHLocusParam& p)
{
    DhReadInt(s, DhKey("Symbol"), p.Symbol);
    DhReadReal(s, DhKey("SymbolSize"), p.SymbolSize);
    DhReadColor(s, DhKey("clrSymbol"), p.clrSymbol);
    DhReadReal(s, DhKey("LabelSize"), p.LabelSize);
    DhReadColor(s, DhKey("clrLabel"), p.clrLabel);
    DhReadReal(s, DhKey("LocusWidth"), p.LocusWidth);
    DhReadColor(s, DhKey("clrLocus"), p.clrLocus);
    DhReadReal(s, DhKey("LabelOffset"), p.LabelOffset);
    DhReadText(s, DhKey("LabelFont"), p.LabelFont);
    DhReadReal(s, DhKey("ScaleSpace"), p.ScaleSpace);
    DhReadReal(s, DhKey("DepthLabelSize"), p.DepthLabelSize);
    DhReadColor(s, DhKey("clrDepthLabel"), p.clrDepthLabel);
}

// The keys here must stay the same as in LoadLocusParamSettings: a key renamed on one side only
// would be taken as missing and its field would silently keep the default. An empty LabelFont
// likewise reads back as missing.
void SaveLocusParamSettings(zr::mapdlg::MapDialogSettings& s, const DHLocusParam& p)
{
    s.SetText(DhKey("Symbol"), DhIntText(p.Symbol));
    s.SetText(DhKey("SymbolSize"), DhRealText(p.SymbolSize));
    s.SetText(DhKey("clrSymbol"), DhColorText(p.clrSymbol));
    s.SetText(DhKey("LabelSize"), DhRealText(p.LabelSize));
    s.SetText(DhKey("clrLabel"), DhColorText(p.clrLabel));
    s.SetText(DhKey("LocusWidth"), DhRealText(p.LocusWidth));
    s.SetText(DhKey("clrLocus"), DhColorText(p.clrLocus));
    s.SetText(DhKey("LabelOffset"), DhRealText(p.LabelOffset));
    s.SetText(DhKey("LabelFont"), p.LabelFont);
    s.SetText(DhKey("ScaleSpace"), DhRealText(p.ScaleSpace));
    s.SetText(DhKey("DepthLabelSize"), DhRealText(p.DepthLabelSize));
    s.SetText(DhKey("clrDepthLabel"), DhColorText(p.clrDepthLabel));
}

void LoadLithySettings(const zr::mapdlg::MapDialogSettings& s, DHGeoLithyParam& p,
                       const std::vector<ZrDataBase*>& openDatabases)
{
    // Taken first, but independent of the column numbers below: those are read even when the named
    // database is not open.
    DhReadDatabase(s, "LithyDB", openDatabases, p.database, p.LithyDB);
    DhReadInt(s, DhKey("LithyID"), p.LithyID);
    DhReadInt(s, DhKey("LithyFrom"), p.LithyFrom);
    DhReadInt(s, DhKey("LithyTo"), p.LithyTo);
    DhReadReal(s, DhKey("LithyDiameter"), p.LithyDiameter);
    DhReadInt(s, DhKey("LithyGeoID"), p.LithyGeoID);
    // Unlike the single fields, the list does not keep its old content when the section is empty:
    // without "VeinCount" it ends up with no patterns.
    p.Patterns.clear();
    const int count = DhReadCount(s, "VeinCount");
    for (int k = 0; k < count; ++k) {
        // A fresh pattern for each entry keeps values of a dropped entry from leaking into the
        // next one.
        DHLithyPattern pattern;
        // Every key of the entry is read, in order, before it is judged.
        bool complete = DhReadText(s, DhKey("VeinID", k), pattern.VeinID);
        // The read stands to the left of `&&` so that it runs even after an earlier key failed;
        // the other way round, short-circuiting would skip it.
        complete = DhReadInt(s, DhKey("VeinstrDraw", k), pattern.VeinstrDraw) && complete;
        complete = DhReadText(s, DhKey("VeinstrCode", k), pattern.VeinstrCode) && complete;
        complete = DhReadInt(s, DhKey("VeinVeinID", k), pattern.VeinVeinID) && complete;
        complete = DhReadColor(s, DhKey("VeinVeinClr", k), pattern.VeinVeinClr) && complete;
        complete = DhReadColor(s, DhKey("VeinBackClr", k), pattern.VeinBackClr) && complete;
        // An empty text counts as missing, so an entry with a blank VeinID or VeinstrCode is
        // dropped like one lacking the key. Later entries move up: if entry 1 of 0 to 2 is
        // dropped, entry 2 becomes Patterns[1].
        if (complete)
            p.Patterns.push_back(std::move(pattern));
    }
}

void SaveLithySettings(zr::mapdlg::MapDialogSettings& s, const DHGeoLithyParam& p)
{
    // Only the file name is stored, because loading looks for an open database by name. It is
    // found again when GetDbName gives that same name.
    s.SetText(DhKey("LithyDB"), DrillDatabaseFileName(p.LithyDB));
    s.SetText(DhKey("LithyID"), DhIntText(p.LithyID));
    s.SetText(DhKey("LithyFrom"), DhIntText(p.LithyFrom));
    s.SetText(DhKey("LithyTo"), DhIntText(p.LithyTo));
    s.SetText(DhKey("LithyDiameter"), DhRealText(p.LithyDiameter));
    s.SetText(DhKey("LithyGeoID"), DhIntText(p.LithyGeoID));
    // The count bounds what loading reads: with 3 patterns the keys run from "VeinID-0" to
    // "VeinID-2", and higher-numbered entries are never looked at.
    s.SetText(DhKey("VeinCount"), DhIntText(static_cast<int>(p.Patterns.size())));
    for (size_t i = 0; i < p.Patterns.size(); ++i) {
        const int k = static_cast<int>(i);
        const DHLithyPattern& pattern = p.Patterns[i];
        s.SetText(DhKey("VeinID", k), pattern.VeinID);
        s.SetText(DhKey("VeinstrDraw", k), DhIntText(pattern.VeinstrDraw));
        s.SetText(DhKey("VeinstrCode", k), pattern.VeinstrCode);
        s.SetText(DhKey("VeinVeinID", k), DhIntText(pattern.VeinVeinID));
        s.SetText(DhKey("VeinVeinClr", k), DhColorText(pattern.VeinVeinClr));
        s.SetText(DhKey("VeinBackClr", k), DhColorText(pattern.VeinBackClr));
    }
}

// Follows LoadLithySettings step by step: database, single fields that keep their value when
// missing, then a list rebuilt from nothing.
void LoadAssaySettings(const zr::mapdlg::MapDialogSettings& s, DHGeoAssayParam& p,
                       const std::vector<ZrDataBase*>& openDatabases)
{
    DhReadDatabase(s, "AssayDB", openDatabases, p.database, p.AssayDB);
    DhReadInt(s, DhKey("AssayID"), p.AssayID);
    DhReadInt(s, DhKey("AssayFrom"), p.AssayFrom);
    DhReadInt(s, DhKey("AssayTo"), p.AssayTo);
    DhReadReal(s, DhKey("AssayMinDiameter"), p.AssayMinDiameter);
    DhReadReal(s, DhKey("AssayMaxDiameter"), p.AssayMaxDiameter);
    DhReadInt(s, DhKey("AssayIsLog"), p.AssayIsLog);
    // Emptied before the count is known, so elements held before the call never mix with loaded
    // ones.
    p.Elements.clear();
    const int count = DhReadCount(s, "ElementCount");
    for (int k = 0; k < count; ++k) {
        DHAssayElement element;
        // `complete` gathers the three results without skipping a read; one missing key drops this
        // element only.
        bool complete = DhReadText(s, DhKey("ElementName", k), element.ElementName);
        complete = DhReadInt(s, DhKey("ElementIndex", k), element.ElementIndex) && complete;
        complete = DhReadColor(s, DhKey("clrElement", k), element.clrElement) && complete;
        if (complete)
            p.Elements.push_back(std::move(element));
    }
}

void SaveAssaySettings(zr::mapdlg::MapDialogSettings& s, const DHGeoAssayParam& p)
{
    // Stored as a bare file name, to be matched against the open databases on loading.
    s.SetText(DhKey("AssayDB"), DrillDatabaseFileName(p.AssayDB));
    s.SetText(DhKey("AssayID"), DhIntText(p.AssayID));
    s.SetText(DhKey("AssayFrom"), DhIntText(p.AssayFrom));
    s.SetText(DhKey("AssayTo"), DhIntText(p.AssayTo));
    s.SetText(DhKey("AssayMinDiameter"), DhRealText(p.AssayMinDiameter));
    s.SetText(DhKey("AssayMaxDiameter"), DhRealText(p.AssayMaxDiameter));
    s.SetText(DhKey("AssayIsLog"), DhIntText(p.AssayIsLog));
    // Must be written with the entries, as loading takes the list length from here and not from
    // the keys present.
    s.SetText(DhKey("ElementCount"), DhIntText(static_cast<int>(p.Elements.size())));
    for (size_t i = 0; i < p.Elements.size(); ++i) {
        const int k = static_cast<int>(i);
        s.SetText(DhKey("ElementName", k), p.Elements[i].ElementName);
        s.SetText(DhKey("ElementIndex", k), DhIntText(p.Elements[i].ElementIndex));
        s.SetText(DhKey("clrElement", k), DhColorText(p.Elements[i].clrElement));
    }
}

} // namespace zr::scene3d::drillholes
