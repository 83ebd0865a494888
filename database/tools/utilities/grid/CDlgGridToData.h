#pragma once
// "Extract Values by Reference Grid": grid values into a line database.
// The first mode makes a new database (or merges into an existing file) of
// a grid's nodes, one line per grid row, with the reference grid's value at
// each node; the file is written under a temporary name and renamed in only
// when complete, and the launcher then opens it. The second mode fills
// "Z_<reference grid>" in the selected lines of an open database inside a
// tool run (a cancel or a failure leaves it as it was).
#include <QString>
#include <QStringList>

#include <functional>

#include "app/progress/ZrToolProgress.h"
#include "libs/dialogex/CZoralDialogEx.h"

class CGrdData;
class CMainFrame;
class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

class CDlgGridToData : public CZoralDialogEx {
    Q_OBJECT
public:
    // `grids`: the open grid paths; `active` the index of the active one.
    CDlgGridToData(CMainFrame* frame, const QStringList& grids, int active, QWidget* parent = nullptr);

    void SetProgress(zr::ZrToolProgress progress) { m_progress = std::move(progress); }
    // Finds a grid by its path; by default the frame's open grids.
    void SetGridLookup(std::function<const CGrdData*(const QString&)> lookup) { m_lookup = std::move(lookup); }

    QRadioButton* NewDatabaseRadio() const { return m_newMode; }
    QRadioButton* OpenDatabaseRadio() const { return m_openMode; }
    QComboBox* GridCombo() const { return m_grid; }
    QLineEdit* RowStepEdit() const { return m_rowStep; }
    QLineEdit* ColumnStepEdit() const { return m_columnStep; }
    QLineEdit* NameEdit() const { return m_name; }
    QComboBox* IndexCombo() const { return m_index; }
    QComboBox* NullCombo() const { return m_null; }
    QComboBox* DatabaseCombo() const { return m_database; }
    QComboBox* ReferenceCombo() const { return m_reference; }
    // The folder of the new database (ending with '/'): the project folder,
    // or the one "Browse" chose.
    QString Folder() const { return m_folder; }
    // The paths behind the "Database" entries.
    QStringList DatabasePaths() const { return m_databasePaths; }
    // After OK in the first mode: the file written, to be opened; "" otherwise.
    QString OpenAfter() const { return m_openAfter; }

    // "Extract values by reference grid"
    static QString Caption();

public slots:
    void OnModeChanged();
    void OnBrowse();
    // Runs the chosen mode. False when the dialog stays open (a refused
    // input, a question answered No or Cancel, or a failure it reported).
    bool OnOK();

protected:
    void accept() override { OnOK(); }

private:
    const CGrdData* Grid(const QString& path) const;
    bool RunNewDatabase(const CGrdData& reference, const QString& referencePath);
    bool RunOpenDatabase(const CGrdData& reference, const QString& referencePath);
    void Fail(const QString& text);

    CMainFrame* m_frame = nullptr;
    QStringList m_grids;
    QStringList m_databasePaths;
    zr::ZrToolProgress m_progress;
    std::function<const CGrdData*(const QString&)> m_lookup;
    QString m_folder;
    QString m_openAfter;
    QRadioButton* m_newMode = nullptr;
    QRadioButton* m_openMode = nullptr;
    QComboBox* m_grid = nullptr;
    QLineEdit* m_rowStep = nullptr;
    QLineEdit* m_columnStep = nullptr;
    QLineEdit* m_name = nullptr;
    QPushButton* m_browse = nullptr;
    QComboBox* m_index = nullptr;
    QComboBox* m_null = nullptr;
    QComboBox* m_database = nullptr;
    QComboBox* m_reference = nullptr;
};
