/*
 * Edits a layer's name, symbol size, line width and the visibility of its drawn objects. The
 * constructor copies the layer's values into the controls, and TryAccept checks them all before it
 * writes anything. The rename goes through the model and comes first, as it can still be refused;
 * sizes and visibility follow. The model is marked modified only if something differs.
 */
#include "geomodel/dialogs/CDlgGeoModelLayerProperty.h"

#include "database/tools/frame/ZrToolButtons.h"
#include "geomodel/dialogs/GeoModelDialogCommon.h"
#include "libs/strata/model/C2DGMLayer.h"
#include "libs/strata/model/ZrGeoModelBase.h"
#include "platform/ui/ZrUiSeams.h"

#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QVBoxLayout>

namespace zr::geomodel {

CDlgGeoModelLayerProperty::CDlgGeoModelLayerProperty(strata::C2DGMLayer& layer, QWidget* parent)
    : CZoralDialogEx(parent), m_layer(layer)
{
    setWindowTitle(layer.kind == strata::kLayerPlan ? GmText("Plan Properties", "平面属性")
                                                    : GmText("Section Properties", "剖面属性"));
    auto* outer = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    outer->addLayout(form);
    // Builds a labelled field as a form row and returns it, so the constructor can keep the
    // pointer.
    auto addEdit = [&](const QString& label, const QString& objectName, const QString& text) {
        auto* edit = new QLineEdit(text, this);
        edit->setObjectName(objectName);
        auto* l = new QLabel(label, this);
        l->setBuddy(edit);
        form->addRow(l, edit);
        return edit;
    };
    m_name = addEdit(GmText("Name:", "名称:"), QStringLiteral("name"), layer.name);
    m_symbolSize = addEdit(GmText("Symbol size:", "符号大小:"), QStringLiteral("symbolSize"), GmNumber(layer.symbolSize));
    m_lineWidth = addEdit(GmText("Line width:", "线宽:"), QStringLiteral("lineWidth"), GmNumber(layer.lineWidth));
    outer->addWidget(new QLabel(GmText("Objects shown:", "显示的对象:"), this));
    m_objects = new QListWidget(this);
    m_objects->setObjectName(QStringLiteral("objects"));
    // List row i stands for layer.objects[i]; TryAccept relies on this order. Passing m_objects to
    // the item's constructor appends it to the list.
    for (const strata::GMDrawObject& o : layer.objects) {
        auto* item = new QListWidgetItem(o.name, m_objects);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable);
        item->setCheckState(o.visible ? Qt::Checked : Qt::Unchecked);
    }
    outer->addWidget(m_objects);
    outer->addWidget(zrtool::MakeToolButtonsRunningOk(this, GmText("Keep the properties", "保存属性"),
                                                      [this] { TryAccept(); }));
}

CDlgGeoModelLayerProperty::~CDlgGeoModelLayerProperty() = default;

bool CDlgGeoModelLayerProperty::TryAccept()
{
    // A refused OK leaves the dialog open and this method runs again, so the checks are registered
    // afresh each time.
    ClearCheckSet();
    AddCheckEditBox(m_name, kTextNotEmpty, true, GmText("Name", "名称"));
    AddCheckEditBox(m_symbolSize, kPositiveReal, true, GmText("Symbol size", "符号大小"));
    AddCheckEditBox(m_lineWidth, kPositiveReal, true, GmText("Line width", "线宽"));
    if (!CheckControlSet())
        return false;
    strata::ZrGeoModelBase& model = m_layer.Model();
    const QString name = m_name->text().trimmed();
    // The name is trimmed before comparing, so "Plan " typed over "Plan" is no rename and skips
    // both name checks.
    const bool renamed = name != m_layer.name;
    if (renamed && RefuseTakenLayerName(model, m_name, this, &m_layer))
        return false;
    // Sizes far beyond any screen are typing slips.
    const double symbolSize = GmParseNumber(m_symbolSize->text()).value_or(m_layer.symbolSize);
    // Text that does not parse falls back to the layer's present width, as for the symbol size
    // above.
    const double lineWidth = GmParseNumber(m_lineWidth->text()).value_or(m_layer.lineWidth);
    // The limit itself is allowed: 1000 passes and 1000.5 is refused. If both sizes are too large,
    // the symbol size gets the focus.
    if (symbolSize > 1000 || lineWidth > 1000) {
        ZrMessageBox::Warning(GmText("Sizes must not exceed 1000 pixels.", "大小不能超过1000像素。"), windowTitle(),
                              this);
        (symbolSize > 1000 ? m_symbolSize : m_lineWidth)->setFocus();
        return false;
    }
    // Done ahead of the other writes, so a refused name leaves sizes and visibility as they were.
    if (renamed && !model.Rename2DLayer(&m_layer, name)) {
        ZrMessageBox::Warning(GmText("The layer cannot be named \"%1\".", "图层不能命名为“%1”。").arg(name),
                              windowTitle(), this);
        m_name->setFocus();
        return false;
    }
    bool changed = renamed;
    if (symbolSize != m_layer.symbolSize || lineWidth != m_layer.lineWidth) {
        m_layer.symbolSize = symbolSize;
        m_layer.lineWidth = lineWidth;
        changed = true;
    }
    bool objectsChanged = false;
    // The list was filled when the dialog opened; the second bound keeps the index valid if the
    // layer has fewer objects by now.
    for (int i = 0; i < m_objects->count() && size_t(i) < m_layer.objects.size(); ++i) {
        const bool visible = m_objects->item(i)->checkState() == Qt::Checked;
        if (m_layer.objects[size_t(i)].visible != visible) {
            m_layer.objects[size_t(i)].visible = visible;
            objectsChanged = true;
        }
    }
    // Only a visibility change drops the layer's caches; a new name or size alone does not.
    if (objectsChanged)
        m_layer.InvalidateCaches();
    m_changed = changed || objectsChanged;
    // Runs after the writes, so both calls find the layer with its new values. OK without a change
    // skips them and still closes the dialog.
    if (m_changed) {
        model.Set2DLayerTreeCtrl(&m_layer);
        // Whichever window opened the dialog, the document must know.
        model.MarkModified();
    }
    accept();
    return true;
}

} // namespace zr::geomodel
