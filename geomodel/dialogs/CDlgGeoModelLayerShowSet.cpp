/*
 * Edits a layer's symbol size and line width and its two switches for hiding feature points and
 * occurrences. The constructor loads the controls from the layer; TryAccept reads both numbers,
 * refuses those not above zero, and then compares all four values with the layer. Nothing is
 * written until every check has passed, and the model is marked modified only when a value
 * differs.
 */
#include "geomodel/dialogs/CDlgGeoModelLayerShowSet.h"

#include "database/tools/frame/ZrToolButtons.h"
#include "geomodel/dialogs/GeoModelDialogCommon.h"
#include "geomodel/dialogs/GeoModelPointCommon.h"
#include "libs/strata/model/C2DGMLayer.h"
#include "libs/strata/model/ZrGeoModelBase.h"
#include "platform/ui/ZrUiSeams.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include <optional>

namespace zr::geomodel {

CDlgGeoModelLayerShowSet::CDlgGeoModelLayerShowSet(strata::C2DGMLayer& layer, QWidget* parent)
    : CZoralDialogEx(parent), m_layer(layer)
{
    setWindowTitle(GmText("Layer Display Settings", "图层显示设置"));
    auto* outer = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    outer->addLayout(form);
    // Both fields are built alike; the object names let them be found among the dialog's children.
    auto addEdit = [&](const QString& label, const QString& objectName, double value) {
        auto* edit = new QLineEdit(GmNumber(value), this);
        edit->setObjectName(objectName);
        auto* l = new QLabel(label, this);
        l->setBuddy(edit);
        form->addRow(l, edit);
        return edit;
    };
    m_symbolSize = addEdit(GmText("Symbol size (pixels):", "符号大小（像素）："), QStringLiteral("symbolSize"),
                           layer.symbolSize);
    m_lineWidth = addEdit(GmText("Line width (pixels):", "线宽（像素）："), QStringLiteral("lineWidth"),
                          layer.lineWidth);
    m_hideFeatures = new QCheckBox(GmText("Hide Feature Points", "隐藏特征点"), this);
    m_hideFeatures->setObjectName(QStringLiteral("hideFeatures"));
    // The boxes are ticked when the data is hidden, matching the layer's flags without inversion.
    m_hideFeatures->setChecked(layer.IsHideFeature());
    form->addRow(m_hideFeatures);
    m_hideOccurrences = new QCheckBox(GmText("Hide Occurrence", "隐藏产状"), this);
    m_hideOccurrences->setObjectName(QStringLiteral("hideOccurrences"));
    m_hideOccurrences->setChecked(layer.IsHideOccurrence());
    form->addRow(m_hideOccurrences);
    outer->addWidget(
        zrtool::MakeToolButtonsRunningOk(this, GmText("Keep the display", "保存显示设置"), [this] { TryAccept(); }));
    setMinimumWidth(300);
}

bool CDlgGeoModelLayerShowSet::TryAccept()
{
    const GmRange pixels{0, kMaxPixels, false, false};
    // The order of the fields fixes the order of the results: v[0] is the symbol size and v[1] the
    // line width, as in the arrays below.
    const auto v = GmReadNumbers(*this, {{m_symbolSize, GmText("Symbol size", "符号大小"), pixels, std::nullopt},
                                         {m_lineWidth, GmText("Line width", "线宽"), pixels, std::nullopt}});
    if (!v)
        return false;
    // A symbol or line of no size cannot be seen or picked.
    QLineEdit* edits[2] = {m_symbolSize, m_lineWidth};
    const QString names[2] = {GmText("Symbol size", "符号大小"), GmText("Line width", "线宽")};
    // Stops at the first size that is not positive: with 0 and 2 typed the symbol size is
    // reported, while 0.5 and 2 both pass.
    for (int i = 0; i < 2; ++i) {
        if ((*v)[std::size_t(i)] > 0)
            continue;
        edits[i]->setFocus();
        ZrMessageBox::Warning(
            GmText("\"%1\" must be a positive number (greater than 0).", "“%1”必须是正数（大于0）。").arg(names[i]),
            windowTitle(), this);
        // The message box takes the focus while it is open, so the field is given it again for
        // retyping.
        edits[i]->setFocus();
        return false;
    }
    const double symbolSize = (*v)[0], lineWidth = (*v)[1];
    const bool hideFeatures = m_hideFeatures->isChecked(), hideOccurrences = m_hideOccurrences->isChecked();
    // Has to be worked out before the writes below, which would make the values equal.
    m_changed = symbolSize != m_layer.symbolSize || lineWidth != m_layer.lineWidth ||
                hideFeatures != m_layer.IsHideFeature() || hideOccurrences != m_layer.IsHideOccurrence();
    if (m_changed) {
        m_layer.symbolSize = symbolSize;
        m_layer.lineWidth = lineWidth;
        // m_changed may be due to another value, so each flag is tested again and its setter runs
        // only for a real switch.
        if (hideFeatures != m_layer.IsHideFeature())
            m_layer.HideFeature(hideFeatures);
        if (hideOccurrences != m_layer.IsHideOccurrence())
            m_layer.HideOccurrence(hideOccurrences);
        m_layer.Model().MarkModified();
    }
    // Reached with or without changes; Changed() tells the caller which it was.
    accept();
    return true;
}

} // namespace zr::geomodel
