/*
 * Builds the small controls that the 3-D layer dialogs have in common, splits and joins paths for
 * their name boxes, and collects starting values from the scene and the main frame. The path
 * helpers turn native separators into '/' first, so folder and name can be joined by plain
 * concatenation. No state is kept here between calls; results go into the return value or the
 * widget passed in.
 */
#include "scene3d/dialogs/Dialog3DHelpers.h"

#include "app/CMainFrame.h"
#include "libs/dialogex/CZoralDialogEx.h"
#include "map/dialogs/MapDialogSettings.h"
#include "map/dialogs/MapDialogText.h"
#include "platform/paths/ZrPath.h"
#include "platform/text/ZrLanguage.h"
#include "platform/ui/ZrUiSeams.h"
#include "scene3d/core/C3DLayer.h"
#include "scene3d/core/Zr3DBase.h"
#include "scene3d/dialogs/Overlay3DDialogs.h"

#include <QComboBox>
#include <QDir>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTableWidget>

#include <algorithm>

namespace zr::scene3d {

QPushButton* Make3DBrowseButton(QWidget* owner, const QString& tip, int id)
{
    auto* b = new QPushButton(zr::mapdlg::Tr("Browse", "浏览"), owner);
    b->setToolTip(tip);
    // Push buttons inside a QDialog are auto-default unless told otherwise, so without this Enter
    // in a field could open the file browser.
    b->setAutoDefault(false);
    CZoralDialogEx::SetControlId(b, id);
    return b;
}

QLineEdit* Make3DEdit(QWidget* owner, const QString& tip, int id)
{
    auto* e = new QLineEdit(owner);
    e->setToolTip(tip);
    CZoralDialogEx::SetControlId(e, id);
    return e;
}

QComboBox* Make3DGridCombo(QWidget* owner, const QString& tip, int id)
{
    auto* c = new QComboBox(owner);
    c->setEditable(true);
    c->setMinimumContentsLength(24);
    c->setToolTip(tip);
    CZoralDialogEx::SetControlId(c, id);
    return c;
}

QHBoxLayout* RightAlignedButtonRow(QPushButton* button)
{
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    row->addWidget(button);
    return row;
}

QString DialogFolderOf(const QString& path) { return zr::FolderOf(QDir::fromNativeSeparators(path)); }

QString DialogNameOf(const QString& path) { return zr::FileNameOf(QDir::fromNativeSeparators(path)); }

QString DialogFolderWithSlash(const QString& folder)
{
    return zr::WithTrailingSlash(QDir::fromNativeSeparators(folder));
}

QString DialogPathIn(const QString& folder, const QString& name)
{
    const QString typed = QDir::fromNativeSeparators(name);
    // The join adds no separator, so `folder` must already end in '/': "D:/maps/" and "a.grd" give
    // "D:/maps/a.grd". An empty name gives the folder itself.
    return QDir::isAbsolutePath(typed) ? typed : folder + typed;
}

void ApplyRememberedGrid(const zr::mapdlg::MapDialogSettings& settings, QComboBox* combo, const QString& key)
{
    // The text is set after the selection, because choosing an entry of an editable combo
    // overwrites what its field shows.
    if (settings.ApplySelection(combo, key))
        combo->setEditText(settings.Text(key));
}

void Tell3D(const QString& english, const QString& chinese, QWidget* parent)
{
    zr::ZrMessageBox::Info(zr::IsEnglish() ? english : chinese, CMainFrame::AppTitle(), parent);
}

bool AskReplace3DLayer(const QString& name, QWidget* parent)
{
    const QString question = zr::IsEnglish()
                                 ? QStringLiteral("%1 The layer already exists. Do you want to replace it?").arg(name)
                                 : QStringLiteral("%1 图层已存在，是否替换？").arg(name);
    return zr::ZrMessageBox::Show(question, CMainFrame::AppTitle(), QMessageBox::Yes | QMessageBox::No,
                                  QMessageBox::Information, parent) == QMessageBox::Yes;
}

// `fits` must hold a callable, since calling an empty std::function throws.
void ListReferenceLayers(QComboBox& list, const Zr3DBase& scene, const std::function<bool(const C3DLayer&)>& fits)
{
    list.clear();
    for (int i = 0; i < scene.GetLayerCount(); ++i) {
        const C3DLayer* layer = scene.GetLayer(i);
        // Rows and scene indices differ once a layer is skipped: if layers 0 and 2 fit, rows 0 and
        // 1 carry 0 and 2. Read the item data, not the row, to find the layer.
        if (layer && fits(*layer))
            list.addItem(layer->GetName(), i);
    }
    list.setCurrentIndex(list.count() > 0 ? 0 : -1);
}

void SelectReferenceLayer(QComboBox& list, const QString& name)
{
    for (int i = 0; i < list.count(); ++i)
        if (QString::compare(list.itemText(i), name, Qt::CaseInsensitive) == 0) {
            list.setCurrentIndex(i);
            return;
        }
}

Frame3DInputs MainFrame3DInputs(QWidget* parent)
{
    Frame3DInputs inputs;
    CMainFrame* frame = Overlay3DMainFrame(parent);
    if (!frame)
        return inputs;
    // Set even when no project is open, so a caller can tell a missing frame from a frame without
    // a project.
    inputs.hasFrame = true;
    frame->GetOpenGridNames(inputs.grids, inputs.activeGrid);
    if (!frame->ProjectDir().isEmpty()) {
        inputs.settingsPath = frame->Get3DSettingsIniPath();
        inputs.projectFolder = frame->ProjectDir();
    }
    return inputs;
}

void SetTableColumnWidths(QTableWidget& table, std::initializer_list<int> widths)
{
    QHeaderView* header = table.horizontalHeader();
    int total = 0;
    int c = 0;
    for (int width : widths) {
        // Widths 60 and 80 under headings that need 75 and 50 become 75 and 80, so the total is
        // 155; with a frame width of 1 the minimum is 155 + 2 + 4 = 161.
        const int fitted = std::max(width, header->sectionSizeHint(c));
        table.setColumnWidth(c++, fitted);
        total += fitted;
    }
    header->setStretchLastSection(true);
    table.setMinimumWidth(total + 2 * table.frameWidth() + 4);
}

} // namespace zr::scene3d
