#pragma once
// The main frame's pane of geological models: the strata legend on top and
// the model tree below, in a vertical splitter. It shows the model of the
// model window activated last (the document tells it, and tells it when
// that model's document goes: the pane then shows nothing and never touches
// the closed model again).
#include <QWidget>

#include <functional>
#include <vector>

class QKeyEvent;
class QResizeEvent;
class QSplitter;
class QStandardItemModel;
class QContextMenuEvent;

namespace zr::strata {
class ZrGeoModelBase;
struct StrataParam;
} // namespace zr::strata

namespace zr::geomodel {

class CChildFrameGeoModel;
class CGeoModelStrataLegend;
class CGeoModelTree;

class CGeoModelManager : public QWidget {
    Q_OBJECT
public:
    static constexpr const char* kHelpTopic =
        "help\\Zoral Help.chm::LayerManagementAreaFolder\\3DLayerManagementArea.htm";

    explicit CGeoModelManager(QWidget* parent = nullptr);
    ~CGeoModelManager() override;

    // The item model the library fills for the shown model (not owned).
    void SetTreeModel(QStandardItemModel* tree);
    // The main frame's active child window when it is a model window.
    void SetActiveWindowSource(std::function<CChildFrameGeoModel*()> source);

    // The model shown (not owned; null: none). The legend draws at once and
    // its row takes the legend's height.
    void SetModel(strata::ZrGeoModelBase* model);
    strata::ZrGeoModelBase* GetModel() const { return m_model; }
    // The legend drawn again and its row sized, the model unchanged (after
    // the series dialog).
    void RelayoutLegend();

    // The context menu of the legend or of the tree, by where the screen
    // point lies.
    void ShowContextMenu(const QPoint& globalPos);
    // The series dialog of the active model window (the legend's link).
    void RunSeriesDialog();

    CGeoModelStrataLegend* Legend() const { return m_legend; }
    CGeoModelTree* Tree() const { return m_tree; }
    QSplitter* Splitter() const { return m_splitter; }
    // The height row 0 was last given.
    int LegendRowHeight() const;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void SizeLegendRow(int height);
    void OnTreeReset();

    QSplitter* m_splitter = nullptr;
    CGeoModelStrataLegend* m_legend = nullptr;
    CGeoModelTree* m_tree = nullptr;
    strata::ZrGeoModelBase* m_model = nullptr;
    QStandardItemModel* m_treeModel = nullptr;
    std::function<CChildFrameGeoModel*()> m_activeWindow;
    int m_splitterHeight = -1;
    // What the legend last drew: the column and its order.
    std::vector<strata::StrataParam> m_drawnStrata;
    bool m_drawnBottom = false;
};

} // namespace zr::geomodel
