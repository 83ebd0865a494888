#pragma once
// CDlgSplitPlyFile: "Split by Polygon". Copies the parts of the lines of a
// scope that lie inside the polygons of a polygon file (".ply"), or outside
// all of them, into new lines: each run of kept points a line of its own
// ("Split"), or all kept points of a raw line in one ("Not Split"). The
// launching command refreshes the database window after the dialog closed.
#include "database/tools/lines/split/CDlgLineSplitBase.h"

class QPushButton;

class CDlgSplitPlyFile : public CDlgLineSplitBase {
    Q_OBJECT
public:
    explicit CDlgSplitPlyFile(CDlgGridView* view, ZrDataBase* db = nullptr, QWidget* parent = nullptr);

    // "Browse": picks an existing ".ply" file; the folder is kept apart and
    // the box shows the file name alone.
    void OnBrowse();

    // The folder the file name is taken from, with its closing "/".
    QString Folder() const { return m_folder; }
    // The polygon file the OK button would use.
    QString PolygonPath() const;

    QComboBox* XCombo() const { return m_x; }
    QComboBox* YCombo() const { return m_y; }
    QComboBox* ScopeCombo() const { return m_scope; }
    QComboBox* RetainCombo() const { return m_retain; }
    QLineEdit* FileEdit() const { return m_file; }
    QComboBox* SplitCombo() const { return m_split; }
    QComboBox* LocationCombo() const { return m_location; }
    QPushButton* BrowseButton() const { return m_browse; }

protected:
    bool Validate() override;
    zrsplit::ZrSplitResult RunWork(DatabaseProcessor& processor) override;
    void SaveSettings() override;
    QString ProgressText() const override;
    // The launching command refreshes instead.
    void Refresh() override {}

private:
    void loadSettings();

    QString m_folder;
    QComboBox* m_x = nullptr;
    QComboBox* m_y = nullptr;
    QComboBox* m_scope = nullptr;
    QComboBox* m_retain = nullptr;
    QLineEdit* m_file = nullptr;
    QComboBox* m_split = nullptr;
    QComboBox* m_location = nullptr;
    QPushButton* m_browse = nullptr;
};
