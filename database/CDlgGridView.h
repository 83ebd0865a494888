#pragma once
// CDlgGridView: the spreadsheet view of a database window. It owns the
// window's database and shows one line of it at a time, one column per
// channel and one row per point. Every tool that changes a database calls
// RefreshLineView afterwards.
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

#include "platform/ui/ZrView.h"

class ZrDataBase;
class CDlgLineList;
class QLabel;
class ZoralGrid;

class CDlgGridView : public zr::ZrView {
    Q_OBJECT
public:
    explicit CDlgGridView(QWidget* parent = nullptr);
    ~CDlgGridView() override;

    // Set by the code that opens the window, before OnInitialUpdate: the
    // database file and whether it is to be created rather than read.
    void SetDatabaseFile(const QString& path, const QString& name, bool newDatabase);
    QString DatabasePath() const { return m_dbPath; }
    QString DatabaseName() const { return m_dbName; }
    bool IsNewDatabase() const { return m_newDatabase; }
    void SetNewDatabase(bool isNew) { m_newDatabase = isNew; }

    // First call only: creates the grid and loads (or creates) the database.
    // GetDataBase() stays null when loading failed; the user has been told.
    void OnInitialUpdate() override;

    // The database shown; owned by this view; null until loaded.
    ZrDataBase* GetDataBase() const { return m_db.get(); }

    // Shows line `line` again from the database; with `refreshList` the open
    // lines list is brought in step too.
    void RefreshLineView(int line, bool refreshList);

    // Saves the database (and clears the new-database flag).
    bool SaveDatabase();

    // The lines list open over this view, or null; at most one.
    CDlgLineList* GetLineList() const { return m_lineList; }
    void SetLineList(CDlgLineList* list) { m_lineList = list; }

    // Running number for names of lines that other code generates.
    unsigned& GeneratedLineCounter() { return m_generatedLines; }

    // ---- the spreadsheet ------------------------------------------------
    ZoralGrid* GetGrid() const { return m_grid; }
    // "Save Database as": asks for a file and saves there; false when
    // cancelled or failed (the user has been told why).
    bool SaveDatabaseAs();
    // "Cancel Save Database": back to the last saved state (or the start of
    // the running tool), then shown again.
    void DiscardChanges();
    // The neighbouring line in the database's display order; nothing at
    // either end.
    void ShowPreviousLine();
    void ShowNextLine();
    // The database's display order of lines.
    void RebuildLineOrder();
    const std::vector<int>& LineOrder() const { return m_lineOrder; }
    // Takes the database's projection from the coordinate system remembered
    // for the current X/Y column pair (none: no projection).
    void ApplyCoordinateSystem();
    // Reads the remembered coordinate systems again from the database's
    // settings, after the coordinate tools wrote them there.
    void ReloadCoordinateSystems();
    // The screen size the grid lays its columns and rows out for (the
    // primary screen's unless set, e.g. by tests).
    void SetLayoutScreenSize(int width, int height);
    // Shown above the grid: why the database cannot be changed; "" when it can.
    QString ReadOnlyNotice() const;

    // Commands of the spreadsheet (its menus, the database toolbar, the
    // clipboard keys), reached through the main frame's routing.
    bool OnCommand(int id) override;
    bool OnUpdateCommand(int id, zr::ZrCommandState& state) override;

    // The process-wide row clipboard of "Copy Row" / "Paste Row": the rows
    // (one text per channel) and the database file they came from.
    struct RowClipboard {
        std::vector<QStringList> rows;
        QString source;
    };
    static RowClipboard& SharedRowClipboard();

    // "Draw Profile Curve": puts the channel (with its array's other
    // elements for an array column) into the window's current profile pane.
    void AddProfileCurve(int channel);

signals:
    // Save As bound the view to another file.
    void DatabaseFileChanged(const QString& path, const QString& name);
    // Profile pane requests, answered by the window that holds the panes.
    void ProfileCurveRequested(const std::vector<int>& channels);
    void ProfileCurveRemovalRequested(int channel);
    // RefreshLineView ran: the profile panes draw the line again.
    void LineViewRefreshed();

protected:
    void focusInEvent(QFocusEvent* event) override;

private:
    void FillLineGrid(int line);
    // False (with the message) when the database cannot be changed.
    bool CanChange();
    void UpdateNotice();
    bool SaveWithMessage();
    void DeletePoints();
    void CopyRows();
    void PasteRows();
    void SetCoordinateColumn(bool x);
    void SetMainColumn(bool set);
    void DeleteColumn();
    void DeleteAllColumns();
    void ShowColumnList();
    void OpenLinesList();

    bool m_initialised = false;
    std::unique_ptr<ZrDataBase> m_db;
    QString m_dbPath;
    QString m_dbName;
    bool m_newDatabase = false;
    CDlgLineList* m_lineList = nullptr;
    unsigned m_generatedLines = 0;

    ZoralGrid* m_grid = nullptr;
    QLabel* m_notice = nullptr;
    std::vector<int> m_lineOrder;
    int m_screenWidth = 0;
    int m_screenHeight = 0;
    // Coordinate systems remembered for X/Y column pairs of this database:
    // X name, Y name, projection name, projection parameters.
    struct CoordinateSystem {
        QString x, y, name, params;
    };
    std::vector<CoordinateSystem> m_coordinateSystems;
    bool m_coordinateSystemsChanged = false;
    QString m_lastTransform = QStringLiteral("-1");
    // The list in the database's settings store.
    void LoadCoordinateSystems();
    void SaveCoordinateSystems();
    void RememberCoordinateSystem(const CoordinateSystem& entry);
};
