#pragma once
// "Save the Grid as Database Data": samples an open grid along parallel
// lines into a new line database (ZrGridToLines), written under a temporary
// name and renamed over the target only when complete; the launcher then
// opens it.
#include <QString>
#include <QStringList>

#include "app/progress/ZrToolProgress.h"
#include "libs/dialogex/CZoralDialogEx.h"

class CGrdData;
class CMainFrame;
class QComboBox;
class QLineEdit;

class CDlgGridSaveData : public CZoralDialogEx {
    Q_OBJECT
public:
    // `grids`: the open grid paths; `active` the index of the active one.
    CDlgGridSaveData(CMainFrame* frame, const QStringList& grids, int active, QWidget* parent = nullptr);

    void SetProgress(zr::ZrToolProgress progress) { m_progress = std::move(progress); }
    // Finds a grid by its path; by default the frame's open grids.
    void SetGridLookup(std::function<const CGrdData*(const QString&)> lookup) { m_lookup = std::move(lookup); }
    // The remembered inputs' file (the frame's map settings file by default).
    void SetSettingsPath(const QString& path) { m_settingsPath = path; }

    QComboBox* GridCombo() const { return m_grid; }
    QLineEdit* NameEdit() const { return m_name; }
    QComboBox* DirectionCombo() const { return m_direction; }
    QLineEdit* AngleEdit() const { return m_angle; }
    QLineEdit* LineSpacingEdit() const { return m_lineSpacing; }
    QLineEdit* PointSpacingEdit() const { return m_pointSpacing; }
    QComboBox* NullCombo() const { return m_null; }
    QComboBox* IndexCombo() const { return m_index; }
    // The folder the name goes into (ending with '/'): the project folder,
    // or the one "Browse" chose.
    QString Folder() const { return m_folder; }
    // After OK: the file written, to be opened; "" otherwise.
    QString OpenAfter() const { return m_openAfter; }

    // The rule of the spacing boxes: "%f" without trailing zeros and point.
    static QString SpacingText(double value);

public slots:
    void OnGridChanged();
    void OnDirectionChanged();
    void OnBrowse();
    bool OnOK();

protected:
    void accept() override { OnOK(); }

private:
    const CGrdData* Grid(const QString& path) const;
    void SaveInputs();
    void RestoreInputs();

    CMainFrame* m_frame = nullptr;
    QStringList m_grids;
    zr::ZrToolProgress m_progress;
    std::function<const CGrdData*(const QString&)> m_lookup;
    QString m_settingsPath;
    QString m_folder;
    QString m_openAfter;
    QComboBox* m_grid = nullptr;
    QLineEdit* m_name = nullptr;
    QComboBox* m_direction = nullptr;
    QLineEdit* m_angle = nullptr;
    QLineEdit* m_lineSpacing = nullptr;
    QLineEdit* m_pointSpacing = nullptr;
    QComboBox* m_null = nullptr;
    QComboBox* m_index = nullptr;
};
