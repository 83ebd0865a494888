#pragma once
// "Profile Line": chooses the open grids to sample, their column names, the
// sampling step and the new line's name; OK hides the dialog while the user
// draws the line on a map (clicks, ended by the right button's "Complete";
// Esc brings the dialog back unchanged). The drawn line is sampled into a
// new line of the database, which becomes its current line. The dialog is
// opened with ZrOpenDialog: it stays up while the user draws.
#include "libs/dialogex/CZoralDialogEx.h"
#include "map/dialogs/gridprofile/GridProfile.h"

#include <QPointer>
#include <QStringList>
#include <functional>
#include <vector>

class CMainFrame;
class CGrdData;
class QLabel;
class QLineEdit;
class QTableWidget;
class ZrDataBase;

namespace zr {
class CDlgMapView;
}

class CDlgGridProfile : public CZoralDialogEx {
    Q_OBJECT
public:
    using GridLookup = std::function<const CGrdData*(const QString& path)>;
    // Starts drawing the line; false when no map could be found (the user
    // was told). The default runs the map pick session on the view given.
    using PickStarter = std::function<bool(CDlgGridProfile& dialog)>;

    explicit CDlgGridProfile(GridLookup lookup, QWidget* parent = nullptr);

    // The open grids and the active one (checked at first).
    void SetInitData(const QStringList& paths, int active);
    // The database that receives the line (not owned).
    void SetDBPointer(ZrDataBase* db, const QString& displayName);
    // The map view the line is drawn on and the frame raised meanwhile.
    void SetPickView(zr::CDlgMapView* view, CMainFrame* frame);
    void SetPickStarter(PickStarter starter) { m_starter = std::move(starter); }
    // Whether the database is still open when the line has been drawn; a
    // closed one is never written (no check: always open).
    void SetDatabaseCheck(std::function<bool(const ZrDataBase*)> check) { m_dbCheck = std::move(check); }
    void SetSettingsFile(const QString& ini, const QString& projectFolder);

    // Checks the inputs and starts drawing; false when the dialog stays as it
    // is (an input to correct, or no map to draw on).
    bool OnOK();
    // The drawn line (map coordinates): samples it into the database and
    // ends the dialog accepted; on failure tells why and stays open.
    bool OnLinePicked(const std::vector<zr::model::D2DPoint>& points);

    // The record of the last OK.
    const zr::GRIDPROFILES& GetData() const { return m_record; }
    int NewLineIndex() const { return m_newLine; }

    QTableWidget* GridTable() const { return m_table; }
    QLineEdit* StepEdit() const { return m_step; }
    QLineEdit* LineEdit() const { return m_line; }

private:
    bool StartPick();

    GridLookup m_lookup;
    QStringList m_paths;
    ZrDataBase* m_db = nullptr;
    QPointer<zr::CDlgMapView> m_view;
    CMainFrame* m_frame = nullptr;
    QObject* m_guard = nullptr;
    PickStarter m_starter;
    std::function<bool(const ZrDataBase*)> m_dbCheck;
    QString m_settingsIni;
    QString m_projectFolder;
    zr::GRIDPROFILES m_record;
    int m_newLine = -1;
    QTableWidget* m_table = nullptr;
    QLineEdit* m_step = nullptr;
    QLineEdit* m_line = nullptr;
    QLabel* m_database = nullptr;
};
