#pragma once
// "2D Filter": filters one of the open grids with a moving-average, Gaussian
// or Laplacian kernel and writes two native grids, the filtered grid and the
// remainder (input minus filtered). Both files appear together or not at
// all; a cancelled or failed run writes nothing and ends the dialog
// rejected, so the opener has nothing to open.
#include "app/progress/ZrToolProgress.h"
#include "libs/dialogex/CZoralDialogEx.h"

#include <QStringList>
#include <functional>

class CGrdData;
class QComboBox;
class QLineEdit;
class QPushButton;

class CDlgGridFilter : public CZoralDialogEx {
    Q_OBJECT
public:
    // Finds the open grid of a path (null when it is no longer open).
    using GridLookup = std::function<const CGrdData*(const QString& path)>;

    explicit CDlgGridFilter(GridLookup lookup, QWidget* parent = nullptr);

    // The open grids' paths and the one to preselect. Call before showing.
    void SetGridList(const QStringList& paths, int active);
    // The folder the outputs go to unless Browse picks another.
    void SetWorkPath(const QString& folder) { m_outputFolder = folder; }
    // The project's map settings file: the inputs are read from it now and
    // written back on a successful OK. Empty: nothing is remembered.
    void SetSettingsFile(const QString& ini, const QString& projectFolder);
    void SetProgress(zr::ZrToolProgress progress) { m_progress = std::move(progress); }

    void OnKindChanged();
    void OnBrowse(int which);
    // True when the dialog ended (accepted, or rejected after a cancel or a
    // failed write); false when it stays open for corrections.
    bool OnOK();

    QString GetFilteredImagePath() const { return m_filteredPath; }
    QString GetRemainImagePath() const { return m_remainPath; }
    // The grid that was filtered (after OK).
    QString InputPath() const { return m_inputPath; }

    QComboBox* GridList() const { return m_grid; }
    QComboBox* KindList() const { return m_kind; }
    QLineEdit* WindowEdit() const { return m_window; }
    QLineEdit* SigmaEdit() const { return m_sigma; }
    QLineEdit* FilteredEdit() const { return m_filtered; }
    QLineEdit* RemainEdit() const { return m_remain; }

private:
    QString OutputPath(const QLineEdit* edit) const;

    GridLookup m_lookup;
    QStringList m_paths;
    QString m_outputFolder;
    QString m_settingsIni;
    QString m_projectFolder;
    QString m_filteredPath;
    QString m_remainPath;
    QString m_inputPath;
    zr::ZrToolProgress m_progress;
    QComboBox* m_grid = nullptr;
    QComboBox* m_kind = nullptr;
    QLineEdit* m_window = nullptr;
    QLineEdit* m_sigma = nullptr;
    QLineEdit* m_filtered = nullptr;
    QLineEdit* m_remain = nullptr;
    QPushButton* m_browseFiltered = nullptr;
    QPushButton* m_browseRemain = nullptr;
};
