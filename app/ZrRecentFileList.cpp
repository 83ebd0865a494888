/*
 * Keeps a bounded list of distinct, non-empty paths, newest first, and loads or saves it through
 * QSettings as numbered keys in one group.
 */
#include "app/ZrRecentFileList.h"

#include <QSettings>

namespace zr {

ZrRecentFileList::ZrRecentFileList(int size) : m_size(size > 0 ? size : 1) {}

QString ZrRecentFileList::At(int index) const
{
    return index >= 0 && index < m_entries.size() ? m_entries.at(index) : QString();
}

void ZrRecentFileList::Add(const QString& path)
{
    if (path.isEmpty())
        return;
    // Names compare as the file system does: case-sensitively.
    m_entries.removeAll(path);
    m_entries.prepend(path);
    while (m_entries.size() > m_size)
        m_entries.removeLast();
}

void ZrRecentFileList::Remove(int index)
{
    if (index >= 0 && index < m_entries.size())
        m_entries.removeAt(index);
}

void ZrRecentFileList::Clear()
{
    m_entries.clear();
}

QString ZrRecentFileList::Section()
{
    return QStringLiteral("Recent File List");
}

QString ZrRecentFileList::Key(int index)
{
    // Keys count from 1, so index 0 is "File1".
    return QStringLiteral("File%1").arg(index + 1);
}

void ZrRecentFileList::ReadList(QSettings& settings)
{
    m_entries.clear();
    settings.beginGroup(Section());
    for (int i = 0; i < m_size; ++i) {
        const QString path = settings.value(Key(i)).toString();
        // Gaps and repeats in the stored keys are dropped and later paths close up, so the list
        // can come out shorter than m_size.
        if (!path.isEmpty() && !m_entries.contains(path))
            m_entries.append(path);
    }
    settings.endGroup();
}

void ZrRecentFileList::WriteList(QSettings& settings) const
{
    settings.beginGroup(Section());
    for (int i = 0; i < m_size; ++i) {
        // Removing the unused slots keeps paths of a formerly longer list from coming back at the
        // next ReadList.
        if (i < m_entries.size())
            settings.setValue(Key(i), m_entries.at(i));
        else
            settings.remove(Key(i));
    }
    settings.endGroup();
    settings.sync();
}

} // namespace zr
