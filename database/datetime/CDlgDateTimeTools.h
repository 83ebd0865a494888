#pragma once
// The two date-and-time column tools' dialogs:
//   CDlgDateTimeMerge: "Date/Time Merge", three columns into one date or
//     time column;
//   CDlgDateTimeGetChannel: "Extract Data Column by Time Column", a column of
//     a reference database copied in by nearest time stamp.
// Both are usable without exec(): tests set the fields and call OnOK, which
// runs the tool and closes the dialog with OK when it did.
#include <QString>

#include <functional>
#include <memory>
#include <vector>

#include "database/datetime/ZrDateTimeTools.h"
#include "libs/dialogex/CZoralDialogEx.h"

class ZrDataBase;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace zrdt {
// The main frame's delayed progress indicator (nothing without a frame).
Progress FrameProgress();
} // namespace zrdt

class CDlgDateTimeMerge : public CZoralDialogEx {
    Q_OBJECT
public:
    explicit CDlgDateTimeMerge(ZrDataBase* db, QWidget* parent = nullptr);

    void SetProgress(zrdt::Progress progress) { m_progress = std::move(progress); }
    // Called after the database changed (refresh of the window); may be empty.
    void SetRefresh(std::function<void(bool columnsDeleted)> refresh) { m_refresh = std::move(refresh); }

    // Checks the input, runs the merge and closes with OK; false when the
    // dialog stays open.
    bool OnOK();
    zrdt::RunResult Result() const { return m_result; }

    QComboBox* ModeCombo() const { return m_mode; }
    QComboBox* FirstCombo() const { return m_first; }
    QComboBox* SecondCombo() const { return m_second; }
    QComboBox* ThirdCombo() const { return m_third; }
    QComboBox* TargetCombo() const { return m_target; }
    QCheckBox* RetainCheck() const { return m_retain; }
    QLabel* FirstLabel() const { return m_firstLabel; }

private:
    void accept() override;
    void setLabels();
    void restoreInputs();
    void saveInputs();

    ZrDataBase* m_db;
    zrdt::Progress m_progress;
    std::function<void(bool)> m_refresh;
    zrdt::RunResult m_result = zrdt::RunResult::Failed;
    QComboBox* m_mode = nullptr;
    QComboBox* m_first = nullptr;
    QComboBox* m_second = nullptr;
    QComboBox* m_third = nullptr;
    QComboBox* m_target = nullptr;
    QCheckBox* m_retain = nullptr;
    QLabel* m_firstLabel = nullptr;
    QLabel* m_secondLabel = nullptr;
    QLabel* m_thirdLabel = nullptr;
    QLabel* m_targetLabel = nullptr;
};

class CDlgDateTimeGetChannel : public CZoralDialogEx {
    Q_OBJECT
public:
    // A database the user may pick as reference: its name and file path.
    struct Candidate {
        QString name;
        QString path;
    };
    // The database of an open window with that path, or null.
    using OpenDatabaseLookup = std::function<ZrDataBase*(const QString& path)>;

    CDlgDateTimeGetChannel(ZrDataBase* db, std::vector<Candidate> candidates, OpenDatabaseLookup lookup,
                           const QString& projectDir, QWidget* parent = nullptr);

    void SetProgress(zrdt::Progress progress) { m_progress = std::move(progress); }

    // Fills the reference column lists from the database at `path`; false
    // (the user told) when it cannot be read.
    bool ListReferenceColumns(const QString& path);
    void OnReferenceSelected(int index);
    void OnBrowseReference();
    void OnNullProcessingChanged();
    // OK: checks, extracts, saves the inputs and closes; false when the
    // dialog stays open.
    bool OnExtract();
    zrdt::RunResult Result() const { return m_result; }

    QComboBox* TargetDateCombo() const { return m_tDate; }
    QComboBox* TargetTimeCombo() const { return m_tTime; }
    QComboBox* ReferenceCombo() const { return m_ref; }
    QComboBox* ReferenceDateCombo() const { return m_rDate; }
    QComboBox* ReferenceTimeCombo() const { return m_rTime; }
    QComboBox* ExtractCombo() const { return m_extract; }
    QComboBox* NullCombo() const { return m_null; }
    QLineEdit* ErrorRangeEdit() const { return m_error; }
    QComboBox* MethodCombo() const { return m_method; }
    QPushButton* BrowseButton() const { return m_browse; }
    QString ReferenceDir() const { return m_refDir; }

private:
    void accept() override;
    // The reference at `path`: an open window's database, else one read into
    // `owned` (read only). Null, the user told, when it cannot be read.
    ZrDataBase* openReference(const QString& path, std::unique_ptr<ZrDataBase>& owned);
    void loadSettings();
    void saveSettings();

    ZrDataBase* m_db;
    std::vector<Candidate> m_candidates;
    OpenDatabaseLookup m_lookup;
    QString m_refDir;
    QString m_refName;
    zrdt::Progress m_progress;
    zrdt::RunResult m_result = zrdt::RunResult::Failed;
    QComboBox* m_tDate = nullptr;
    QComboBox* m_tTime = nullptr;
    QComboBox* m_ref = nullptr;
    QPushButton* m_browse = nullptr;
    QComboBox* m_rDate = nullptr;
    QComboBox* m_rTime = nullptr;
    QComboBox* m_extract = nullptr;
    QComboBox* m_null = nullptr;
    QLineEdit* m_error = nullptr;
    QComboBox* m_method = nullptr;
};
