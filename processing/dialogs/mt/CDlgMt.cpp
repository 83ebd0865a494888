/*
 * Builds the settings dialog for one MT tool, showing just the rows that tool uses, and turns the
 * controls back into an MtParams. The constructor creates the rows through the add…Row helpers,
 * which give each control a string key as its object name. No pointers to the controls are kept:
 * updateEnabled and Params find them again by key through Combo and Edit, and skip a key whose row
 * was not built. A key must therefore be spelled the same where a row is added and where it is
 * read.
 */
#include "processing/dialogs/mt/CDlgMt.h"

#include <QComboBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include <cmath>

#include "database/columns/ZrDialogText.h"
#include "database/tools/frame/ZrToolButtons.h"
#include "database/tools/frame/ZrToolForm.h"
#include "database/tools/frame/ZrToolFrame.h"
#include "libs/linedb/ZrDataBase.h"
#include "platform/ui/ZrUiSeams.h"

namespace zr::proc {

namespace {

// Display text alone. The matching item carries an empty string as its data, so what Params
// returns does not depend on the interface language.
QString MtNoneText() { return Lang("(none)", "（无）"); }
QString MtNumber(double v) { return QString::number(v, 'g', 12); }

// Indexed [part][component]: part 0 is real and 1 imaginary, and components run XX, XY, YX, YY as
// in MtParams::zRe and zIm. For example [1][2] is "zyxIm", stored in zIm[2].
const char* const kMtZKeys[2][4] = {{"zxxRe", "zxyRe", "zyxRe", "zyyRe"}, {"zxxIm", "zxyIm", "zyxIm", "zyyIm"}};
const char* const kMtZLabel[4] = {"ZXX", "ZXY", "ZYX", "ZYY"};

// The layout belongs to the box it is created on. Column 1 takes the spare width when the dialog
// grows.
QGridLayout* MtGrid(QGroupBox* box)
{
    auto* grid = new QGridLayout(box);
    grid->setColumnStretch(1, 1);
    return grid;
}

} // namespace

// The order matters: the array names are read first, then the rows are built, and updateEnabled
// comes last because it can act only on controls that already exist.
CDlgMt::CDlgMt(ZrDataBase* db, MtTool tool, const MtParams& params, QWidget* parent)
    : CZoralDialogEx(parent), m_db(db), m_tool(tool), m_params(params)
{
    // addArrayRow fills its lists from m_arrays, so this has to precede the first array row.
    // Without a database the list stays empty and the dialog still builds.
    if (db)
        db->GetChannelArrayLabel(m_arrays);
    auto* box = new QVBoxLayout(this);
    auto* columns = new QHBoxLayout;
    box->addLayout(columns);

    auto* data = new QGroupBox(Lang("Data", "数据"), this);
    QGridLayout* g = MtGrid(data);
    // Next free row of the data grid. The helpers take it by reference and advance it, so rows
    // appear in the order of the calls and conditional blocks leave no gaps.
    int r = 0;
    columns->addWidget(data, 1);
    const QString freqTip = Lang("The frequency of each element (Hz, increasing)", "每个元素的频率（赫兹，递增）");
    const QString rhoTip = Lang("Apparent resistivity (ohm·m) per frequency", "各频率的视电阻率（欧姆·米）");
    const QString phaseTip = Lang("Impedance phase (degrees) per frequency", "各频率的阻抗相位（度）");

    // Both coordinates are offered without "(none)"; a remembered name that no longer exists
    // leaves the box with nothing selected.
    if (tool == MtTool::Model1D) {
        addColumnRow(g, r, "x", Lang("X Column", "X 列"), Lang("Easting or longitude of the stations", "测点的东坐标或经度"),
                     params.x, false);
        addColumnRow(g, r, "y", Lang("Y Column", "Y 列"), Lang("Northing or latitude of the stations", "测点的北坐标或纬度"),
                     params.y, false);
    }
    if (tool == MtTool::Model1D || tool == MtTool::Bostick)
        addColumnRow(g, r, "station", Lang("Station Column", "测点列"),
                     Lang("Names the stations in the result and in messages; (none) numbers them",
                          "在结果和提示中标识测点；选（无）时按序号"),
                     params.station, true);
    addArrayRow(g, r, "frequency", Lang("Frequency Array", "频率数组"), freqTip, params.frequency, false);

    if (tool == MtTool::Convert) {
        // The item order is a contract: index 0 is resistivity and phase to impedance, 1 the
        // reverse. updateEnabled tests for 0, ProposedMtParams proposes 0 or 1, and the index is
        // what gets stored.
        addChoiceRow(g, r, "direction", Lang("Conversion", "转换方向"),
                     Lang("Which quantities are computed from which", "由哪些量计算哪些量"),
                     {Lang("Resistivity and Phase to Impedance", "电阻率和相位转阻抗"),
                      Lang("Impedance to Resistivity and Phase", "阻抗转电阻率和相位")},
                     params.direction);
        addArrayRow(g, r, "resXY", Lang("XY Resistivity Array", "XY 电阻率数组"), rhoTip, params.resXY, true);
        addArrayRow(g, r, "phaseXY", Lang("XY Phase Array", "XY 相位数组"), phaseTip, params.phaseXY, true);
        addArrayRow(g, r, "resYX", Lang("YX Resistivity Array", "YX 电阻率数组"), rhoTip, params.resYX, true);
        addArrayRow(g, r, "phaseYX", Lang("YX Phase Array", "YX 相位数组"), phaseTip, params.phaseYX, true);
        // Components 1 and 2 are XY and YX, the two that pair with the resistivity and phase
        // arrays above. No rows are made for XX and YY here, so Params returns their incoming
        // values.
        for (int c = 1; c <= 2; ++c) {
            addArrayRow(g, r, kMtZKeys[0][c], Lang("%1 Real Part Array", "%1 实部数组").arg(QLatin1String(kMtZLabel[c])),
                        Lang("Impedance real part, (mV/km)/nT", "阻抗实部，(mV/km)/nT"), params.zRe[c], true);
            addArrayRow(g, r, kMtZKeys[1][c],
                        Lang("%1 Imaginary Part Array", "%1 虚部数组").arg(QLatin1String(kMtZLabel[c])),
                        Lang("Impedance imaginary part, (mV/km)/nT", "阻抗虚部，(mV/km)/nT"), params.zIm[c], true);
        }
        // Connected after the initial index was set, so building the row does not trigger the
        // slot; the call at the end of the constructor sets the first state.
        connect(Combo("direction"), &QComboBox::currentIndexChanged, this, &CDlgMt::updateEnabled);
    }
    if (tool == MtTool::Rotate) {
        // Rotation mixes all four tensor components, so all eight arrays are offered and none of
        // them may be "(none)".
        for (int c = 0; c < 4; ++c) {
            addArrayRow(g, r, kMtZKeys[0][c], Lang("%1 Real Part Array", "%1 实部数组").arg(QLatin1String(kMtZLabel[c])),
                        Lang("Impedance real part", "阻抗实部"), params.zRe[c], false);
            addArrayRow(g, r, kMtZKeys[1][c],
                        Lang("%1 Imaginary Part Array", "%1 虚部数组").arg(QLatin1String(kMtZLabel[c])),
                        Lang("Impedance imaginary part", "阻抗虚部"), params.zIm[c], false);
        }
        addEditRow(g, r, "angle", Lang("Rotation Angle (°)", "旋转角（度）"),
                   Lang("Clockwise from north; in the result the rotated tensor replaces the impedance arrays and "
                        "gives the XY and YX resistivity and phase arrays",
                        "自北顺时针；结果中旋转后的张量替换阻抗数组，并由其计算 XY 和 YX 电阻率与相位数组"),
                   MtNumber(params.angle));
    }
    if (tool == MtTool::Bostick || tool == MtTool::Model1D) {
        // The last argument lets the 1D model go without one of these arrays, while Bostick gets
        // no "(none)" entry; MtRunBostick also refuses an empty name for either.
        addArrayRow(g, r, "rho", Lang("Apparent Resistivity Array", "视电阻率数组"), rhoTip, params.rho,
                    tool == MtTool::Model1D);
        addArrayRow(g, r, "phase", Lang("Phase Array", "相位数组"), phaseTip, params.phase, tool == MtTool::Model1D);
    }
    if (tool == MtTool::Bostick) {
        // The outputs are typed, not picked, because they name arrays the run adds to the
        // database.
        addEditRow(g, r, "depthOut", Lang("Depth Array (output)", "深度数组（输出）"),
                   Lang("The Bostick depth of each frequency (m)", "各频率的 Bostick 深度（米）"), params.depthOut);
        addEditRow(g, r, "resistivityOut", Lang("Resistivity Array (output)", "电阻率数组（输出）"),
                   Lang("The Bostick resistivity of each frequency (ohm·m)", "各频率的 Bostick 电阻率（欧姆·米）"),
                   params.resistivityOut);
    }
    if (tool == MtTool::Model1D) {
        const QString errTip = Lang("Error bounds of the data; (none) uses the typed error",
                                    "数据的误差上下限；选（无）时使用输入的误差");
        addArrayRow(g, r, "rhoMax", Lang("Resistivity Maximum Array", "电阻率上限数组"), errTip, params.rhoMax, true);
        addArrayRow(g, r, "rhoMin", Lang("Resistivity Minimum Array", "电阻率下限数组"), errTip, params.rhoMin, true);
        addArrayRow(g, r, "phaseMax", Lang("Phase Maximum Array", "相位上限数组"), errTip, params.phaseMax, true);
        addArrayRow(g, r, "phaseMin", Lang("Phase Minimum Array", "相位下限数组"), errTip, params.phaseMin, true);

        auto* model = new QGroupBox(Lang("Model", "模型"), this);
        QGridLayout* m = MtGrid(model);
        // The model box has its own grid and so its own row counter, apart from r.
        int k = 0;
        columns->addWidget(model, 1);
        // Index 0 is the inversion and 1 the forward model; updateEnabled relies on this order.
        addChoiceRow(m, k, "mode", Lang("Mode", "方式"),
                     Lang("Invert the soundings, or compute the response of a typed model", "反演测深数据，或计算输入模型的响应"),
                     {Lang("Occam Inversion", "Occam 反演"), Lang("Forward Model", "正演模型")}, params.mode);
        addEditRow(m, k, "layers", Lang("Layers", "层数"), Lang("Fixed layers, 2 to 200", "固定层数，2 到 200"),
                   QString::number(params.layers));
        addEditRow(m, k, "firstDepth", Lang("First Layer Depth (m)", "首层深度（米）"),
                   Lang("Depth of the first layer boundary", "第一个层界面的深度"), MtNumber(params.firstDepth));
        addEditRow(m, k, "lastDepth", Lang("Last Layer Depth (m)", "末层深度（米）"),
                   Lang("Depth of the last layer boundary; boundaries are log-spaced between",
                        "最后一个层界面的深度；其间层界面按对数等间距"),
                   MtNumber(params.lastDepth));
        addEditRow(m, k, "targetMisfit", Lang("Target Misfit (RMS)", "目标拟合差（均方根）"),
                   Lang("The misfit the smoothest model is sought for", "寻找最光滑模型时的目标拟合差"),
                   MtNumber(params.targetMisfit));
        addEditRow(m, k, "errorPercent", Lang("Data Error (%)", "数据误差（%）"),
                   Lang("Relative error of the apparent resistivity where no error arrays are chosen",
                        "未选误差数组时视电阻率的相对误差"),
                   MtNumber(params.errorPercent));
        addEditRow(m, k, "maxIterations", Lang("Maximum Iterations", "最大迭代次数"), Lang("1 to 1000", "1 到 1000"),
                   QString::number(params.maxIterations));
        addEditRow(m, k, "startResistivity", Lang("Starting Resistivity (ohm·m)", "初始电阻率（欧姆·米）"),
                   Lang("The uniform model the inversion starts from", "反演的初始均匀模型"),
                   MtNumber(params.startResistivity));
        addEditRow(m, k, "modelResistivities", Lang("Model Resistivities (ohm·m)", "模型电阻率（欧姆·米）"),
                   Lang("Forward model: resistivities top down, separated by commas", "正演模型：自上而下的电阻率，逗号分隔"),
                   params.modelResistivities);
        addEditRow(m, k, "modelThicknesses", Lang("Model Thicknesses (m)", "模型层厚（米）"),
                   Lang("Forward model: one thickness fewer than resistivities", "正演模型：比电阻率少一个的层厚"),
                   params.modelThicknesses);
        // After the last row k is one past it, so the stretch goes to an empty row and keeps the
        // settings together at the top when the box is taller than its content.
        m->setRowStretch(k, 1);
        connect(Combo("mode"), &QComboBox::currentIndexChanged, this, &CDlgMt::updateEnabled);
    }

    auto* bottom = new QGridLayout;
    bottom->setColumnStretch(1, 1);
    box->addLayout(bottom);
    int b = 0;
    // Created without items, so the index 0 passed here has no effect; the next call fills the
    // list and receives the remembered scope.
    QComboBox* scope = addChoiceRow(bottom, b, "scope", Lang("Line Scope", "测线范围"), Lang("The lines worked", "处理的测线"), {}, 0);
    zrtool::FillScopeCombo(scope, false, params.scope);
    // Bostick writes its arrays into the open database and needs no result file. With no "output"
    // row, Params hands back the incoming output unchanged.
    if (tool != MtTool::Bostick) {
        QLineEdit* e = addEditRow(bottom, b, "output", Lang("Result Database", "结果数据库"),
                                  Lang("The new database (a name alone goes beside this database)",
                                       "新数据库（只写名称时放在本数据库旁）"),
                                  params.output);
        auto* browse = new QPushButton(Lang("Browse...", "浏览..."), this);
        browse->setIcon(style()->standardIcon(QStyle::SP_DirOpenIcon));
        browse->setToolTip(Lang("Pick the file", "选择文件"));
        // The edit pointer is captured by value; it and the button are both children of this
        // dialog, so it is valid for as long as the button can be clicked. An empty path leaves
        // the typed name as it was.
        connect(browse, &QPushButton::clicked, this, [this, e] {
            const QString chosen = ZrFilePicker::GetSaveFileName(Lang("Result Database", "结果数据库"), e->text(),
                                                                 Lang("Databases (*.zdb)", "数据库 (*.zdb)"), this);
            if (!chosen.isEmpty())
                e->setText(chosen);
        });
        // addEditRow has already advanced b, so b - 1 is the row of the edit: scope takes row 0,
        // output row 1, b becomes 2, and the button lands in row 1, column 2.
        bottom->addWidget(browse, b - 1, 2);
    }
    box->addWidget(zrtool::MakeToolButtons(this, Lang("Run with these settings", "按这些设置运行")));
    // The 1D model has two group boxes side by side and needs more width than the single box of
    // the other tools.
    setMinimumWidth(tool == MtTool::Model1D ? 900 : 520);
    updateEnabled();
}

// Returns null when the current tool has no combo box with this key, so callers test the result.
// The search covers nested children, so it does not matter which group box holds the control.
QComboBox* CDlgMt::Combo(const char* key) const { return findChild<QComboBox*>(QString::fromLatin1(key)); }
// The type is part of the search: Edit("mode") is null even for the 1D model, because that key
// belongs to a combo box.
QLineEdit* CDlgMt::Edit(const char* key) const { return findChild<QLineEdit*>(QString::fromLatin1(key)); }

// Base of the combo box rows: addArrayRow and addColumnRow call it with an empty list and then add
// their own entries. Keys must be unique within the dialog, since a lookup returns a single match.
QComboBox* CDlgMt::addChoiceRow(QGridLayout* grid, int& row, const char* key, const QString& label,
                                const QString& tip, const QStringList& items, int index)
{
    auto* c = new QComboBox(this);
    c->setObjectName(QString::fromLatin1(key));
    // With the size policy below, the width follows this fixed length instead of the longest
    // entry, so long array names do not widen the dialog.
    c->setMinimumContentsLength(18);
    c->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    c->addItems(items);
    // An index outside the list falls back to the first item: a stored 5 with two items selects 0.
    // An empty list is left for the caller to fill and select.
    if (!items.isEmpty())
        c->setCurrentIndex(index >= 0 && index < items.size() ? index : 0);
    zrtool::AddFormRow(grid, row++, label, c, 0, tip, this);
    return c;
}

// Selects the entry whose stored name equals value. The name is kept as item data as well as text,
// because Params reads the data.
QComboBox* CDlgMt::addArrayRow(QGridLayout* grid, int& row, const char* key, const QString& label, const QString& tip,
                               const QString& value, bool allowNone)
{
    QComboBox* c = addChoiceRow(grid, row, key, label, tip, {}, 0);
    if (allowNone)
        c->addItem(MtNoneText(), QString());
    for (const QString& a : m_arrays)
        c->addItem(a, a);
    // An empty value means "(none)" at index 0 where that is allowed, otherwise no selection (-1).
    // findData compares case-sensitively, so value must have the database's own spelling.
    const int at = value.isEmpty() ? (allowNone ? 0 : -1) : c->findData(value);
    // A name that is not found is handled like an empty one. The explicit -1 is needed because a
    // combo box selects its first item as soon as one is added, which would look like a choice.
    c->setCurrentIndex(at >= 0 ? at : (allowNone ? 0 : -1));
    return c;
}

// Same selection rules as addArrayRow, but the entries are single channels read from the database
// at this point instead of the array list cached in m_arrays.
QComboBox* CDlgMt::addColumnRow(QGridLayout* grid, int& row, const char* key, const QString& label, const QString& tip,
                                const QString& value, bool allowNone)
{
    QComboBox* c = addChoiceRow(grid, row, key, label, tip, {}, 0);
    if (allowNone)
        c->addItem(MtNoneText(), QString());
    // Without a database the list holds at most "(none)".
    if (m_db)
        for (int k = 0; k < m_db->GetChannelCount(); ++k)
            c->addItem(m_db->GetChannelName(k), m_db->GetChannelName(k));
    const int at = value.isEmpty() ? (allowNone ? 0 : -1) : c->findData(value);
    c->setCurrentIndex(at >= 0 ? at : (allowNone ? 0 : -1));
    return c;
}

QLineEdit* CDlgMt::addEditRow(QGridLayout* grid, int& row, const char* key, const QString& label, const QString& tip,
                              const QString& value)
{
    auto* e = new QLineEdit(value, this);
    e->setObjectName(QString::fromLatin1(key));
    zrtool::AddFormRow(grid, row++, label, e, 0, tip, this);
    return e;
}

// Disabling is visual guidance: the values stay in the controls and Params still reads them, so
// switching back and forth loses nothing.
void CDlgMt::updateEnabled()
{
    // The lookup doubles as a test for the tool, since only Convert has a "direction" row. Exactly
    // one of the two array sets is enabled at a time: the one the conversion reads.
    if (QComboBox* d = Combo("direction")) {
        const bool toZ = d->currentIndex() == 0;
        for (const char* k : {"resXY", "phaseXY", "resYX", "phaseYX"})
            if (QComboBox* c = Combo(k))
                c->setEnabled(toZ);
        for (int c = 1; c <= 2; ++c)
            for (int part = 0; part < 2; ++part)
                if (QComboBox* combo = Combo(kMtZKeys[part][c]))
                    combo->setEnabled(!toZ);
    }
    // Present for the 1D model alone. The inversion settings and the typed layer model are enabled
    // in turn, never together.
    if (QComboBox* mode = Combo("mode")) {
        const bool invert = mode->currentIndex() == 0;
        for (const char* k : {"layers", "firstDepth", "lastDepth", "targetMisfit", "maxIterations", "startResistivity"})
            if (QLineEdit* e = Edit(k))
                e->setEnabled(invert);
        for (const char* k : {"modelResistivities", "modelThicknesses"})
            if (QLineEdit* e = Edit(k))
                e->setEnabled(!invert);
    }
}

MtParams CDlgMt::Params() const
{
    // Starting from the incoming settings keeps each field that has no row for this tool; the
    // helpers below write a field only if its control exists.
    MtParams p = m_params;
    // No selection and "(none)" both come back as an empty string, so a caller checks for an empty
    // name to find a missing choice.
    auto pick = [this](const char* key, QString& out) {
        if (QComboBox* c = Combo(key))
            out = c->currentIndex() >= 0 ? c->currentData().toString() : QString();
    };
    // Unreadable text becomes NaN instead of keeping the old value, so a mistyped entry does not
    // pass as the previous number. "1e3" gives 1000; "1,5", an empty field and "inf" give NaN.
    auto number = [this](const char* key, double& out) {
        if (QLineEdit* e = Edit(key)) {
            bool ok = false;
            const double v = e->text().trimmed().toDouble(&ok);
            out = ok && std::isfinite(v) ? v : std::nan("");
        }
    };
    // An int has no NaN, so text that does not read as a whole number gives 0: "12.5" becomes 0.
    // That is outside the ranges the tips give for layers (2 to 200) and iterations (1 to 1000).
    auto whole = [this](const char* key, int& out) {
        if (QLineEdit* e = Edit(key)) {
            bool ok = false;
            const int v = e->text().trimmed().toInt(&ok);
            out = ok ? v : 0;
        }
    };
    auto text = [this](const char* key, QString& out) {
        if (QLineEdit* e = Edit(key))
            out = e->text().trimmed();
    };
    pick("frequency", p.frequency);
    pick("resXY", p.resXY);
    pick("phaseXY", p.phaseXY);
    pick("resYX", p.resYX);
    pick("phaseYX", p.phaseYX);
    // Runs over all four components for each tool; where no row exists pick does nothing, so
    // Convert changes just components 1 and 2.
    for (int c = 0; c < 4; ++c) {
        pick(kMtZKeys[0][c], p.zRe[c]);
        pick(kMtZKeys[1][c], p.zIm[c]);
    }
    pick("rho", p.rho);
    pick("phase", p.phase);
    pick("rhoMax", p.rhoMax);
    pick("rhoMin", p.rhoMin);
    pick("phaseMax", p.phaseMax);
    pick("phaseMin", p.phaseMin);
    pick("x", p.x);
    pick("y", p.y);
    pick("station", p.station);
    // The raw index is stored, which is why the item order of the direction and mode rows must
    // stay fixed.
    if (QComboBox* c = Combo("direction"))
        p.direction = c->currentIndex();
    if (QComboBox* c = Combo("mode"))
        p.mode = c->currentIndex();
    if (QComboBox* c = Combo("scope"))
        p.scope = c->currentIndex();
    number("angle", p.angle);
    whole("layers", p.layers);
    number("firstDepth", p.firstDepth);
    number("lastDepth", p.lastDepth);
    number("targetMisfit", p.targetMisfit);
    number("errorPercent", p.errorPercent);
    whole("maxIterations", p.maxIterations);
    number("startResistivity", p.startResistivity);
    text("modelResistivities", p.modelResistivities);
    text("modelThicknesses", p.modelThicknesses);
    text("depthOut", p.depthOut);
    text("resistivityOut", p.resistivityOut);
    text("output", p.output);
    return p;
}

} // namespace zr::proc
