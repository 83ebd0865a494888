#pragma once
// The window of one open geological model: the model toolbar, the plan and
// section tab views beside the 3-D model view in proportional splitters,
// and the file life of every document file window (lock, backup every ten
// minutes, close with its question, duplicate, rename, delete); its close
// box only hides it.
#include "map/frame/ZrFileFrame.h"

#include <QPointer>

#include <memory>

class CMainFrame;
class QMainWindow;
class QSplitter;
class QToolBar;

namespace zr::geomodel {

class CGeoModelDoc;
class CGeoModel3DView;
class CGeoModelTabView;
class CGeoModelView;

inline constexpr int kTreeImageGeoModel = 8;
inline constexpr int kGeoModelToolBar = 576;

class CChildFrameGeoModel : public ZrFileFrame {
    Q_OBJECT
public:
    // A window showing `doc` (its path names the window), added to the main
    // frame's area and activated; the file is locked unless the document
    // opened read-only (which the window then says). Null for a null
    // document.
    static CChildFrameGeoModel* Create(CMainFrame& main, std::unique_ptr<CGeoModelDoc> doc);
    static CChildFrameGeoModel* From(ZrChildFrame* frame);
    // The model window `object` is, while it is not being destroyed; null
    // otherwise (activation signals still arrive while windows go).
    static CChildFrameGeoModel* Living(const QObject* object);
    ~CChildFrameGeoModel() override;

    CGeoModelDoc* GetModelDoc() const;
    CGeoModel3DView* Get3DViewPane() const;
    CGeoModelTabView* GetPlanTabPane() const;
    CGeoModelTabView* GetSectionTabPane() const;
    ZrView* GetActiveView() const override;
    QToolBar* ModelToolBar() const;
    // Closes the modeless 3-D display settings of the model, when open.
    void CloseDisplaySettingsDialog() override;
    // The settings dialog just opened for the model (null: none).
    void SetDisplaySettingsDialog(QWidget* dialog);

    // ---- the file (the main frame's project commands) ----
    bool IsModelModified() const;
    // The close question ("Do you want to save the geological model %1?");
    // Cancel keeps the window open and its file held. False when it stays.
    bool SaveModifiedAndClose() { return CloseMap(); }
    // Closes without asking.
    bool CloseModel() { return CloseWithoutSaving(); }
    // The file to the trash, then the window closes.
    bool DeleteModel() { return DeleteMapFile(); }
    // Renames the file to `label` (".zrGModel" added when missing); a taken
    // name is offered as "name(N).zrGModel"; the backup and the settings
    // file follow. `label` becomes the name the file got. False, with the
    // old name kept, when refused or when the disk refused.
    bool RenameModelFile(QString& label);
    // Copies the file to the first free "name_N.zrGModel" and opens the
    // copy; empty when nothing was copied (said why).
    QString DuplicateModelFile() { return CloneMap(); }

    // ---- the layout ----
    // The client area laid out: both columns and both rows get half of it.
    void LayoutClient(int width, int height);
    // The client area resized: column 0 and row 0 keep their share.
    void ResizeClient(int width, int height);
    int IdealColumnWidth() const { return m_columnIdeal; }
    int IdealRowHeight() const { return m_rowIdeal; }

    // The window became the active one, or got the focus.
    void OnChildActivate();
    // Brings the toolbar's check marks and enabled states up to date.
    void UpdateToolBar();

protected:
    explicit CChildFrameGeoModel(CMainFrame& main);
    void OpenCopy(const QString& path) override;
    QString SaveQuestion() const override;
    QString CopyQuestion() const override;
    QString ProposedRename(const QString& folder, const QString& name) const override;
    bool OnCommand(int id) override;
    bool OnUpdateCommand(int id, ZrCommandState& state) override;
    void focusInEvent(QFocusEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildInside();
    void RunToolCommand(int id);

    QPointer<QMainWindow> m_inner;
    QPointer<QToolBar> m_toolBar;
    QPointer<QSplitter> m_columns;
    QPointer<QSplitter> m_rows;
    QPointer<CGeoModelTabView> m_planTabs;
    QPointer<CGeoModelTabView> m_sectionTabs;
    // The 2-D view a mouse button went down in last.
    QPointer<CGeoModelView> m_pressedView;
    QPointer<CGeoModel3DView> m_view3d;
    QPointer<QWidget> m_settingsDialog;
    int m_clientWidth = 0;
    int m_clientHeight = 0;
    int m_columnIdeal = 0;
    int m_rowIdeal = 0;
    bool m_created = false;
    bool m_ending = false;
};

} // namespace zr::geomodel
