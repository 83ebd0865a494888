/*
 * Lets the user change the horizontal and vertical map scales of a page. The constructor fills the
 * two boxes from the page, accept closes the dialog only when Check passes, and ApplyTo turns the
 * box texts into numbers for ApplyScales. Accepting the dialog does not change the page; that
 * takes a separate call of ApplyTo.
 */
#include "map/view/CDlgSetXAndYScaling.h"

#include "map/model/CBaseGroup.h"
#include "map/model/MapGroupType.h"
#include "map/model/MapHelpers.h"
#include "map/model/ZrBasemap.h"
#include "platform/text/ZrLanguage.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace zr {

namespace {

// The language is read at each call, so an open dialog keeps the language it was built in.
QString XYScaleText(const char* english, const char* chinese)
{
    return IsEnglish() ? QString::fromUtf8(english) : QString::fromUtf8(chinese);
}

} // namespace

CDlgSetXAndYScaling::CDlgSetXAndYScaling(model::ZrBasemap* page, QWidget* parent)
    : CZoralDialogEx(parent), m_page(page)
{
    setWindowTitle(XYScaleText("Set XY Zoom Scale", "设置XY缩放比例"));
    SetHelpPath(QStringLiteral("help\\Zoral Help.chm::MapFolder\\PrimaryMenuFolder\\SetXYZoomScale.htm"));
    m_x = new QLineEdit(this);
    m_y = new QLineEdit(this);
    m_x->setToolTip(XYScaleText("Map units per centimetre of paper, across", "每厘米图纸代表的水平方向地图单位"));
    m_y->setToolTip(XYScaleText("Map units per centimetre of paper, up and down", "每厘米图纸代表的垂直方向地图单位"));
    m_x->setMinimumWidth(160);
    m_y->setMinimumWidth(160);
    auto* form = new QFormLayout;
    form->addRow(XYScaleText("X Scale(units/cm)", "X比例(单位/厘米)"), m_x);
    form->addRow(XYScaleText("Y Scale(units/cm)", "Y比例(单位/厘米)"), m_y);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Help, this);
    QPushButton* ok = buttons->button(QDialogButtonBox::Ok);
    ok->setText(XYScaleText("OK", "确定"));
    ok->setToolTip(XYScaleText("Set the scales of the map", "设置地图的比例"));
    ok->setIcon(style()->standardIcon(QStyle::SP_DialogOkButton));
    QPushButton* cancel = buttons->button(QDialogButtonBox::Cancel);
    cancel->setText(XYScaleText("Cancel", "取消"));
    cancel->setToolTip(XYScaleText("Close without changes", "不做更改并关闭"));
    cancel->setIcon(style()->standardIcon(QStyle::SP_DialogCancelButton));
    QPushButton* help = buttons->button(QDialogButtonBox::Help);
    help->setText(XYScaleText("Help", "帮助"));
    help->setToolTip(XYScaleText("Show the help of this dialog", "显示本对话框的帮助"));
    help->setIcon(style()->standardIcon(QStyle::SP_DialogHelpButton));
    connect(buttons, &QDialogButtonBox::accepted, this, [this]() { accept(); });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(buttons, &QDialogButtonBox::helpRequested, this, &CZoralDialogEx::ShowHelp);

    auto* box = new QVBoxLayout(this);
    box->addLayout(form);
    box->addWidget(buttons);

    if (m_page) {
        const double s = m_page->GetScaleDenominator();
        const double sx = m_page->GetScaleX();
        const double sy = m_page->GetScaleY();
        m_x->setText(FormatScale(s));
        // Y is the map scale times the ratio of the drawing scales: s 1000, sx 10 and sy 20 show
        // 2000. With sx 0 there is no ratio, so Y repeats X.
        m_y->setText(FormatScale(sx != 0.0 ? s * sy / sx : s));
    }
}

QString CDlgSetXAndYScaling::FormatScale(double value)
{
    return model::ScaleDenominatorText(value);
}

bool CDlgSetXAndYScaling::Check()
{
    ClearCheckSet();
    AddCheckEditBox(m_x, kPositiveReal, true, XYScaleText("X Scale(units/cm)", "X比例(单位/厘米)"));
    AddCheckEditBox(m_y, kPositiveReal, true, XYScaleText("Y Scale(units/cm)", "Y比例(单位/厘米)"));
    return CheckControlSet() != 0;
}

void CDlgSetXAndYScaling::ApplyScales(model::ZrBasemap& page, double x, double y)
{
    const double s = page.GetScaleDenominator();
    const double sx = page.GetScaleX();
    // The negated comparisons also turn away NaN, which fails every comparison. s and sx must be
    // positive because k is their quotient and a divisor below.
    if (!(x > 0.0) || !(y > 0.0) || !(s > 0.0) || !(sx > 0.0))
        return;
    // k keeps the proportion between the map scale and the drawing scales.
    const double k = s / sx;
    // With s 500 and sx 5, k is 100, so x 1000 and y 2000 give drawing scales 10 and 20. k
    // describes the old state and has to be computed before either setter runs; both setters come
    // before the scale bars are built.
    page.SetScale(x / k, y / k);
    page.SetScaleDenominator(x);
    // Scale bars measure their lengths with the new scale.
    for (const auto& [key, group] : page.Groups()) {
        if (group && group->type == model::kGroupTypeMapScaleBar)
            if (auto* item = dynamic_cast<model::ZrSurroundItem*>(group.get()))
                item->Build(page);
    }
}

void CDlgSetXAndYScaling::ApplyTo(model::ZrBasemap& page) const
{
    ApplyScales(page, m_x->text().trimmed().toDouble(), m_y->text().trimmed().toDouble());
}

void CDlgSetXAndYScaling::accept()
{
    // Returning without the base call keeps the dialog open with the typed texts, so they can be
    // corrected.
    if (!m_page || !Check())
        return;
    CZoralDialogEx::accept();
}

} // namespace zr
