/*
 * Shows one map document as a column of read-only texts. The constructor asks ComputeTexts once,
 * so an open dialog is a snapshot and does not follow later changes to the document. The Field
 * value is the shared index: the same number picks the text, the caption and the edit.
 * ComputeTexts is static and touches no widget, so the texts can be had without making a dialog.
 */
#include "map/dialogs/params/CDlgMapProperty.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include <cmath>

#include "map/dialogs/MapDialogText.h"
#include "map/model/MapHelpers.h"
#include "map/model/PaperTables.h"
#include "map/model/ZrBasemap.h"
#include "map/view/CMapDoc.h"
#include "platform/text/ZrText.h"

using zr::mapdlg::Tr;

CDlgMapProperty::CDlgMapProperty(zr::CMapDoc* doc, QWidget* parent) : CZoralDialogEx(parent)
{
    setWindowTitle(Tr("Map Properties", "地图属性"));
    // The rows follow the order of the Field enum. A field added there needs its caption at the
    // same place here, otherwise later captions stand beside the wrong values.
    static const char* const labels[kFieldCount][2] = {
        {"Path", "路径"},
        {"Creation Time", "创建时间"},
        {"Paper", "图纸"},
        {"Paper Size", "图纸大小"},
        {"Coordinate System", "坐标系"},
        {"Coordinate Unit", "坐标单位"},
        {"X Minimum", "X最小值"},
        {"X Maximum", "X最大值"},
        {"Y Minimum", "Y最小值"},
        {"Y Maximum", "Y最大值"},
        {"Scale Bar", "比例尺"},
    };
    const Texts texts = ComputeTexts(doc);
    auto* form = new QFormLayout;
    form->setFieldGrowthPolicy(QFormLayout::ExpandingFieldsGrow);
    for (int i = 0; i < kFieldCount; ++i) {
        auto* edit = new QLineEdit(texts[size_t(i)], this);
        edit->setReadOnly(true);
        // Setting a text leaves the cursor at its end; moving it to 0 makes a long path show its
        // beginning.
        edit->setCursorPosition(0);
        auto* label = new QLabel(Tr(labels[i][0], labels[i][1]), this);
        label->setBuddy(edit);
        form->addRow(label, edit);
        m_edits[size_t(i)] = edit;
    }
    auto* buttons = new QDialogButtonBox(this);
    QPushButton* close = buttons->addButton(Tr("Close", "关闭"), QDialogButtonBox::RejectRole);
    close->setIcon(style()->standardIcon(QStyle::SP_DialogCloseButton));
    close->setToolTip(Tr("Close the map properties", "关闭地图属性"));
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);
    setMinimumWidth(460);
}

CDlgMapProperty::~CDlgMapProperty() = default;

QString CDlgMapProperty::TrimmedNumber(double value)
{
    return zr::FormatTrimmed(value);
}

QString CDlgMapProperty::ScaleText(double denominator)
{
    return zr::model::MapScaleText(denominator);
}

CDlgMapProperty::Texts CDlgMapProperty::ComputeTexts(const zr::CMapDoc* doc)
{
    Texts t;
    if (!doc)
        return t;
    t[kPath] = doc->GetPathName();
    t[kCreationTime] = doc->GetCreationTime();
    zr::model::ZrBasemap* page = doc->GetBasemap();
    // A document without a page still reports its path and creation time; the other texts stay
    // empty.
    if (!page)
        return t;
    if (const zr::model::ZrPaperSize* paper = page->GetPaperSize()) {
        t[kPaper] = paper->Media;
        const zr::model::ZrTemplate* tmpl = page->GetTemplate();
        // Any non-zero template rotation swaps the sides. The factor 10 turns centimetres into
        // millimetres: a paper of 21 by 29.7 reads "210 X 297", and turned it reads "297 X 210".
        const bool turned = tmpl && tmpl->Rotation != 0;
        const double w = turned ? paper->Height : paper->Width;
        const double h = turned ? paper->Width : paper->Height;
        t[kPaperSize] = QStringLiteral("%1 X %2").arg(TrimmedNumber(w * 10), TrimmedNumber(h * 10));
    }
    t[kCoordinateSystem] = page->GetCoordinateSystemName();
    t[kCoordinateUnit] = page->GetUnitName();
    const zr::model::D2DBox* range = page->GetDataRange();
    t[kXMinimum] = TrimmedNumber(range->xmin);
    t[kXMaximum] = TrimmedNumber(range->xmax);
    t[kYMinimum] = TrimmedNumber(range->ymin);
    t[kYMaximum] = TrimmedNumber(range->ymax);
    t[kScaleBar] = ScaleText(page->GetScaleDenominator());
    return t;
}
