/*
 * Stacks the strata legend over the model tree, hands the shown model to both and fits the
 * legend's row to the height of its drawing. SetModel records the column and order it has just
 * shown; when the tree model is reset, OnTreeReset compares the current column with that record
 * and redraws only on a difference. The legend's series command comes back as RunSeriesDialog,
 * which passes it to the document of the active window. The model pointer is kept and used on
 * later resets, so SetModel(nullptr) must come before the model is destroyed.
 */
#include "geomodel/panes/CGeoModelManager.h"

#include <QAbstractItemModel>
#include <QContextMenuEvent>
#include <QDesktopServices>
#include <QKeyEvent>
#include <QList>
#include <QPointer>
#include <QResizeEvent>
#include <QSplitter>
#include <QStandardItemModel>
#include <QUrl>

#include <algorithm>

#include "geomodel/CChildFrameGeoModel.h"
#include "geomodel/CGeoModelDoc.h"
#include "geomodel/panes/CGeoModelStrataLegend.h"
#include "geomodel/panes/CGeoModelTree.h"
#include "libs/dialogex/CZoralDialogEx.h"
#include "libs/linedb/ProcessTools.h"
#include "libs/strata/GeoModelTypes.h"
#include "libs/strata/model/ZrGeoModelBase.h"

namespace zr::geomodel {

CGeoModelManager::CGeoModelManager(QWidget* parent) : QWidget(parent)
{
    m_splitter = new QSplitter(Qt::Vertical, this);
    m_splitter->setChildrenCollapsible(true);
    m_legend = new CGeoModelStrataLegend(m_splitter);
    m_tree = new CGeoModelTree(m_splitter);
    // The legend must stay at index 0: SizeLegendRow and LegendRowHeight treat the first size as
    // the legend's.
    m_splitter->addWidget(m_legend);
    m_splitter->addWidget(m_tree);
    m_splitter->setStretchFactor(0, 0);
    m_splitter->setStretchFactor(1, 1);
    m_legend->SetSeriesCommand([this] { RunSeriesDialog(); });
    // The source is looked up at each call, so it may be set after construction; until then the
    // tree gets null.
    m_tree->SetActiveWindowSource([this] { return m_activeWindow ? m_activeWindow() : nullptr; });
    setFocusPolicy(Qt::StrongFocus);
}

CGeoModelManager::~CGeoModelManager() = default;

void CGeoModelManager::SetTreeModel(QStandardItemModel* tree)
{
    // Also keeps modelReset from being connected twice for the same tree.
    if (m_treeModel == tree)
        return;
    // Without this, resets of the previous tree model would go on triggering OnTreeReset.
    if (m_treeModel)
        disconnect(m_treeModel, nullptr, this, nullptr);
    m_treeModel = tree;
    m_tree->SetTreeModel(tree);
    // The document refreshes the tree after the series dialog (and after
    // every other change of the column): a legend whose column changed is
    // drawn again then.
    if (tree)
        connect(tree, &QAbstractItemModel::modelReset, this, &CGeoModelManager::OnTreeReset);
}

void CGeoModelManager::SetActiveWindowSource(std::function<CChildFrameGeoModel*()> source)
{
    m_activeWindow = std::move(source);
}

void CGeoModelManager::SetModel(strata::ZrGeoModelBase* model)
{
    m_model = model;
    m_tree->SetModel(model);
    m_legend->SetModel(model);
    if (model) {
        // The record has to match what the legend just drew, since OnTreeReset decides by it
        // whether to redraw.
        model->GetStrataParam(m_drawnStrata);
        m_drawnBottom = model->GetStrataIsBottom();
        // Without a model the row keeps the height of the last one shown.
        SizeLegendRow(m_legend->Extent().height());
    } else {
        m_drawnStrata.clear();
    }
}

void CGeoModelManager::RelayoutLegend()
{
    // Works because SetModel has no shortcut for an unchanged pointer: legend, record and row
    // height are all renewed.
    SetModel(m_model);
}

void CGeoModelManager::OnTreeReset()
{
    if (!m_model)
        return;
    std::vector<strata::StrataParam> strata;
    m_model->GetStrataParam(strata);
    // The order counts too: switching between top and bottom redraws even when the strata are
    // equal.
    if (strata == m_drawnStrata && m_model->GetStrataIsBottom() == m_drawnBottom)
        return;
    RelayoutLegend();
}

void CGeoModelManager::SizeLegendRow(int height)
{
    const int total = m_splitter->height();
    // A legend taller than the splitter takes all of it: height 420 in 300 gives rows of 300 and
    // 0, while 120 gives 120 and 180. The max keeps the upper bound from falling below the lower
    // one, which std::clamp does not allow.
    const int row0 = std::clamp(height, 0, std::max(0, total));
    m_splitter->setSizes({row0, std::max(0, total - row0)});
}

int CGeoModelManager::LegendRowHeight() const
{
    const QList<int> sizes = m_splitter->sizes();
    return sizes.isEmpty() ? 0 : sizes.front();
}

void CGeoModelManager::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // No layout is installed, so the splitter follows the pane only through this line.
    m_splitter->setGeometry(rect());
    const int height = m_splitter->height();
    // A change of width alone keeps a split the user has dragged. The stored height starts at -1,
    // so the first resize gets past this test.
    if (height == m_splitterHeight)
        return;
    m_splitterHeight = height;
    const QRect extent = m_legend->Extent();
    // With an empty extent the legend gets a third: 600 high gives it 200.
    SizeLegendRow(extent.isEmpty() ? height / 3 : extent.height());
}

void CGeoModelManager::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_F1) {
        const QString file =
            CZoralDialogEx::ResolveHelpFile(ProcessTools::m_strExePATH, QString::fromLatin1(kHelpTopic));
        if (!file.isEmpty())
            QDesktopServices::openUrl(QUrl::fromLocalFile(file));
        // F1 is taken even when no help file was found, so it does not travel on to the parent.
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void CGeoModelManager::contextMenuEvent(QContextMenuEvent* event)
{
    ShowContextMenu(event->globalPos());
    event->accept();
}

void CGeoModelManager::ShowContextMenu(const QPoint& globalPos)
{
    if (m_legend->rect().contains(m_legend->mapFromGlobal(globalPos)) && m_legend->isVisible())
        m_legend->ShowContextMenu(globalPos);
    else if (m_tree->rect().contains(m_tree->mapFromGlobal(globalPos)) && m_tree->isVisible())
        m_tree->ShowContextMenu(globalPos);
}

void CGeoModelManager::RunSeriesDialog()
{
    CChildFrameGeoModel* window = m_activeWindow ? m_activeWindow() : nullptr;
    CGeoModelDoc* doc = window ? window->GetModelDoc() : nullptr;
    if (!doc || !doc->GetModel())
        return;
    // The command may destroy this pane or change its model, so both are checked again before the
    // redraw.
    QPointer<CGeoModelManager> self(this);
    doc->OnCommand(kCmdGeoStrata);
    // The column may be unchanged while the tree was not refreshed (a model
    // not bound to the tree): draw it again all the same.
    if (self && m_model && m_model == doc->GetModel())
        RelayoutLegend();
}

} // namespace zr::geomodel
