/*
 * Lets the user tick section outlines in a tree and writes the ticked ones to a polygon or
 * polyline file. OnInitDialog fills the tree from the page in three levels: parent view, view,
 * outline. OnBnClickedOk turns the ticks into choices, gathers their data from the page and writes
 * the file. The kind given at construction selects the texts, control ids, layers and file
 * extension throughout. The flag m_propagating is shared by the methods that change many ticks,
 * and keeps OnItemChecked from reacting to their changes.
 */
#include "section/dialogs/CDlgSecSaveOutline.h"

#include "database/tools/frame/ZrToolButtons.h"
#include "libs/linedb/ProcessTools.h"
#include "map/model/CBaseGroup.h"
#include "map/model/ZrSecBasemap.h"
#include "map/pane/ZrLayerPaneBase.h"
#include "platform/ui/ZrUiSeams.h"
#include "section/dialogs/SectionDialogText.h"
#include "section/layers/CSectionPolygon.h"
#include "section/layers/SectionOutlineExport.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStringList>
#include <QTreeWidget>
#include <QTreeWidgetItem>
#include <QVBoxLayout>
#include <QVariant>

#include <cstdint>

using zr::section::CSectionPolygon;
using zr::section::SectionOutlineChoice;
using zr::section::SectionOutlineKind;
using zr::section::Tr;

namespace {

// Item data: the outline's layer and its feature index (level 3).
constexpr int kLayerRole = Qt::UserRole;
constexpr int kFeatureRole = Qt::UserRole + 1;

// Names that differ only in case count as one, so "North" and "NORTH" end up under the same tree
// item.
bool SameText(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

// Looks at direct children only and returns the first match, or null when there is none.
QTreeWidgetItem* ChildNamed(QTreeWidgetItem* parent, const QString& text)
{
    for (int i = 0; i < parent->childCount(); ++i)
        if (SameText(parent->child(i)->text(0), text))
            return parent->child(i);
    return nullptr;
}

// Items start ticked, so everything is selected when the dialog opens. The new item has no parent,
// and the caller has to add it to the tree, which then owns it.
QTreeWidgetItem* NewItem(const QString& text, int icon)
{
    auto* item = new QTreeWidgetItem(QStringList{text});
    item->setIcon(0, zr::ZrLayerPaneBase::TreeIcon(icon));
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
    item->setCheckState(0, Qt::Checked);
    return item;
}

// Changes everything below the item but not the item itself, which lets it serve both a row the
// user ticked and the invisible root. Each change raises itemChanged, so callers set m_propagating
// first.
void SetSubtree(QTreeWidgetItem* item, Qt::CheckState state)
{
    for (int i = 0; i < item->childCount(); ++i) {
        item->child(i)->setCheckState(0, state);
        SetSubtree(item->child(i), state);
    }
}

} // namespace

CDlgSecSaveOutline::CDlgSecSaveOutline(SectionOutlineKind kind, QWidget* parent) : CZoralDialogEx(parent), m_kind(kind)
{
    const bool polygon = Polygon();
    setWindowTitle(polygon ? Tr("Save Polygon File", "保存多边形文件") : Tr("Save Polyline File", "保存多段线文件"));
    SetHelpPath(polygon ? QStringLiteral("help\\Zoral Help.chm::3DFolder\\SavePolygonFile.htm")
                        : QStringLiteral("help\\Zoral Help.chm::3DFolder\\SavePolylineFile.htm"));

    m_tree = new QTreeWidget(this);
    SetControlId(m_tree, polygon ? 2645 : 2670);
    m_tree->setHeaderHidden(true);
    m_tree->setMinimumSize(320, 260);
    m_file = new QLineEdit(this);
    SetControlId(m_file, polygon ? 1111 : 2252);

    auto* selectAll = new QPushButton(Tr("Select All", "全选"), this);
    SetControlId(selectAll, 2646);
    selectAll->setToolTip(Tr("Check every outline", "选中所有轮廓"));
    // Push buttons in a dialog are auto-default unless told otherwise; turned off here and on the
    // next two so that Enter does not press one of them.
    selectAll->setAutoDefault(false);
    auto* unselectAll = new QPushButton(Tr("Unselect All", "全不选"), this);
    SetControlId(unselectAll, 2647);
    unselectAll->setToolTip(Tr("Clear every check box", "清除所有选中"));
    unselectAll->setAutoDefault(false);
    auto* browse = new QPushButton(Tr("Browse", "浏览"), this);
    SetControlId(browse, 1511);
    browse->setToolTip(Tr("Choose the file and its folder", "选择文件及其文件夹"));
    browse->setAutoDefault(false);

    auto* selection = new QHBoxLayout;
    selection->addWidget(selectAll);
    selection->addWidget(unselectAll);
    selection->addStretch(1);
    auto* fileLabel = new QLabel(polygon ? Tr("Polygon File Name", "多边形文件名") : Tr("Polyline File Name", "多段线文件名"),
                                 this);
    fileLabel->setBuddy(m_file);
    auto* fileRow = new QHBoxLayout;
    fileRow->addWidget(fileLabel);
    fileRow->addWidget(m_file, 1);
    fileRow->addWidget(browse);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_tree, 1);
    layout->addLayout(selection);
    layout->addLayout(fileRow);
    layout->addWidget(zrtool::MakeToolButtons(this, Tr("Write the checked outlines", "输出选中的轮廓")));

    // This signal also fires for ticks set by code, which is why OnItemChecked tests
    // m_propagating.
    connect(m_tree, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* item, int) { OnItemChecked(item); });
    connect(selectAll, &QPushButton::clicked, this, [this] { OnBnClickedSelectAll(); });
    connect(unselectAll, &QPushButton::clicked, this, [this] { OnBnClickedUnselectAll(); });
    connect(browse, &QPushButton::clicked, this, [this] { OnBnClickedBrowse(); });
}

CDlgSecSaveOutline::~CDlgSecSaveOutline() = default;

// Rebuilds the tree from nothing and resets file name and folder, so calling it again discards the
// user's ticks and file choice.
void CDlgSecSaveOutline::OnInitDialog()
{
    m_propagating = true;
    m_tree->clear();
    if (m_pSecMap) {
        const zr::model::ZrSecBasemap& page = *m_pSecMap;
        for (const CSectionPolygon* layer : zr::section::SectionOutlineLayers(page, m_kind)) {
            const zr::model::ParentName* view = page.GetViewById(layer->GetViewId());
            // A layer whose view is not found goes under a root with an empty name and uses the
            // view name stored in the layer; a view without a parent also gets the empty root.
            const zr::model::ParentName* parent = view ? page.GetViewById(view->nParentId) : nullptr;
            const QString parentName = parent ? parent->strName : QString();
            const QString viewName = view ? view->strName : layer->GetViewName();

            // The invisible root holds the top-level items as children, so the same search works
            // for both levels.
            QTreeWidgetItem* root = ChildNamed(m_tree->invisibleRootItem(), parentName);
            if (!root) {
                root = NewItem(parentName, 0);
                m_tree->addTopLevelItem(root);
            }
            QTreeWidgetItem* viewItem = ChildNamed(root, viewName);
            if (!viewItem) {
                viewItem = NewItem(viewName, 5);
                root->addChild(viewItem);
                // Expanding takes effect only once the item is in the tree, so it follows
                // addChild.
                root->setExpanded(true);
            }
            for (const zr::section::SectionOutlineItem& outline : zr::section::OutlineItemsOf(*layer, m_kind)) {
                // An outline without a single vertex gets no row and so cannot be chosen. The
                // view's row has already been made by then and stays even if it ends up with no
                // children.
                if (!outline.vertices || outline.vertices->GetCount() < 1)
                    continue;
                QTreeWidgetItem* item = NewItem(QStringLiteral("%1  |  %2").arg(outline.name, outline.group), 6);
                // Each outline names its own layer: two views of one name
                // under one parent share a tree item, never a layer.
                item->setData(0, kLayerRole, QVariant::fromValue(quintptr(layer)));
                item->setData(0, kFeatureRole, outline.feature);
                viewItem->addChild(item);
                viewItem->setExpanded(true);
            }
        }
    }
    m_propagating = false;
    m_file->setText(Polygon() ? QStringLiteral("Polygon.sply") : QStringLiteral("Polyline.sline"));
    m_strFolder = ProcessTools::m_strProjectDir;
}

// A tick is passed downwards only: clearing one outline leaves its view ticked. This does not
// affect the output, because CheckedOutlines reads the outline rows alone.
void CDlgSecSaveOutline::OnItemChecked(QTreeWidgetItem* item)
{
    if (m_propagating || !item)
        return;
    // Clearing a view with three outlines raises three more signals from SetSubtree; with the flag
    // set, each of them returns at the test above.
    m_propagating = true;
    SetSubtree(item, item->checkState(0));
    m_propagating = false;
}

void CDlgSecSaveOutline::SetAllChecked(bool checked)
{
    m_propagating = true;
    SetSubtree(m_tree->invisibleRootItem(), checked ? Qt::Checked : Qt::Unchecked);
    m_propagating = false;
}

void CDlgSecSaveOutline::OnBnClickedSelectAll() { SetAllChecked(true); }

void CDlgSecSaveOutline::OnBnClickedUnselectAll() { SetAllChecked(false); }

void CDlgSecSaveOutline::OnBnClickedBrowse()
{
    // The picker opens on the folder and name currently entered, not on the defaults.
    const QString start = QDir(m_strFolder).filePath(m_file->text().trimmed());
    const QString chosen = zr::ZrFilePicker::GetSaveFileName(
        Polygon() ? Tr("Save Section Polygon File", "保存剖面多边形文件")
                  : Tr("Save Section Polyline File", "保存剖面多段线文件"),
        start,
        Polygon() ? QStringLiteral("Section Polygon File (*.sply)") : QStringLiteral("Section Polyline File (*.sline)"),
        this);
    if (chosen.isEmpty())
        return;
    // The choice is split in two: "/maps/a.sply" puts "a.sply" in the edit and "/maps/" in
    // m_strFolder. FullPath joins them again at OK.
    const QFileInfo info(chosen);
    m_file->setText(info.fileName());
    m_strFolder = info.absolutePath() + QLatin1Char('/');
}

// Appends the extension unless the name already ends with it in any case: for ".sply", "Outline"
// becomes "Outline.sply" and "Outline.SPLY" stays. With no folder the bare name is returned, and a
// name typed as an absolute path overrides the folder.
QString CDlgSecSaveOutline::FullPath() const
{
    QString name = m_file->text().trimmed();
    const QString extension = zr::section::SectionOutlineExtension(m_kind);
    if (name.right(extension.size()).compare(extension, Qt::CaseInsensitive) != 0)
        name += extension;
    return m_strFolder.isEmpty() ? name : QDir(m_strFolder).filePath(name);
}

// The choices come out in tree order. Ticks on parent and view rows are ignored.
std::vector<SectionOutlineChoice> CDlgSecSaveOutline::CheckedOutlines() const
{
    std::vector<SectionOutlineChoice> choices;
    for (int r = 0; r < m_tree->topLevelItemCount(); ++r) {
        const QTreeWidgetItem* root = m_tree->topLevelItem(r);
        for (int v = 0; v < root->childCount(); ++v) {
            const QTreeWidgetItem* view = root->child(v);
            for (int i = 0; i < view->childCount(); ++i) {
                const QTreeWidgetItem* item = view->child(i);
                if (item->checkState(0) != Qt::Checked)
                    continue;
                // This is the address stored by OnInitDialog, so the page's layers must stay alive
                // and in place for as long as the tree is in use.
                const auto* layer = reinterpret_cast<const CSectionPolygon*>(item->data(0, kLayerRole).value<quintptr>());
                choices.push_back({layer, item->data(0, kFeatureRole).toInt()});
            }
        }
    }
    return choices;
}

// Checks run from the file to the selection: name not empty, file can be created, at least one
// outline ticked. Each failure returns false, which leaves the dialog open with its ticks intact.
bool CDlgSecSaveOutline::OnBnClickedOk()
{
    ClearCheckSet();
    AddCheckEditBox(m_file, kTextNotEmpty, true);
    if (!CheckControlSet())
        return false;
    QString path = FullPath();
    if (ProcessTools::CheckFileCreate(path, 1) == 0)
        return false;
    const std::vector<SectionOutlineChoice> choices = CheckedOutlines();
    // Without a page there is nothing to gather from, so that case gets the same message as an
    // empty selection.
    if (choices.empty() || !m_pSecMap) {
        zr::ZrMessageBox::Warning(Polygon() ? Tr("No output polygon selected!", "没有选择输出的多边形！")
                                            : Tr("No output polyline selected!", "没有选择输出的多段线！"),
                                  QString(), this);
        return false;
    }
    QStringList messages;
    const std::vector<zr::section::SectionExportItem> items =
        zr::section::GatherSectionExportItems(*m_pSecMap, m_kind, choices, messages);
    // One message per outline left out, as each is met.
    for (const QString& message : messages)
        zr::ZrMessageBox::Warning(message, QString(), this);

    zr::section::SectionOutlineWriteReport report;
    zr::section::WriteSectionOutlineFile(path, m_kind, items, report);
    // Refused outlines are reported in one message but do not end the save; Written alone decides
    // that. A partly refused save can therefore show this warning and then the completion message.
    if (!report.Refused.isEmpty())
        zr::ZrMessageBox::Warning(report.Refused.join(QLatin1Char('\n')), QString(), this);
    if (!report.Written) {
        zr::ZrMessageBox::Warning(report.Error, QString(), this);
        return false;
    }
    zr::ZrMessageBox::Info(Tr("Save complete!\n%1", "保存完成！\n%1").arg(QDir::toNativeSeparators(path)), QString(),
                           this);
    return true;
}

void CDlgSecSaveOutline::accept()
{
    if (OnBnClickedOk())
        CZoralDialogEx::accept();
}

// The two subclasses only fix the kind; all behaviour is in the base class.
CDlgSecSaveSelLine::CDlgSecSaveSelLine(QWidget* parent) : CDlgSecSaveOutline(SectionOutlineKind::Polyline, parent) {}

CDlgSecSaveSelPolygon::CDlgSecSaveSelPolygon(QWidget* parent) : CDlgSecSaveOutline(SectionOutlineKind::Polygon, parent)
{
}

namespace zr::section {

// Returns true only when the dialog was accepted, and accept() allows that only after the file was
// written. The page is set before OnInitDialog, since without it the tree stays empty and OK
// refuses.
bool RunSectionOutlineSave(zr::model::ZrSecBasemap& page, SectionOutlineKind kind, QWidget* parent)
{
    if (kind == SectionOutlineKind::Polygon) {
        CDlgSecSaveSelPolygon dialog(parent);
        dialog.m_pSecMap = &page;
        dialog.OnInitDialog();
        return zr::ZrModalDialog::Run(dialog) == QDialog::Accepted;
    }
    CDlgSecSaveSelLine dialog(parent);
    dialog.m_pSecMap = &page;
    dialog.OnInitDialog();
    return zr::ZrModalDialog::Run(dialog) == QDialog::Accepted;
}

} // namespace zr::section
