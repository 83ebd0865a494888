#pragma once
// CDlgReferGetChannel: "Extract Data Column by Reference Column". Copies
// columns of a reference database (open in a window, else read from its
// file) into new columns "<reference name>_<column>" of the active database
// wherever the points agree in one or two reference columns (see
// ZrReferMatch.h for the three matchers). One tool run: a cancel returns the
// active database to where it was before the tool.
#include <QString>
#include <QStringList>

#include <vector>

#include "app/progress/ZrToolProgress.h"
#include "libs/dialogex/CZoralDialogEx.h"

class CDlgGridView;
class CMainFrame;
class QComboBox;
class QLineEdit;
class QPushButton;
class ZrDataBase;

class CDlgReferGetChannel : public CZoralDialogEx {
    Q_OBJECT
public:
    // Over the active database (the view, when given, counts as busy during
    // the run and is refreshed afterwards); `frame` finds databases open in
    // windows (null: every reference database is read from its file).
    CDlgReferGetChannel(ZrDataBase* db, CDlgGridView* view, CMainFrame* frame, QWidget* parent = nullptr);

    void SetProgress(zr::ZrToolProgress progress) { m_progress = std::move(progress); }

    // Finds or reads the reference database at `path` and refills "New
    // Reference Column One/Two" and "Extract Column". False (lists empty)
    // when it cannot be read; the message is shown unless `quiet`.
    bool FillReferenceColumns(const QString& path, bool quiet = false);
    // "Reference Database" entry `index` (an open database) chosen.
    void OnReferenceSelected(int index);
    void OnBrowse();
    void OnList();
    // OK: false (dialog open) on a failed check, with its message. Else runs
    // the matcher, remembers the inputs and closes with OK (also after a
    // cancel or a failure of the matcher).
    bool OnOK();
    bool WasCancelled() const { return m_cancelled; }

    // The reference path: the folder followed by the text of "Reference Database".
    QString ReferencePath() const;
    QString Folder() const { return m_folder; }
    QStringList OpenPaths() const { return m_openPaths; }
    std::vector<int> ExtractList() const { return m_extractList; }
    void SetExtractList(const std::vector<int>& list) { m_extractList = list; }

    QComboBox* RawOneCombo() const { return m_rawOne; }
    QComboBox* RawTwoCombo() const { return m_rawTwo; }
    QComboBox* ReferenceCombo() const { return m_reference; }
    QComboBox* NewOneCombo() const { return m_newOne; }
    QComboBox* NewTwoCombo() const { return m_newTwo; }
    QComboBox* ExtractCombo() const { return m_extract; }
    QLineEdit* ErrorRangeEdit() const { return m_errorRange; }
    QComboBox* NullCombo() const { return m_null; }
    QComboBox* MethodCombo() const { return m_method; }
    QPushButton* ListButton() const { return m_listButton; }

protected:
    void accept() override;

private:
    void build();
    void loadSettings();
    void saveSettings();
    void updateEnabling();

    ZrDataBase* m_db = nullptr;
    CDlgGridView* m_view = nullptr;
    CMainFrame* m_frame = nullptr;
    zr::ZrToolProgress m_progress;
    bool m_cancelled = false;
    QStringList m_openPaths;
    QString m_folder;
    QString m_fileName;
    std::vector<int> m_extractList;

    QComboBox* m_rawOne = nullptr;
    QComboBox* m_rawTwo = nullptr;
    QComboBox* m_reference = nullptr;
    QComboBox* m_newOne = nullptr;
    QComboBox* m_newTwo = nullptr;
    QComboBox* m_extract = nullptr;
    QPushButton* m_listButton = nullptr;
    QLineEdit* m_errorRange = nullptr;
    QComboBox* m_null = nullptr;
    QComboBox* m_method = nullptr;
};
