#pragma once
// "Extract Data Column by Coordinate Column": copies a column of a reference
// database (a window's, else read from its file) into a new column of the
// active database by the nearest reference point in X/Y (ZrXyExtract).
#include <QString>
#include <QStringList>

#include <functional>

#include "libs/dialogex/CZoralDialogEx.h"

class CDlgProgressVastel;
class CMainFrame;
class QComboBox;
class QLineEdit;
class ZrDataBase;

class CDlgXYGetChannel : public CZoralDialogEx {
    Q_OBJECT
public:
    CDlgXYGetChannel(ZrDataBase* db, CMainFrame* frame, QWidget* parent = nullptr);

    void SetBusyKey(const void* key) { m_busyKey = key; }
    void SetProgressPoll(std::function<void(CDlgProgressVastel&)> poll) { m_poll = std::move(poll); }

    QComboBox* ReferenceCombo() const { return m_reference; }
    QComboBox* XCombo() const { return m_x; }
    QComboBox* YCombo() const { return m_y; }
    QComboBox* ValueCombo() const { return m_value; }
    QLineEdit* RangeEdit() const { return m_range; }
    QComboBox* NullCombo() const { return m_null; }
    QComboBox* MethodCombo() const { return m_method; }
    QString Folder() const { return m_folder; }
    // The output column of the last run, -1 when none.
    int OutputColumn() const { return m_output; }

    // Fills the column combos from the database of `path` (a window's, else
    // the file); false, combos empty, with "File format not supported!".
    bool FillColumns(const QString& path);

public slots:
    void OnReferencePicked(int index);
    void OnBrowse();
    void OnNullChanged();
    // Checks, runs the work and closes with OK; false when the dialog stays.
    bool OnOK();

protected:
    void accept() override { OnOK(); }

private:
    void SaveInputs();

    ZrDataBase* m_db = nullptr;
    CMainFrame* m_frame = nullptr;
    const void* m_busyKey = nullptr;
    std::function<void(CDlgProgressVastel&)> m_poll;
    QStringList m_paths;
    QString m_folder;
    QString m_name;
    int m_output = -1;
    QComboBox* m_reference = nullptr;
    QComboBox* m_x = nullptr;
    QComboBox* m_y = nullptr;
    QComboBox* m_value = nullptr;
    QLineEdit* m_range = nullptr;
    QComboBox* m_null = nullptr;
    QComboBox* m_method = nullptr;
};
