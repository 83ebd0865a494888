/*
 * Reads and writes one section of an ini file on behalf of a dialog. The file is loaded once in
 * the constructor, and the reading methods all go through Text, which looks at that copy. SetText
 * and SetFolder only queue values, so a read does not see them until Write has merged them into a
 * freshly loaded file and saved it.
 */
#include "map/dialogs/MapDialogSettings.h"

#include "app/CMainFrame.h"

#include "libs/linedb/ProcessTools.h"
#include "platform/text/ZrText.h"

#include <QComboBox>
#include <QFileInfo>
#include <QLineEdit>

namespace zr::mapdlg {

ProjectMapSettingsPlace ProjectMapSettings(const CMainFrame* frame)
{
    if (!frame || frame->ProjectDir().isEmpty())
        return {};
    return {frame->GetMapSettingsIniPath(), frame->ProjectDir()};
}

MapDialogSettings::MapDialogSettings(const QString& iniPath, const QString& section, const QString& projectFolder)
    : m_path(iniPath), m_section(section), m_projectFolder(projectFolder)
{
    if (!m_path.isEmpty() && QFileInfo(m_path).isFile())
        m_file.Load(m_path);
}

QString MapDialogSettings::Text(const QString& key) const
{
    if (m_path.isEmpty())
        return {};
    return m_file.GetString(m_section, key).trimmed();
}

bool MapDialogSettings::ApplyText(QLineEdit* edit, const QString& key) const
{
    const QString text = Text(key);
    if (!edit || text.isEmpty())
        return false;
    edit->setText(text);
    return true;
}

bool MapDialogSettings::ApplySelection(QComboBox* list, const QString& key) const
{
    const QString text = Text(key);
    if (!list || text.isEmpty())
        return false;
    // A text that is not in the list gives -1, which clears the selection; the result is still
    // true.
    list->setCurrentIndex(list->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive));
    return true;
}

bool MapDialogSettings::ApplyIndex(QComboBox* list, const QString& key) const
{
    int index = -1;
    // With 4 items, "0" to "3" are taken; "4", "-1" or a missing text leave the selection as it
    // was.
    if (!list || !zr::ParseInt(Text(key), index) || index < 0 || index >= list->count())
        return false;
    list->setCurrentIndex(index);
    return true;
}

QString MapDialogSettings::Folder(const QString& key) const
{
    const QString stored = Text(key);
    return stored.isEmpty() ? QString() : ProcessTools::GetAbsolutePathForProj(stored, m_projectFolder);
}

void MapDialogSettings::SetText(const QString& key, const QString& value)
{
    // Setting "Width" and then "width" keeps one entry, with the first spelling and the later
    // value.
    for (auto& [k, v] : m_pending) {
        if (k.compare(key, Qt::CaseInsensitive) == 0) {
            v = value;
            return;
        }
    }
    m_pending.emplace_back(key, value);
}

void MapDialogSettings::SetFolder(const QString& key, const QString& folder)
{
    SetText(key, ProcessTools::GetRelativePathForProj(folder, m_projectFolder));
}

bool MapDialogSettings::Write()
{
    if (m_path.isEmpty())
        return false;
    // Read afresh: another dialog may have written its own section since.
    // A file that is there but cannot be read is not written over.
    ZrIniFile file(m_path);
    if (QFileInfo::exists(m_path) && !file.Load(m_path))
        return false;
    bool ok = true;
    // SetString stands before `&& ok`, so one refused key does not keep the later ones from being
    // set.
    for (const auto& [key, value] : m_pending)
        ok = file.SetString(m_section, key, value) && ok;
    // Kept until they are on disk, so a failed save can be tried again.
    if (!file.Save())
        return false;
    m_pending.clear();
    m_file = file;
    return ok;
}

} // namespace zr::mapdlg
