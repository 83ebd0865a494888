#pragma once
// The base of the 3-D layer dialogs that remember their inputs: the
// project's 3-D settings file they read when they start and write on OK,
// and, for those that take grids, the open grids they list.
#include "libs/dialogex/CZoralDialogEx.h"
#include "map/dialogs/MapDialogSettings.h"

#include <QString>
#include <QStringList>

class QWidget;

class CDlg3DLayerDialog : public CZoralDialogEx {
public:
    explicit CDlg3DLayerDialog(QWidget* parent = nullptr) : CZoralDialogEx(parent) {}

    // The settings file and the project folder (empty: nothing is remembered).
    void SetSettingsFile(const QString& iniPath, const QString& projectFolder)
    {
        m_settingsPath = iniPath;
        m_projectFolder = projectFolder;
    }
    // The full paths of the open grids and the active one's index (-1 none).
    void SetOpenGrids(const QStringList& paths, int active)
    {
        m_openGrids = paths;
        m_activeGrid = active;
    }

protected:
    // The dialog's section of the settings file (closed without a project).
    zr::mapdlg::MapDialogSettings Settings(const char* section) const
    {
        return zr::mapdlg::MapDialogSettings(m_settingsPath, QString::fromLatin1(section), m_projectFolder);
    }

    QStringList m_openGrids;
    int m_activeGrid = -1;

private:
    QString m_settingsPath;
    QString m_projectFolder;
};
