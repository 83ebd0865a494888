/*
 * Keeps a list of column pairs with their coordinate systems for each grid view and moves it to
 * and from the database's XML settings. ViewProjStorage creates the list on first use, seeds it
 * with the database's current pair and then merges the saved entries; later calls return the same
 * object. Changes stay in memory until CommitViewProjStorage writes them and has the view reload
 * its systems. Set keeps each pair unique, and loading relies on that too.
 */
#include "coords/tools/ProjStorage.h"

#include <QObject>

#include "database/CDlgGridView.h"
#include "libs/linedb/CXMLSetting.h"
#include "libs/linedb/ZrDataBase.h"

namespace {

const QString kRoot = QStringLiteral("Proj");
const QString kStorageElement = QStringLiteral("Proj:ProjStorage");
const QString kLastTrans = QStringLiteral("ProjStorage:LastTrans");
const QString kCount = QStringLiteral("ProjStorage:Count");

// Builds a numbered key; field "XName" with index 2 gives "ProjStorage:XName-2". Saving and
// loading share it, so the form of the keys cannot drift apart.
QString Key(const char* field, int index)
{
    return QStringLiteral("ProjStorage:%1-%2").arg(QLatin1String(field)).arg(index);
}

// Case is ignored but order counts: ("x", "y") matches ("X", "Y"), while ("Y", "X") is a different
// pair.
bool SamePair(const ProjStorageEntry& e, const QString& x, const QString& y)
{
    return e.XName.compare(x, Qt::CaseInsensitive) == 0 && e.YName.compare(y, Qt::CaseInsensitive) == 0;
}

// The leading decimal integer of a stored text (0 without one); values past
// the int range are clamped rather than wrapped.
int LeadingInt(const QString& text)
{
    const QString t = text.trimmed();
    int i = 0;
    bool negative = false;
    if (i < t.size() && (t[i] == u'-' || t[i] == u'+'))
        negative = t[i++] == u'-';
    long long v = 0;
    // isDigit also accepts digits of other scripts, for which subtracting '0' would give a wrong
    // value, hence the limit to ASCII. "12abc" yields 12.
    for (; i < t.size() && t[i].isDigit() && t[i].unicode() < 128; ++i) {
        v = v * 10 + (t[i].unicode() - u'0');
        // Capped inside the loop so that the next multiplication by ten cannot overflow, however
        // long the text. The cap is one above the largest int because -2147483648 is valid; a
        // positive value is cut to 2147483647 below.
        if (v > 2147483648LL)
            v = 2147483648LL;
    }
    v = negative ? -v : v;
    if (v > 2147483647LL)
        v = 2147483647LL;
    return static_cast<int>(v);
}

// Holds a view's storage as a child object, so it goes with the view.
class StorageHolder : public QObject {
public:
    explicit StorageHolder(QObject* parent) : QObject(parent) {}
    ProjStorage storage;
};

// StorageHolder has no Q_OBJECT, so findChild cannot tell it from other QObject children by type.
// The name alone identifies it and must not be given to another direct child of the view.
const char* const kHolderName = "zrProjStorage";

} // namespace

QString GeographicSystemName()
{
    return QStringLiteral("Longitude and Latitude");
}

QString GeographicSystemParam()
{
    return QStringLiteral(" +proj=longlat +no_defs");
}

int ProjStorage::Find(const QString& xName, const QString& yName) const
{
    for (size_t i = 0; i < m_entries.size(); ++i)
        if (SamePair(m_entries[i], xName, yName))
            return static_cast<int>(i);
    return -1;
}

// An index out of range yields a default entry, so the -1 that Find returns for an unknown pair
// can be passed straight in.
ProjStorageEntry ProjStorage::GetAt(int index) const
{
    if (index < 0 || index >= GetCount())
        return {};
    return m_entries[static_cast<size_t>(index)];
}

// Replaces the whole entry of a known pair in place, including the spelling of its names, so the
// positions of the others do not move. A new pair goes to the end. Returns the entry's index.
int ProjStorage::Set(ProjStorageEntry entry)
{
    const int found = Find(entry.XName, entry.YName);
    if (found >= 0) {
        m_entries[static_cast<size_t>(found)] = std::move(entry);
        return found;
    }
    m_entries.push_back(std::move(entry));
    return GetCount() - 1;
}

void ProjStorage::Clear()
{
    m_entries.clear();
    m_entries.shrink_to_fit();
}

bool ProjStorage::SaveToXml(ZrDataBase& db) const
{
    CXMLSetting* xml = db.GetXmlDBSetting();
    const CXMLElement element = xml->GetElement(xml->GetRootElement(kRoot), kStorageElement);
    xml->WriteElement(element, kLastTrans, QString::number(m_lastTrans));
    // Loading reads only indexes below this count, so numbered entries left over from a longer
    // list are ignored.
    xml->WriteElement(element, kCount, QString::number(GetCount()));
    for (int i = 0; i < GetCount(); ++i) {
        const ProjStorageEntry& e = m_entries[static_cast<size_t>(i)];
        xml->WriteElement(element, Key("XName", i), e.XName);
        xml->WriteElement(element, Key("YName", i), e.YName);
        xml->WriteElement(element, Key("ProjName", i), e.ProjName);
        xml->WriteElement(element, Key("ProjParam", i), e.ProjParam);
    }
    return xml->Save();
}

// Merges into the present entries instead of clearing them; a saved pair replaces one already
// there.
void ProjStorage::LoadFromXml(ZrDataBase& db)
{
    CXMLSetting* xml = db.GetXmlDBSetting();
    const CXMLElement element = xml->GetElement(xml->GetRootElement(kRoot), kStorageElement);
    const QString last = xml->ReadElement(element, kLastTrans);
    if (!last.isEmpty())
        m_lastTrans = LeadingInt(last);
    const QString countText = xml->ReadElement(element, kCount);
    const int count = countText.isEmpty() ? 0 : LeadingInt(countText);
    // A missing or negative count reads nothing, and kMaxEntries bounds the loop if the stored
    // number is huge.
    for (int i = 0; i < std::min(count, kMaxEntries); ++i) {
        ProjStorageEntry e;
        e.XName = xml->ReadElement(element, Key("XName", i));
        e.YName = xml->ReadElement(element, Key("YName", i));
        e.ProjName = xml->ReadElement(element, Key("ProjName", i));
        e.ProjParam = xml->ReadElement(element, Key("ProjParam", i));
        // Only an entry with both names empty is dropped, so indexes in memory can be lower than
        // the stored ones.
        if (e.XName.isEmpty() && e.YName.isEmpty())
            continue;
        Set(std::move(e));
    }
}

ProjStorage& ViewProjStorage(CDlgGridView& view)
{
    if (auto* holder = view.findChild<StorageHolder*>(QLatin1String(kHolderName), Qt::FindDirectChildrenOnly))
        return holder->storage;
    auto* holder = new StorageHolder(&view);
    holder->setObjectName(QLatin1String(kHolderName));
    if (ZrDataBase* db = view.GetDataBase()) {
        const int xi = db->GetXIndex();
        const int yi = db->GetYIndex();
        // Seeded before loading, so a saved entry for the same pair overrides the database's
        // current system. Without both columns and a parameter text there is nothing to record.
        if (xi >= 0 && yi >= 0 && !db->GetProjParam().isEmpty())
            holder->storage.Set({db->GetChannelName(xi), db->GetChannelName(yi), db->GetProjName(), db->GetProjParam()});
        holder->storage.LoadFromXml(*db);
    }
    return holder->storage;
}

void CommitViewProjStorage(CDlgGridView& view)
{
    ZrDataBase* db = view.GetDataBase();
    if (!db)
        return;
    // Written before the reload, so that the view refreshes with the saved state already in place.
    ViewProjStorage(view).SaveToXml(*db);
    view.ReloadCoordinateSystems();
}
