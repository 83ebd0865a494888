#pragma once
// "Grid Resampling": resamples one of the open grids at a new square node
// spacing with one of the grid's three interpolators and writes a native
// grid. A cancelled run writes nothing and ends the dialog as cancelled, so
// the opener has no file to open.
#include "app/progress/ZrToolProgress.h"
#include "libs/dialogex/CZoralDialogEx.h"

#include <QStringList>
#include <functional>

class CGrdData;
class QComboBox;
class QLineEdit;
class QPushButton;

class CDlgGridResampling : public CZoralDialogEx {
    Q_OBJECT
public:
    // Finds the open grid of a path (null when it is no longer open).
    using GridLookup = std::function<const CGrdData*(const QString& path)>;

    explicit CDlgGridResampling(GridLookup lookup, QWidget* parent = nullptr);

    // The open grids' paths and the one to preselect; an empty list changes
    // nothing. Call before the dialog is shown.
    void SetGridList(const QStringList& paths, int active);
    // The folder the output goes to unless Browse picks another (starts as
    // the project folder).
    void SetOutputFolder(const QString& folder);
    void SetProgress(zr::ZrToolProgress progress) { m_progress = std::move(progress); }

    void ShowOriginalSpacing();
    void OnBrowse();
    // True when the dialog ended (accepted, or rejected after a cancel);
    // false when it stays open.
    bool OnOK();

    // The output file after OK.
    QString OutputPath() const { return m_outputPath; }

    QComboBox* GridList() const { return m_grid; }
    QLineEdit* OriginalSpacingEdit() const { return m_original; }
    QLineEdit* SpacingEdit() const { return m_spacing; }
    QComboBox* MethodList() const { return m_method; }
    QComboBox* OutputCombo() const { return m_output; }

private:
    GridLookup m_lookup;
    QStringList m_paths;
    int m_active = 0;
    QString m_outputFolder;
    QString m_outputPath;
    zr::ZrToolProgress m_progress;
    QComboBox* m_grid = nullptr;
    QLineEdit* m_original = nullptr;
    QLineEdit* m_spacing = nullptr;
    QComboBox* m_method = nullptr;
    QComboBox* m_output = nullptr;
    QPushButton* m_browse = nullptr;
};
