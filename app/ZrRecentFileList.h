#pragma once
// The recent-project list: up to six paths, the most recent first, kept in
// the settings under "Recent File List" as "File1".."File6".
#include <QString>
#include <QStringList>

class QSettings;

namespace zr {

class ZrRecentFileList {
public:
    explicit ZrRecentFileList(int size = 6);

    int Size() const { return m_size; }
    // Filled entries, most recent first.
    QStringList Entries() const { return m_entries; }
    int Count() const { return int(m_entries.size()); }
    // Entry `index`, empty when the slot is empty.
    QString At(int index) const;

    // Puts `path` first; an equal entry moves up instead of doubling, and
    // the oldest falls off a full list.
    void Add(const QString& path);
    // Removes entry `index`; the later ones move up. Out of range: nothing.
    void Remove(int index);
    void Clear();

    void ReadList(QSettings& settings);
    void WriteList(QSettings& settings) const;

    // The section and key names in the settings.
    static QString Section();
    static QString Key(int index);

private:
    int m_size;
    QStringList m_entries;
};

} // namespace zr
