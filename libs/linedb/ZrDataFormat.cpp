/*
 * Keeps the process-wide format list: the fixed records are laid down by the constructor and the
 * user's own are read from an XML file behind them. Reading is lazy: members that need the list go
 * through lockLoaded, which takes the mutex and on first use has loadLocked fill in the user part;
 * the members ending in Locked expect the mutex to be held already. IsValid and the name look-up
 * in indexOfLocked decide which records may enter the list. Edits change memory only, and reach
 * the disk when Save rewrites the user records.
 */
#include "libs/linedb/ZrDataFormat.h"

#include "libs/linedb/CXMLSetting.h"
#include "platform/text/ZrText.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace zr_dataformat {

struct BuiltIn {
    const char* name;
    int type;
    int part1;
    const char* sep1;
    int part2;
    const char* sep2;
    int part3;
};

// The fixed formats at positions 0-14. Channels store these positions, so the
// order never changes. 0 and 1 are the plain and exponential numbers; the
// positions other parts of the program rely on are 2 (time read from
// "h:m:s" texts), 5 (the date format new date columns get), 10 (angles read
// from "d.m.s" texts) and 11 (longitude/latitude of imported stations).
const BuiltIn kBuiltIns[ZrDataFormat::kFirstUserPosition] = {
    {"Normal", ZR_FMT_NORMAL, ZR_PART_NONE, "", ZR_PART_NONE, "", ZR_PART_NONE},
    {"EXP", ZR_FMT_EXP, ZR_PART_NONE, "", ZR_PART_NONE, "", ZR_PART_NONE},
    {"hh:mm:ss", ZR_FMT_TIME, ZR_PART_HOUR, ":", ZR_PART_MINUTE, ":", ZR_PART_SECOND},
    {"hh:mm", ZR_FMT_TIME, ZR_PART_HOUR, ":", ZR_PART_MINUTE, "", ZR_PART_NONE},
    {"hhmmss", ZR_FMT_TIME, ZR_PART_HOUR, "", ZR_PART_MINUTE, "", ZR_PART_SECOND},
    {"yyyy/mm/dd", ZR_FMT_DATE, ZR_PART_YEAR4, "/", ZR_PART_MONTH2, "/", ZR_PART_DAY2},
    {"yyyy-mm-dd", ZR_FMT_DATE, ZR_PART_YEAR4, "-", ZR_PART_MONTH2, "-", ZR_PART_DAY2},
    {"yyyymmdd", ZR_FMT_DATE, ZR_PART_YEAR4, "", ZR_PART_MONTH2, "", ZR_PART_DAY2},
    {"yy/mm/dd", ZR_FMT_DATE, ZR_PART_YEAR2, "/", ZR_PART_MONTH2, "/", ZR_PART_DAY2},
    {"dd/mm/yyyy", ZR_FMT_DATE, ZR_PART_DAY2, "/", ZR_PART_MONTH2, "/", ZR_PART_YEAR4},
    {"ddd.mm.ss", ZR_FMT_LONLAT, ZR_PART_DEGREE, ".", ZR_PART_ARC_MINUTE, ".", ZR_PART_ARC_SECOND},
    {"ddd:mm:ss", ZR_FMT_LONLAT, ZR_PART_DEGREE, ":", ZR_PART_ARC_MINUTE, ":", ZR_PART_ARC_SECOND},
    {"ddd mm ss", ZR_FMT_LONLAT, ZR_PART_DEGREE, " ", ZR_PART_ARC_MINUTE, " ", ZR_PART_ARC_SECOND},
    {"mm/dd/yyyy", ZR_FMT_DATE, ZR_PART_MONTH2, "/", ZR_PART_DAY2, "/", ZR_PART_YEAR4},
    {"dd-Mon-yyyy", ZR_FMT_DATE, ZR_PART_DAY2, "-", ZR_PART_MONTH_NAME, "-", ZR_PART_YEAR4},
};

// Layout of the storage file (a settings store of its own).
const char* const kRoot = "DataFormats";
const char* const kElement = "DataFormats:User";
// More user formats than anyone defines by hand: a larger count is damage.
constexpr int kMaxStoredFormats = 100000;

// The range tests lean on the numbering of the part codes: dates own 1-5, times 6-8, angles 9-11.
// A time format with part 9 (degrees) is refused. A code put in the middle of the enum would shift
// these ranges and the codes already stored in files.
bool PartAllowed(int type, int part)
{
    if (part == ZR_PART_NONE)
        return true;
    switch (type) {
    case ZR_FMT_DATE: return part >= ZR_PART_YEAR2 && part <= ZR_PART_DAY2;
    case ZR_FMT_TIME: return part >= ZR_PART_HOUR && part <= ZR_PART_SECOND;
    case ZR_FMT_LONLAT: return part >= ZR_PART_DEGREE && part <= ZR_PART_ARC_SECOND;
    default: return false;
    }
}

// Key("Part1", 3) gives "User:Part1-3". The index counts user formats from 0, so on saving it
// belongs to list position 18.
QString Key(const char* field, int index)
{
    return QStringLiteral("User:%1-%2").arg(QLatin1String(field)).arg(index);
}

} // namespace zr_dataformat


// Lays down the fixed records without touching the disk; m_loaded stays false, so the first locked
// access still reads the user's file.
ZrDataFormat::ZrDataFormat()
{
    using namespace zr_dataformat;
    m_formats.reserve(kFirstUserPosition);
    for (const BuiltIn& b : kBuiltIns) {
        DataFormat f;
        f.name = QString::fromUtf8(b.name);
        f.type = b.type;
        f.part1 = b.part1;
        f.sep1 = QString::fromUtf8(b.sep1);
        f.part2 = b.part2;
        f.sep2 = QString::fromUtf8(b.sep2);
        f.part3 = b.part3;
        m_formats.push_back(std::move(f));
    }
}

ZrDataFormat::~ZrDataFormat() = default;

bool ZrDataFormat::IsValid(const DataFormat& format)
{
    using namespace zr_dataformat;
    // Trimming serves the test only: a name of blanks is refused, but blanks around a real name
    // are kept.
    if (format.name.trimmed().isEmpty())
        return false;
    // The number formats must be settled here, because their three equal "None" parts would fail
    // the repeat test at the end.
    if (format.type == ZR_FMT_NORMAL || format.type == ZR_FMT_EXP)
        return format.part1 == ZR_PART_NONE && format.part2 == ZR_PART_NONE && format.part3 == ZR_PART_NONE;
    if (format.type < ZR_FMT_DATE || format.type > ZR_FMT_LONLAT)
        return false;
    const int parts[3] = {format.part1, format.part2, format.part3};
    for (int p : parts)
        if (!PartAllowed(format.type, p))
            return false;
    // Two equal parts, "None" included, make a format that cannot be read back.
    return parts[0] != parts[1] && parts[0] != parts[2] && parts[1] != parts[2];
}

// The lock is handed to the caller, so the mutex stays held until the caller's variable goes out
// of scope. Testing m_loaded under it makes two threads arriving together load once. The mutex is
// not recursive: code holding this lock must call indexOfLocked, not a public member that locks
// again.
std::unique_lock<std::mutex> ZrDataFormat::lockLoaded() const
{
    std::unique_lock<std::mutex> lock(m_mutex);
    if (!m_loaded) {
        // Loading only fills the list the lock guards; nothing else changes.
        const_cast<ZrDataFormat*>(this)->loadLocked();
    }
    return lock;
}

void ZrDataFormat::loadLocked()
{
    using namespace zr_dataformat;
    // Set before the early returns, so a missing or empty file counts as read and is not looked
    // for again on each access.
    m_loaded = true;
    // Cuts the list back to the built-in records. This matters when SetStoragePath loads a second
    // time; on the first load the size is already 15.
    m_formats.resize(kFirstUserPosition);
    // An empty path selects the default file. The result is kept in m_path, so Save and
    // GetStoragePath later use the same one.
    if (m_path.isEmpty()) {
        const QString dir = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
        m_path = QDir(dir).filePath(QStringLiteral("DataFormats.xml"));
    }
    if (!QFileInfo::exists(m_path))
        return;
    CXMLSetting store;
    store.OpenXml(m_path);
    CXMLElement el = store.GetElement(store.GetRootElement(QLatin1String(kRoot)), QLatin1String(kElement));
    int count = 0;
    if (!zr::ParseInt(store.ReadElement(el, QStringLiteral("User:Count")), count) || count <= 0)
        return;
    count = std::min(count, kMaxStoredFormats);
    // Here i numbers the records in the file, not list positions. If record 1 of 0, 1 and 2 is
    // skipped, the other two land at positions 15 and 16.
    for (int i = 0; i < count; ++i) {
        DataFormat f;
        f.name = store.ReadElement(el, Key("Name", i));
        if (f.name.isEmpty())
            break; // the records are written densely: a gap is the end
        f.sep1 = store.ReadElement(el, Key("Sep1", i));
        f.sep2 = store.ReadElement(el, Key("Sep2", i));
        const bool ok = zr::ParseInt(store.ReadElement(el, Key("Type", i)), f.type)
                        && zr::ParseInt(store.ReadElement(el, Key("Part1", i)), f.part1)
                        && zr::ParseInt(store.ReadElement(el, Key("Part2", i)), f.part2)
                        && zr::ParseInt(store.ReadElement(el, Key("Part3", i)), f.part3);
        // A damaged or hand-edited record is skipped rather than shown wrong.
        if (!ok || !IsValid(f) || indexOfLocked(f.name) >= 0)
            continue;
        m_formats.push_back(std::move(f));
    }
}

// Returns -1 for an unknown name. That is below kFirstUserPosition, so Modify and Delete refuse
// unknown and built-in names with one comparison.
int ZrDataFormat::indexOfLocked(const QString& name) const
{
    for (size_t i = 0; i < m_formats.size(); ++i)
        if (m_formats[i].name == name)
            return static_cast<int>(i);
    return -1;
}

int ZrDataFormat::GetDataFormatCount() const
{
    const auto lock = lockLoaded();
    return static_cast<int>(m_formats.size());
}

std::optional<DataFormat> ZrDataFormat::GetDataFormat(int position) const
{
    const auto lock = lockLoaded();
    if (position < 0 || position >= static_cast<int>(m_formats.size()))
        return std::nullopt;
    // The copy is made before the lock is released, so no other thread can change the record
    // halfway through.
    return m_formats[static_cast<size_t>(position)];
}

std::optional<DataFormat> ZrDataFormat::GetDataFormat(const QString& name) const
{
    // One lock for the look-up and the copy: a format added or deleted in
    // between cannot shift the position found.
    const auto lock = lockLoaded();
    const int pos = indexOfLocked(name);
    if (pos < 0)
        return std::nullopt;
    return m_formats[static_cast<size_t>(pos)];
}

int ZrDataFormat::GetDataFormatIndex(const QString& name) const
{
    const auto lock = lockLoaded();
    return indexOfLocked(name);
}

std::vector<DataFormat> ZrDataFormat::GetAllFormats() const
{
    const auto lock = lockLoaded();
    return m_formats;
}

// The checks and the append share one lock, so two threads cannot both add the same name. A null
// pointer is refused like an invalid record. The first user format lands at position 15.
bool ZrDataFormat::Add(std::unique_ptr<DataFormat> format)
{
    const auto lock = lockLoaded();
    if (!format || !IsValid(*format) || indexOfLocked(format->name) >= 0)
        return false;
    m_formats.push_back(std::move(*format));
    return true;
}

bool ZrDataFormat::Modify(const QString& name, const DataFormat& values)
{
    const auto lock = lockLoaded();
    const int pos = indexOfLocked(name);
    if (pos < kFirstUserPosition)
        return false;
    // Works on a copy, so a failed check leaves the stored record untouched. The name is put in
    // before IsValid runs, so values may come with an empty one.
    DataFormat updated = values;
    updated.name = name;
    if (!IsValid(updated))
        return false;
    m_formats[static_cast<size_t>(pos)] = std::move(updated);
    return true;
}

bool ZrDataFormat::Delete(const QString& name)
{
    const auto lock = lockLoaded();
    const int pos = indexOfLocked(name);
    if (pos < kFirstUserPosition)
        return false;
    // Later formats move down one place: after position 16 is erased, the former 17 is 16. A
    // position remembered from before may then mean another record.
    m_formats.erase(m_formats.begin() + pos);
    return true;
}

// Going through lockLoaded matters even here: it settles m_path and reads the stored records
// first, so a Save before any other access does not replace them with an empty list.
bool ZrDataFormat::Save()
{
    using namespace zr_dataformat;
    const auto lock = lockLoaded();
    const QFileInfo info(m_path);
    if (!QDir().mkpath(info.absolutePath()))
        return false;
    CXMLSetting store;
    store.OpenXml(m_path);
    store.Clear();
    CXMLElement el = store.GetElement(store.GetRootElement(QLatin1String(kRoot)), QLatin1String(kElement));
    // With 17 records in the list this gives 2, written under indices 0 and 1 from positions 15
    // and 16.
    const int userCount = static_cast<int>(m_formats.size()) - kFirstUserPosition;
    store.WriteElement(el, QStringLiteral("User:Count"), QString::number(userCount));
    for (int i = 0; i < userCount; ++i) {
        const DataFormat& f = m_formats[static_cast<size_t>(kFirstUserPosition + i)];
        // IsValid keeps names from being empty, which loadLocked relies on when it takes an empty
        // name as the end of the records.
        store.WriteElement(el, Key("Name", i), f.name);
        store.WriteElement(el, Key("Type", i), QString::number(f.type));
        store.WriteElement(el, Key("Part1", i), QString::number(f.part1));
        store.WriteElement(el, Key("Sep1", i), f.sep1);
        store.WriteElement(el, Key("Part2", i), QString::number(f.part2));
        store.WriteElement(el, Key("Sep2", i), f.sep2);
        store.WriteElement(el, Key("Part3", i), QString::number(f.part3));
    }
    return store.Save();
}

void ZrDataFormat::GetAllFormatName(QStringList& names) const
{
    const auto lock = lockLoaded();
    names.clear();
    names.reserve(static_cast<qsizetype>(m_formats.size()));
    for (const DataFormat& f : m_formats)
        names.push_back(f.name);
}

// Takes no lock itself: the overload it calls does, and locking the mutex twice in one thread is
// not allowed.
QStringList ZrDataFormat::GetAllFormatName() const
{
    QStringList names;
    GetAllFormatName(names);
    return names;
}

// Locks directly instead of through lockLoaded, which might first read the old file for nothing.
// Path and list change under one lock, so no reader sees the new path with the old formats. User
// formats not yet saved are lost.
void ZrDataFormat::SetStoragePath(const QString& path)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_path = path;
    loadLocked();
}

// Uses lockLoaded because m_path can be empty until the first load fills in the default.
QString ZrDataFormat::GetStoragePath() const
{
    const auto lock = lockLoaded();
    return m_path;
}
