#pragma once
// The four vector import dialogs: the user picks a DXF drawing, or a list of
// shapefiles, MapGIS plain-text files or MapInfo files from one folder, and
// ends with "New Map" (choice 1) or "Current Map" (choice 2). Each dialog
// remembers its last files and folder in its section of the project's map
// settings file. Every handler is public and runs without exec(), so tests
// drive the dialogs headless with scripted answers.
#include <QString>
#include <QStringList>

#include "libs/dialogex/CZoralDialogEx.h"

class QLineEdit;
class QPushButton;

namespace zr::vectorimport {

enum class VectorImportKind { Dxf, Shp, MapGis, MapInfo };

// What tells the four dialogs apart.
struct VectorImportFormat {
    VectorImportKind kind;
    int templateId;
    const char* captionEnglish;
    const char* captionChinese;
    const char* helpPath;
    const char* settingsSection;
    const char* pickerEnglish;
    const char* pickerChinese;
    const char* filter; // Qt's form
    bool severalFiles;
    enum class NameBox { Editable, ReadOnly, Disabled } nameBox;
};
const VectorImportFormat& FormatOf(VectorImportKind kind);

inline constexpr int kImportChoiceNewMap = 1;
inline constexpr int kImportChoiceCurrentMap = 2;

class CDlgImportVector : public CZoralDialogEx {
    Q_OBJECT
public:
    explicit CDlgImportVector(VectorImportKind kind, QWidget* parent = nullptr);
    ~CDlgImportVector() override;

    const VectorImportFormat& Format() const { return m_format; }

    // The project's map settings file and folder; empty: nothing remembered.
    void SetSettingsFile(const QString& iniPath, const QString& projectFolder);
    // The folder starts as the project folder; then the remembered file or
    // list and folder are read (a list shown again after "Back" starts from
    // the stored names).
    void OnInitDialog();
    // The file question of the format; a cancel changes nothing.
    void OnBrowse();
    // Check, remember, set the choice and end with OK; false when the dialog
    // stays (nothing chosen, or a file missing).
    bool OnNewMap();
    bool OnCurrentMap();

    int Choice() const { return m_choice; }
    // The chosen files' folder, with its final separator.
    QString Folder() const { return m_folder; }
    // The chosen names (one for a DXF drawing), without folder.
    QStringList FileNames() const { return m_names; }
    // Folder + name of each.
    QStringList Paths() const;

    // The text the name box shows for a list: each name in double quotes
    // followed by a blank.
    static QString ListText(const QStringList& names);

    QLineEdit* NameEdit() const { return m_nameEdit; }
    QPushButton* BrowseButton() const { return m_browse; }
    QPushButton* NewMapButton() const { return m_newMap; }
    QPushButton* CurrentMapButton() const { return m_currentMap; }

private:
    bool Finish(int choice);
    bool CheckFiles();
    void WriteSettings();
    void ShowNames();

    const VectorImportFormat& m_format;
    QString m_settingsIni;
    QString m_projectFolder;
    QString m_folder;
    QStringList m_names;
    int m_choice = kImportChoiceNewMap;

    QLineEdit* m_nameEdit = nullptr;
    QPushButton* m_browse = nullptr;
    QPushButton* m_newMap = nullptr;
    QPushButton* m_currentMap = nullptr;
};

// The named forms of the four dialogs.
class CDlgImportDXF : public CDlgImportVector {
public:
    explicit CDlgImportDXF(QWidget* parent = nullptr) : CDlgImportVector(VectorImportKind::Dxf, parent) {}
};
class CDlgImportSHP : public CDlgImportVector {
public:
    explicit CDlgImportSHP(QWidget* parent = nullptr) : CDlgImportVector(VectorImportKind::Shp, parent) {}
};
class CDlgImportMapGIS : public CDlgImportVector {
public:
    explicit CDlgImportMapGIS(QWidget* parent = nullptr) : CDlgImportVector(VectorImportKind::MapGis, parent) {}
};
class CDlgImportMapInfo : public CDlgImportVector {
public:
    explicit CDlgImportMapInfo(QWidget* parent = nullptr) : CDlgImportVector(VectorImportKind::MapInfo, parent) {}
};

} // namespace zr::vectorimport
