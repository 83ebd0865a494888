#pragma once
// "Get Range from Grid": picks one of the open grids or a grid file on disk
// and gives its node extent and coordinate system. The extent comes from the
// grid's header alone; the coordinate system from the grid's property file.
// Every step is callable without showing the dialog.
#include "libs/dialogex/CZoralDialogEx.h"
#include "map/model/Geometry.h"

#include <QString>
#include <QStringList>

class CMainFrame;
class QComboBox;

namespace zr::mapdlg {

class CDlgGetRangeFromGrid : public CZoralDialogEx {
    Q_OBJECT
public:
    // `openGridPaths`: the files of the open grid windows, listed in order.
    // `settingsIni` empty: nothing is remembered (no project).
    CDlgGetRangeFromGrid(const QStringList& openGridPaths, const QString& settingsIni, const QString& projectFolder,
                         QWidget* parent = nullptr);
    // Lists the frame's open grids and uses its project's map settings.
    explicit CDlgGetRangeFromGrid(const CMainFrame* frame, QWidget* parent = nullptr);

    // ---- steps ----
    // A listed grid chosen: its folder and file name become the choice.
    void SelectListedGrid(int index);
    // A file chosen with "...".
    void SetChosenFile(const QString& path);
    // OK: false (the message shown, the dialog stays) when the file does not
    // exist; otherwise reads the grid, stores the choice and returns true.
    // A grid that cannot be read still returns true, with an empty range and
    // the reader's message shown.
    bool Apply();

    // ---- results ----
    model::D2DBox GetRange() const { return m_range; }
    bool HasRange() const { return m_hasRange; }
    QString CoordinateSystemName() const { return m_csName; }
    QString Proj4() const { return m_proj4; }
    QString LastMessage() const { return m_message; }

    QString FileName() const { return m_fileName; }
    QString Folder() const { return m_folder; }
    QString GridPath() const;
    QComboBox* GridCombo() const { return m_combo; }

    void accept() override;

private:
    void Build();
    void LoadSettings();
    void SaveSettings();
    void OnBrowse();
    void ReadGridRange();
    void Warn(const QString& text);

    QStringList m_paths;
    QString m_ini;
    QString m_projectFolder;
    QString m_fileName;
    QString m_folder;
    model::D2DBox m_range;
    bool m_hasRange = false;
    QString m_csName;
    QString m_proj4;
    QString m_message;
    QComboBox* m_combo = nullptr;
};

} // namespace zr::mapdlg
