#pragma once
// The map name of an import into a new map: the new map's file name and
// folder and the scale (empty for the scale at which the data fill the
// page). "Back" returns to the import dialog. The name goes through the
// new-map wizard's checks: the name rules, ".map" appended, and the
// overwrite question for the very file (No proposes a free name). The name
// and folder are remembered in section "IMPORTNewMap" of the project's map
// settings file. Every handler is public and runs without exec().
#include <QString>

#include <utility>

#include "libs/dialogex/CZoralDialogEx.h"
#include "map/dialogs/newmap/NewMapFileCheck.h"

class QLineEdit;
class QPushButton;

namespace zr::vectorimport {

class CDlgImportNewMap : public CZoralDialogEx {
    Q_OBJECT
public:
    static constexpr const char* kSettingsSection = "IMPORTNewMap";

    enum class Outcome { Cancelled = 0, Back = 1, Accepted = 2 };

    explicit CDlgImportNewMap(QWidget* parent = nullptr);
    ~CDlgImportNewMap() override;

    void SetSettingsFile(const QString& iniPath, const QString& projectFolder);
    void SetOpenMaps(newmap::OpenMapsAccess maps) { m_maps = std::move(maps); }

    // Each opening: the outcome back to Cancelled, the remembered name and
    // folder (the project folder when none), an empty scale.
    void OnInitDialog();
    // A save-file question for the folder and name.
    void OnBrowse();
    // Ends the dialog with the outcome Back.
    void OnBack();
    // The checks, the overwrite question and the remembered inputs; true
    // when the dialog ended accepted.
    bool OnOK();

    Outcome GetOutcome() const { return m_outcome; }
    QString MapName() const { return m_name; }
    QString Folder() const { return m_folder; }
    QString MapPath() const { return m_folder + m_name; }
    QString ScaleText() const { return m_scaleText; }

    QLineEdit* NameEdit() const { return m_nameEdit; }
    QLineEdit* ScaleEdit() const { return m_scaleEdit; }
    QPushButton* BackButton() const { return m_back; }

private:
    QString m_settingsIni;
    QString m_projectFolder;
    newmap::OpenMapsAccess m_maps;
    QString m_name;
    QString m_folder;
    QString m_scaleText;
    Outcome m_outcome = Outcome::Cancelled;

    QLineEdit* m_nameEdit = nullptr;
    QLineEdit* m_scaleEdit = nullptr;
    QPushButton* m_browse = nullptr;
    QPushButton* m_back = nullptr;
};

} // namespace zr::vectorimport
