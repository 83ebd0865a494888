#pragma once
// The EH4 import dialog: imports the stations of one index file into the
// database as one new line with one row per station.
//
// The caller sets the database and the index file path, then runs DoModal()
// (or, in tests, OnInitDialog() followed by setting fields and OnOK()).
// OnInitDialog tells the user about impedance files that cannot be read.
// The dialog ends with Accepted after an import ran (also when it was
// cancelled: the database is then as before and the user was told); it
// stays open when the input needs fixing or nothing could be read.
//
// Remembered inputs live in the database's XML settings, root element
// "ImportDatabase", element "ImportDatabase:ImportEH4", keys "ImportEH4:<name>".
#include <QString>
#include <QStringList>

#include "import/eh4/ZrEh4ImportWriter.h"
#include "libs/dialogex/CZoralDialogEx.h"

class QComboBox;
class QLineEdit;
class QPushButton;
class ZrDataBase;

class CDlgImportEH4 : public CZoralDialogEx {
    Q_OBJECT
public:
    explicit CDlgImportEH4(QWidget* parent = nullptr);
    ~CDlgImportEH4() override;

    void SetDataBase(ZrDataBase* db) { m_db = db; }
    void SetIndexPath(const QString& path) { m_indexPath = path; }
    // The progress display of the writers; the main frame's by default.
    void SetProgress(ZrEh4ImportWriter::Progress progress) { m_progress = std::move(progress); }

    // Counts the stations, proposes the line name and fills the fields from
    // the defaults and the saved settings.
    void OnInitDialog();
    // OnInitDialog, then the dialog through the program's modal seam.
    int DoModal();
    // Checks the inputs and runs the writer of the selected data type.
    void OnOK();
    void accept() override { OnOK(); }
    // Opens the column-name dialog of the selected data type.
    void OnDetailSettings();

    void LoadSettings();
    void SaveSettings();

    // The two writers; true when the dialog ended.
    bool ImportEh4ResistivityPhase();
    bool ImportEh4Impedance();

    // The column names of the measured quantities, in the order of the
    // column-name dialogs (4 for resistivity/phase, 8 for impedance).
    QStringList ResNames() const { return m_resNames; }
    QStringList ImpNames() const { return m_impNames; }
    void SetResNames(const QStringList& names);
    void SetImpNames(const QStringList& names);

    // The outcome of the last writer run (StayOpen before any).
    const Eh4ImportResult& LastResult() const { return m_last; }
    int StationCount() const { return m_stationCount; }

    QLineEdit* PointsEdit() const { return m_points; }
    QComboBox* DataTypeCombo() const { return m_dataType; }
    QLineEdit* LineEdit() const { return m_line; }
    QLineEdit* IdEdit() const { return m_id; }
    QLineEdit* XEdit() const { return m_x; }
    QLineEdit* YEdit() const { return m_y; }
    QLineEdit* ElevationEdit() const { return m_elevation; }
    QLineEdit* FrequencyEdit() const { return m_frequency; }
    QPushButton* DetailButton() const { return m_detail; }

private:
    bool RunWriter(int dataType);

    ZrDataBase* m_db = nullptr;
    QString m_indexPath;
    QStringList m_resNames;
    QStringList m_impNames;
    int m_stationCount = 0;
    Eh4ImportResult m_last;
    ZrEh4ImportWriter::Progress m_progress;

    QLineEdit* m_points = nullptr;
    QComboBox* m_dataType = nullptr;
    QLineEdit* m_line = nullptr;
    QLineEdit* m_id = nullptr;
    QLineEdit* m_x = nullptr;
    QLineEdit* m_y = nullptr;
    QLineEdit* m_elevation = nullptr;
    QLineEdit* m_frequency = nullptr;
    QPushButton* m_detail = nullptr;
};
