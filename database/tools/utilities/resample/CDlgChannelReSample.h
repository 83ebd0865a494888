#pragma once
// "Column Data Resampling": the selected lines of the active database
// resampled by distance or by time into a new database file
// (zrresdb::WriteResampledDatabase), which the launcher then opens. The file
// is written under a temporary name and swapped in only when complete; a
// cancel or a failure leaves no file and the old file and its window as they
// were. The active database is only read.
#include <QString>

#include <vector>

#include "app/progress/ZrToolProgress.h"
#include "libs/dialogex/CZoralDialogEx.h"

class CMainFrame;
class QComboBox;
class QLineEdit;
class QPushButton;
class ZrDataBase;

class CDlgChannelReSample : public CZoralDialogEx {
    Q_OBJECT
public:
    explicit CDlgChannelReSample(ZrDataBase* db, QWidget* parent = nullptr);

    // The window list the target is looked up in (null: none).
    void SetMainFrame(CMainFrame* frame) { m_frame = frame; }
    // Replaces the progress display (tests); the default is the global one.
    void SetProgress(zr::ZrToolProgress progress) { m_progress = std::move(progress); }

    // OK: false (dialog open) on a failed check, a declined replace or a
    // refused run (told; no file written). Else writes the file and closes
    // with OK; NewDatabasePath() then names it, or is empty when the run was
    // cancelled or the file could not be saved (told).
    bool OnOK();
    QString NewDatabasePath() const { return m_newPath; }

    // The work into a new file at the dialog's target (see
    // zrresdb::WriteResampledDatabase); the path is cleared on a cancel or
    // a failure.
    void ResampleByDistance(int x, int y, double interval, const std::vector<int>& values, int retain, int method,
                            double maxGap, const QString& path);
    void ResampleByTime(int date, int time, double interval, const std::vector<int>& values, int retain, int method,
                        double maxGap, const QString& path);

    QString Folder() const { return m_folder; }
    void SetFolder(const QString& folder);
    std::vector<int>& ChosenColumns() { return m_chosen; }
    QComboBox* MethodCombo() const { return m_mode; }
    QComboBox* XCombo() const { return m_x; }
    QComboBox* YCombo() const { return m_y; }
    QLineEdit* DistanceEdit() const { return m_distance; }
    QComboBox* DateCombo() const { return m_date; }
    QComboBox* TimeCombo() const { return m_time; }
    QLineEdit* SecondsEdit() const { return m_seconds; }
    QComboBox* ResampleCombo() const { return m_resample; }
    QPushButton* ListButton() const { return m_list; }
    QComboBox* InterpolationCombo() const { return m_interp; }
    QLineEdit* MaxGapEdit() const { return m_maxGap; }
    QComboBox* RetainCombo() const { return m_retain; }
    QLineEdit* NameEdit() const { return m_name; }

public slots:
    void OnList();
    void OnBrowse();
    void UpdateEnabling();

protected:
    void accept() override { OnOK(); }

private:
    void run(int mode, int a, int b, double interval, const std::vector<int>& values, int retain, int method,
             double maxGap, const QString& path);
    void saveSettings();

    ZrDataBase* m_db = nullptr;
    CMainFrame* m_frame = nullptr;
    zr::ZrToolProgress m_progress;
    std::vector<int> m_chosen;
    QString m_folder;
    QString m_newPath;
    // The last work ran (written, cancelled or failed on saving) rather than
    // being refused before anything was written.
    bool m_ran = false;
    QComboBox* m_mode = nullptr;
    QComboBox* m_x = nullptr;
    QComboBox* m_y = nullptr;
    QLineEdit* m_distance = nullptr;
    QComboBox* m_date = nullptr;
    QComboBox* m_time = nullptr;
    QLineEdit* m_seconds = nullptr;
    QComboBox* m_resample = nullptr;
    QPushButton* m_list = nullptr;
    QComboBox* m_interp = nullptr;
    QLineEdit* m_maxGap = nullptr;
    QComboBox* m_retain = nullptr;
    QLineEdit* m_name = nullptr;
    QPushButton* m_browse = nullptr;
};
