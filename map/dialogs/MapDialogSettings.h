#pragma once
// What a map dialog remembers between runs: one section of the project's map
// settings file. The dialog reads it as it opens (a stored text replaces a
// control's content only when it is not empty) and writes it once when it
// closes with OK (never on Cancel). Folders are stored relative to the
// project folder when they lie inside it, so a moved project keeps them.
#include "platform/ini/ZrIni.h"

#include <QString>

#include <utility>
#include <vector>

class QComboBox;
class QLineEdit;
class CMainFrame;

namespace zr::mapdlg {

// Where the map dialogs keep their settings: the open project's map
// settings file and folder; both empty without a frame or a project.
struct ProjectMapSettingsPlace {
    QString ini;
    QString folder;
};
ProjectMapSettingsPlace ProjectMapSettings(const CMainFrame* frame);

class MapDialogSettings {
public:
    MapDialogSettings() = default;
    // `iniPath` empty: nothing is read or written (no project is open).
    MapDialogSettings(const QString& iniPath, const QString& section, const QString& projectFolder);

    bool IsOpen() const { return !m_path.isEmpty(); }

    // ---- reading ----
    // The stored text, trimmed; empty when the file, section or key is missing.
    QString Text(const QString& key) const;
    // Puts the stored text into `edit` when it is not empty; true when it did.
    bool ApplyText(QLineEdit* edit, const QString& key) const;
    // A non-empty stored text selects the item of exactly that text, or no
    // item when there is none; true when a text was stored.
    bool ApplySelection(QComboBox* list, const QString& key) const;
    // A stored item index (an integer text) selects that item when the list
    // has it; true when it did.
    bool ApplyIndex(QComboBox* list, const QString& key) const;
    // A stored folder made absolute against the project folder; empty when
    // none is stored.
    QString Folder(const QString& key) const;

    // ---- writing, on OK ----
    void SetText(const QString& key, const QString& value);
    void SetFolder(const QString& key, const QString& folder);
    // Writes every value set since the last Write in one save of the file.
    // False when the file could not be written (or no file is set).
    bool Write();

private:
    QString m_path;
    QString m_section;
    QString m_projectFolder;
    ZrIniFile m_file;
    std::vector<std::pair<QString, QString>> m_pending;
};

} // namespace zr::mapdlg
