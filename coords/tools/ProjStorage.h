#pragma once
// The coordinate systems of a database's X/Y column pairs: which system each
// pair of column names is in, so that the system follows the columns when
// they become current again, and which entry the last column conversion
// produced. Kept in the database's settings store (root "Proj", element
// "Proj:ProjStorage").
#include <QString>

#include <vector>

class ZrDataBase;
class CDlgGridView;

struct ProjStorageEntry {
    QString XName;      // X (east, or longitude) column
    QString YName;      // Y (north, or latitude) column
    QString ProjName;   // the system's name
    QString ProjParam;  // the system as a proj4 text
};

// The name and proj4 text recorded for longitude/latitude columns.
QString GeographicSystemName();
QString GeographicSystemParam();

class ProjStorage {
public:
    ProjStorage() = default;

    // First entry whose names equal these, case ignored; -1 when none.
    int Find(const QString& xName, const QString& yName) const;
    // A copy of entry `index`; four empty texts when there is no such entry.
    ProjStorageEntry GetAt(int index) const;
    // Replaces the entry of the same pair (case ignored; the names take the
    // new case) or appends one; returns its index.
    int Set(ProjStorageEntry entry);
    int GetCount() const { return static_cast<int>(m_entries.size()); }

    int GetLastTrans() const { return m_lastTrans; }
    void SetLastTrans(int index) { m_lastTrans = index; }

    // Removes every entry; LastTrans stays.
    void Clear();

    // Writes the storage into the database's settings and saves them; false
    // when the file could not be written.
    bool SaveToXml(ZrDataBase& db) const;
    // Merges the stored entries in (an entry of a pair already held replaces
    // it). The count is outside input: at most kMaxEntries are read.
    void LoadFromXml(ZrDataBase& db);

    static constexpr int kMaxEntries = 10000;

private:
    std::vector<ProjStorageEntry> m_entries;
    int m_lastTrans = -1;
};

// The storage of a database window's view: created on first use (seeded with
// the database's current pair and system, then merged with the stored
// entries) and living as long as the view.
ProjStorage& ViewProjStorage(CDlgGridView& view);
// Saves the view's storage into the database's settings at once and has the
// view read it back, so that its coordinate refresh and its closing see the
// same entries.
void CommitViewProjStorage(CDlgGridView& view);
