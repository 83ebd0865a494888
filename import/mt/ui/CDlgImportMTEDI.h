#pragma once
// CDlgImportMTEDI: "MT_EDI File Import". Takes a batch of EDI files into the
// active database as one new line (see import/mt/write/ZrMtEdiWriter.h for
// what is written): the user picks the data type (resistivity and phase, or
// impedance and tipper), the line name and the column names; "Detail
// Settings" edits the array names of the chosen data type.
//
// The caller constructs it, gives it the database and the files, and runs
// it modally; OK imports and ends the dialog with OK once writing has begun
// (also after a cancel or a failure while writing, which put the database
// back as it was: the caller then shows the window again). A refusal before
// writing keeps the dialog open.
//
// The inputs are kept per database in its settings file (root
// "ImportDatabase", element "ImportDatabase:ImportMTEDI"), written only after
// a completed import; the line name is proposed afresh each time.
//
// Everything works without exec(): tests call OnInitDialog, fill the boxes,
// call OnBnClickedOk and read the database.
#include <QString>
#include <QStringList>

#include <array>

#include "app/progress/ZrToolProgress.h"
#include "import/mt/write/ZrMtEdiWriter.h"
#include "libs/dialogex/CZoralDialogEx.h"

class QComboBox;
class QLineEdit;
class QPushButton;
class ZrDataBase;

class CDlgImportMTEDI : public CZoralDialogEx {
    Q_OBJECT
public:
    // Control ids of the dialog.
    enum : int {
        IDC_POINTS = 1133,
        IDC_LINE_NAME = 2252,
        IDC_FILE_COLUMN = 1296,
        IDC_ID_COLUMN = 2417,
        IDC_LONGITUDE = 1111,
        IDC_LATITUDE = 1112,
        IDC_ELEVATION = 1116,
        IDC_FREQUENCY = 1113,
        IDC_DATA_TYPE = 1409,
        IDC_DETAIL = 1003,
    };

    explicit CDlgImportMTEDI(QWidget* parent = nullptr);
    ~CDlgImportMTEDI() override;

    // Set by the caller before the dialog runs. The database is borrowed.
    void SetDataBase(ZrDataBase* db) { m_db = db; }
    ZrDataBase* GetDataBase() const { return m_db; }
    // The files in the order of the rows to be written.
    void SetFiles(const QStringList& files) { m_files = files; }
    const QStringList& Files() const { return m_files; }

    // Seams: how files are read (the EDI reader unless set), the progress
    // display (the main frame's unless set), and the document to mark busy
    // while writing.
    void SetReader(zr::mt::MtEdiSiteReader reader) { m_reader = std::move(reader); }
    void SetProgress(zr::ZrToolProgress progress);
    void SetBusyKey(const void* key) { m_busyKey = key; }

    // Fills the boxes: the file count, the proposed line name, the default
    // column and array names, then the stored settings. Runs once; showing
    // the dialog runs it when the caller has not.
    bool OnInitDialog();
    // "Detail Settings": the array names of the selected data type.
    void OnDetailSettings();
    // OK: checks the boxes and runs the writer of the selected data type.
    void OnBnClickedOk();

    void LoadSettings();
    void SaveSettings();

    // The two writers; each reads the boxes, names, database and files.
    void ImportEdiResistivityPhase();
    void ImportEdiImpedanceTipper();

    // The array names, by zr::mt::MtEdiName.
    QString Name(int field) const;
    void SetName(int field, const QString& name);

    // What the last import gave (StayOpen before any).
    const zr::mt::MtEdiImportResult& LastResult() const { return m_last; }

    QLineEdit* PointsEdit() const { return m_points; }
    QLineEdit* LineNameEdit() const { return m_lineName; }
    QLineEdit* FileColumnEdit() const { return m_fileColumn; }
    QLineEdit* IdColumnEdit() const { return m_idColumn; }
    QLineEdit* LongitudeEdit() const { return m_longitude; }
    QLineEdit* LatitudeEdit() const { return m_latitude; }
    QLineEdit* ElevationEdit() const { return m_elevation; }
    QLineEdit* FrequencyEdit() const { return m_frequency; }
    QComboBox* DataTypeCombo() const { return m_dataType; }
    QPushButton* DetailButton() const { return m_detail; }
    QPushButton* OkButton() const { return m_ok; }
    QPushButton* CancelButton() const { return m_cancel; }

    // The settings keys in the order they are read and written.
    static QStringList SettingKeys();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void accept() override;
    void RunImport(zr::mt::MtEdiDataType type);
    zr::mt::MtEdiColumns Columns() const;
    // Tells the user how the import ended.
    void Report(const zr::mt::MtEdiImportResult& result);

    ZrDataBase* m_db = nullptr;
    QStringList m_files;
    zr::mt::MtEdiSiteReader m_reader;
    zr::ZrToolProgress m_progress;
    bool m_progressSet = false;
    const void* m_busyKey = nullptr;
    bool m_initialised = false;
    zr::mt::MtEdiImportResult m_last;

    QLineEdit* m_points = nullptr;
    QLineEdit* m_lineName = nullptr;
    QLineEdit* m_fileColumn = nullptr;
    QLineEdit* m_idColumn = nullptr;
    QLineEdit* m_longitude = nullptr;
    QLineEdit* m_latitude = nullptr;
    QLineEdit* m_elevation = nullptr;
    QLineEdit* m_frequency = nullptr;
    QComboBox* m_dataType = nullptr;
    QPushButton* m_detail = nullptr;
    QPushButton* m_ok = nullptr;
    QPushButton* m_cancel = nullptr;
    std::array<QString, zr::mt::kMtEdiNameCount> m_names;
};
