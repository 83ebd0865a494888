/*
 * Lets the user name the channels that an MT EDI or EH4 import writes, with one line edit per
 * channel. Each concrete dialog hands its static row table to the shared base class, lists its own
 * name strings in m_fields in the same order, and builds its widgets with MakeRows. The row index
 * ties table, strings and edits together, so a row added or moved in one must be added or moved in
 * the others. SetNames or SetName puts names in, DoModal copies them to the edits and runs the
 * dialog, and OnOK checks the edits and copies them back for Names or Name to read. Cancel copies
 * nothing back.
 */
#include "import/mt/names/CDlgImportColumnNames.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

#include "platform/ui/ZrUiSeams.h"

namespace {

// Wide enough for the longest default ("YX Apparent Resistivity Maximum").
constexpr int kColumnNameEditMinWidth = 240;

// Needs only the row table, so the static Defaults functions work without building a dialog. The
// result is in row order and can go straight into SetNames.
QStringList ColumnNameDefaultsOf(const std::vector<ZrColumnNameField>& fields)
{
    QStringList out;
    for (const ZrColumnNameField& s : fields)
        out.append(QString::fromUtf8(s.defaultName));
    return out;
}

QFrame* ColumnNameEtchedLine(QWidget* parent)
{
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    return line;
}

} // namespace

// Leaves m_fields to the derived constructors: the strings it points to are members of the derived
// class and do not exist yet while this runs. The edit slots stay null until MakeEdit fills them.
CDlgImportColumnNames::CDlgImportColumnNames(const std::vector<ZrColumnNameField>& fields, QWidget* parent)
    : CZoralDialogEx(parent), m_layout(fields), m_edits(fields.size(), nullptr)
{
}

CDlgImportColumnNames::~CDlgImportColumnNames() = default;

QStringList CDlgImportColumnNames::FieldKeys() const
{
    QStringList out;
    for (const ZrColumnNameField& s : m_layout)
        out.append(QString::fromUtf8(s.field));
    return out;
}

// Exact, case-sensitive search for a field key; -1 when no row has it. The index holds for this
// dialog only: "PhaseXY" is row 3 in the MT EDI resistivity table but row 1 in the EH4 one.
int CDlgImportColumnNames::FieldIndex(const QString& key) const
{
    for (int i = 0; i < FieldCount(); ++i)
        if (key == QString::fromUtf8(Field(i).field))
            return i;
    return -1;
}

QStringList CDlgImportColumnNames::Names() const
{
    QStringList out;
    for (const QString* f : m_fields)
        out.append(*f);
    return out;
}

// Pairs names with rows by position. A short list leaves the remaining rows as they were, and
// surplus entries are ignored. The edits are not touched; they catch up in OnInitDialog.
void CDlgImportColumnNames::SetNames(const QStringList& names)
{
    const int n = std::min<int>(FieldCount(), static_cast<int>(names.size()));
    for (int i = 0; i < n; ++i)
        *m_fields[static_cast<size_t>(i)] = names[i];
}

// An index out of range gives an empty string, the same as a row whose name is empty.
QString CDlgImportColumnNames::Name(int i) const
{
    return i >= 0 && i < FieldCount() ? *m_fields[static_cast<size_t>(i)] : QString();
}

void CDlgImportColumnNames::SetName(int i, const QString& name)
{
    if (i >= 0 && i < FieldCount())
        *m_fields[static_cast<size_t>(i)] = name;
}

// Null for an index out of range and also for a row whose edit has not been made, so callers test
// the result before using it.
QLineEdit* CDlgImportColumnNames::Edit(int i) const
{
    return i >= 0 && i < static_cast<int>(m_edits.size()) ? m_edits[static_cast<size_t>(i)] : nullptr;
}

void CDlgImportColumnNames::OnInitDialog()
{
    for (int i = 0; i < FieldCount(); ++i)
        if (QLineEdit* e = Edit(i))
            e->setText(*m_fields[static_cast<size_t>(i)]);
}

// The edits are refilled before every run. Names set after construction therefore show up, and
// text left over from a cancelled run is replaced by the stored names.
int CDlgImportColumnNames::DoModal()
{
    OnInitDialog();
    return zr::ZrModalDialog::Run(*this);
}

// Works in two passes, first checking every edit and then storing. If the check fails, the
// function returns with no name changed and without accepting the dialog.
void CDlgImportColumnNames::OnOK()
{
    // OnOK can run again after a failed check, so the set is emptied before the edits are
    // registered anew.
    ClearCheckSet();
    for (int i = 0; i < FieldCount(); ++i)
        if (QLineEdit* e = Edit(i))
            AddCheckEditBox(e, kTextNotEmpty, true, QString::fromUtf8(Field(i).checkName));
    if (!CheckControlSet())
        return;
    for (int i = 0; i < FieldCount(); ++i)
        if (QLineEdit* e = Edit(i))
            *m_fields[static_cast<size_t>(i)] = e->text();
    // The qualified call goes directly to the base class, so an override of accept further down is
    // not entered from here.
    CZoralDialogEx::accept();
}

// Makes the edit of row i and records it in m_edits. The parent widget owns the edit; m_edits only
// points to it. The field key becomes the object name, so findChild can locate an edit by key.
QLineEdit* CDlgImportColumnNames::MakeEdit(int i, QWidget* parent)
{
    auto* edit = new QLineEdit(parent);
    edit->setMinimumWidth(kColumnNameEditMinWidth);
    SetControlId(edit, Field(i).controlId);
    edit->setObjectName(QString::fromUtf8(Field(i).field));
    edit->setToolTip(tr("Name of the array channel written for %1").arg(QString::fromUtf8(Field(i).checkName)));
    // Without this entry Edit(i) stays null, and both OnInitDialog and OnOK would silently skip
    // the row.
    m_edits[static_cast<size_t>(i)] = edit;
    return edit;
}

// Builds the rows from first up to but not including last: MakeRows(0, 6) makes rows 0 to 5. The
// ranges a dialog asks for must cover its table once, since a row left out has no edit and a
// repeated one overwrites the earlier pointer.
QWidget* CDlgImportColumnNames::MakeRows(int first, int last, QWidget* parent)
{
    auto* holder = new QWidget(parent);
    auto* form = new QFormLayout(holder);
    form->setContentsMargins(0, 0, 0, 0);
    for (int i = first; i < last; ++i) {
        auto* label = new QLabel(QString::fromUtf8(Field(i).label), holder);
        QLineEdit* edit = MakeEdit(i, holder);
        // addRow sets a buddy itself only when given the label as a string, not as a widget.
        label->setBuddy(edit);
        form->addRow(label, edit);
    }
    return holder;
}

QWidget* CDlgImportColumnNames::MakeButtons()
{
    auto* box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    QPushButton* ok = box->button(QDialogButtonBox::Ok);
    ok->setDefault(true);
    ok->setToolTip(tr("Take these column names"));
    box->button(QDialogButtonBox::Cancel)->setToolTip(tr("Close and keep the column names as they were"));
    SetControlId(ok, 1);
    SetControlId(box->button(QDialogButtonBox::Cancel), 2);
    // The button box only emits signals; accepting or rejecting the dialog is left to these slots.
    connect(box, &QDialogButtonBox::accepted, this, &CDlgImportColumnNames::accept);
    connect(box, &QDialogButtonBox::rejected, this, &CDlgImportColumnNames::reject);
    return box;
}

// ---- MT EDI, resistivity and phase -----------------------------------------

const std::vector<ZrColumnNameField>& CDlgImportMTEDI_Res::Fields()
{
    // Rows 0 to 5 are XY and 6 to 11 are YX, each quantity followed by its maximum and minimum.
    // EdiSiteData declares its vectors in another order, so match by key and not by position. The
    // visible label is the same in both halves; the longer check name tells them apart in tooltips
    // and checks.
    static const std::vector<ZrColumnNameField> fields{
        {1114, "Apparent Resistivity (ohm.m)", "XY Apparent Resistivity (ohm.m)", "ResXY",
         "XY Apparent Resistivity(ohm.m)"},
        {1119, "Apparent Resistivity Error Maximum", "XY Apparent Resistivity Error Maximum", "ResXYMax",
         "XY Apparent Resistivity Maximum"},
        {1120, "Apparent Resistivity Error Minimum", "XY Apparent Resistivity Error Minimum", "ResXYMin",
         "XY Apparent Resistivity Minimum"},
        {1115, "Phase Data(degree)", "XY Phase Data(degree)", "PhaseXY", "XY Phase(deg)"},
        {1122, "Phase Error Maximum", "XY Phase Error Maximum", "PhaseXYMax", "XY Phase Maximum"},
        {1123, "Phase Error Minimum", "XY Phase Error Minimum", "PhaseXYMin", "XY Phase Minimum"},
        {1117, "Apparent Resistivity (ohm.m)", "YX Apparent Resistivity (ohm.m)", "ResYX",
         "YX Apparent Resistivity(ohm.m)"},
        {1125, "Apparent Resistivity Error Maximum", "YX Apparent Resistivity Error Maximum", "ResYXMax",
         "YX Apparent Resistivity Maximum"},
        {1126, "Apparent Resistivity Error Minimum", "YX Apparent Resistivity Error Minimum", "ResYXMin",
         "YX Apparent Resistivity Minimum"},
        {1118, "Phase Data(degree)", "YX Phase Data(degree)", "PhaseYX", "YX Phase(deg)"},
        {1128, "Phase Error Maximum", "YX Phase Error Maximum", "PhaseYXMax", "YX Phase Maximum"},
        {1129, "Phase Error Minimum", "YX Phase Error Minimum", "PhaseYXMin", "YX Phase Minimum"},
    };
    return fields;
}

QStringList CDlgImportMTEDI_Res::Defaults() { return ColumnNameDefaultsOf(Fields()); }

// Fields is static, so it can be called here before any part of this object is built.
CDlgImportMTEDI_Res::CDlgImportMTEDI_Res(QWidget* parent) : CDlgImportColumnNames(Fields(), parent)
{
    // Must follow the row order of Fields: entry 3 is the XY phase in both. A swap would still
    // compile but store names under the wrong channel.
    m_fields = {&m_ResXY, &m_ResXYMax, &m_ResXYMin, &m_PhaseXY, &m_PhaseXYMax, &m_PhaseXYMin,
                &m_ResYX, &m_ResYXMax, &m_ResYXMin, &m_PhaseYX, &m_PhaseYXMax, &m_PhaseYXMin};
    setWindowTitle(tr("Resistivity Phase Data_Detail Settings"));
    SetHelpPath(QStringLiteral("help\\Zoral Help.chm::DatabaseFolder\\ImportFolder\\V8MT_EDIFileImport.htm"));
    auto* top = new QVBoxLayout(this);
    auto* xy = new QGroupBox(tr("XY Data"), this);
    auto* xyLayout = new QVBoxLayout(xy);
    xyLayout->addWidget(MakeRows(0, 6, xy));
    top->addWidget(xy);
    // The YX half sits under the XY group with the same labels, as users know it.
    auto* yx = MakeRows(6, 12, this);
    // MakeRows sets zero margins, which suits rows inside a group box. These rows have no box, so
    // the inset comes from their own layout.
    yx->layout()->setContentsMargins(12, 6, 12, 0);
    top->addWidget(yx);
    top->addWidget(MakeButtons());
}

// ---- MT EDI, impedance and tipper ------------------------------------------

const std::vector<ZrColumnNameField>& CDlgImportMTEDI_Imp::Fields()
{
    // Three rows per element (real, imaginary, error) in the order ZXX, ZXY, ZYX, ZYY, TX, TY. The
    // band arithmetic in the constructor depends on this grouping.
    static const std::vector<ZrColumnNameField> fields{
        {2561, "ZXX Real", "ZXX Real", "ZXXReal", "ZXX Real Part"},
        {2562, "ZXX Imaginary", "ZXX Imaginary", "ZXXImag", "ZXX Imaginary Part"},
        {2563, "ZXX Error", "ZXX Error", "ZXXError", "ZXX Variance"},
        {2564, "ZXY Real", "ZXY Real", "ZXYReal", "ZXY Real Part"},
        {2565, "ZXY Imaginary", "ZXY Imaginary", "ZXYImag", "ZXY Imaginary Part"},
        {2566, "ZXY Error", "ZXY Error", "ZXYError", "ZXY Variance"},
        {2567, "ZYX Real", "ZYX Real", "ZYXReal", "ZYX Real Part"},
        {2568, "ZYX Imaginary", "ZYX Imaginary", "ZYXImag", "ZYX Imaginary Part"},
        {2569, "ZYX Error", "ZYX Error", "ZYXError", "ZYX Variance"},
        {2570, "ZYY Real", "ZYY Real", "ZYYReal", "ZYY Real Part"},
        {2571, "ZYY Imaginary", "ZYY Imaginary", "ZYYImag", "ZYY Imaginary Part"},
        {2572, "ZYY Error", "ZYY Error", "ZYYError", "ZYY Variance"},
        {2573, "TX Real", "TX Real", "TXReal", "TX Real Part"},
        {2574, "TX Imaginary", "TX Imaginary", "TXImag", "TX Imaginary Part"},
        {2575, "TX Error", "TX Error", "TXError", "TX Variance"},
        {2576, "TY Real", "TY Real", "TYReal", "TY Real Part"},
        {2577, "TY Imaginary", "TY Imaginary", "TYImag", "TY Imaginary Part"},
        {2578, "TY Error", "TY Error", "TYError", "TY Variance"},
    };
    return fields;
}

QStringList CDlgImportMTEDI_Imp::Defaults() { return ColumnNameDefaultsOf(Fields()); }

CDlgImportMTEDI_Imp::CDlgImportMTEDI_Imp(QWidget* parent) : CDlgImportColumnNames(Fields(), parent)
{
    m_fields = {&m_ZXXReal, &m_ZXXImag, &m_ZXXError, &m_ZXYReal, &m_ZXYImag, &m_ZXYError,
                &m_ZYXReal, &m_ZYXImag, &m_ZYXError, &m_ZYYReal, &m_ZYYImag, &m_ZYYError,
                &m_TXReal,  &m_TXImag,  &m_TXError,  &m_TYReal,  &m_TYImag,  &m_TYError};
    setWindowTitle(tr("Impedance Tipper Data Detail Settings"));
    SetHelpPath(QStringLiteral("help\\Zoral Help.chm::DatabaseFolder\\ImportFolder\\V8MT_EDIFileImport.htm"));
    auto* top = new QVBoxLayout(this);
    // Three bands of two elements side by side (ZXX|ZXY, ZYX|ZYY, TX|TY),
    // each element three rows, separated by etched lines.
    for (int band = 0; band < 3; ++band) {
        if (band > 0)
            top->addWidget(ColumnNameEtchedLine(this));
        auto* row = new QHBoxLayout;
        // Each band takes six rows, three on each side. Band 1 puts rows 6 to 8 (ZYX) on the left
        // and rows 9 to 11 (ZYY) on the right.
        row->addWidget(MakeRows(band * 6, band * 6 + 3, this));
        row->addSpacing(16);
        row->addWidget(MakeRows(band * 6 + 3, band * 6 + 6, this));
        top->addLayout(row);
    }
    top->addWidget(ColumnNameEtchedLine(this));
    top->addWidget(MakeButtons());
}

// ---- EH4, resistivity and phase --------------------------------------------

const std::vector<ZrColumnNameField>& CDlgImportEH4_Res::Fields()
{
    // The MT EDI resistivity rows without the error bounds. Keys and control ids match that table
    // but positions do not: "ResYX" is row 2 here and row 6 there.
    static const std::vector<ZrColumnNameField> fields{
        {1114, "Apparent Resistivity (ohm.m)", "XY Apparent Resistivity (ohm.m)", "ResXY",
         "XY Apparent Resistivity(ohm.m)"},
        {1115, "Phase Data(degree)", "XY Phase Data(degree)", "PhaseXY", "XY Phase(deg)"},
        {1117, "Apparent Resistivity (ohm.m)", "YX Apparent Resistivity (ohm.m)", "ResYX",
         "YX Apparent Resistivity(ohm.m)"},
        {1118, "Phase Data(deg)", "YX Phase Data(deg)", "PhaseYX", "YX Phase(deg)"},
    };
    return fields;
}

QStringList CDlgImportEH4_Res::Defaults() { return ColumnNameDefaultsOf(Fields()); }

CDlgImportEH4_Res::CDlgImportEH4_Res(QWidget* parent) : CDlgImportColumnNames(Fields(), parent)
{
    m_fields = {&m_ResXY, &m_PhaseXY, &m_ResYX, &m_PhaseYX};
    setWindowTitle(tr("Resistivity Phase Data_Detail Settings"));
    SetHelpPath(QStringLiteral("help\\Zoral Help.chm::DatabaseFolder\\ImportFolder\\EH4FileImport.htm"));
    auto* top = new QVBoxLayout(this);
    auto* xy = new QGroupBox(tr("XY Data"), this);
    (new QVBoxLayout(xy))->addWidget(MakeRows(0, 2, xy));
    top->addWidget(xy);
    auto* yx = new QGroupBox(tr("YX Data"), this);
    (new QVBoxLayout(yx))->addWidget(MakeRows(2, 4, yx));
    top->addWidget(yx);
    top->addWidget(MakeButtons());
}

// ---- EH4, impedance ----------------------------------------------------------

const std::vector<ZrColumnNameField>& CDlgImportEH4_Imp::Fields()
{
    // Two rows per element, with no error or tipper rows. "ZXYReal" is therefore row 2 here but
    // row 3 in the MT EDI impedance table, so a name list made for one dialog does not fit the
    // other.
    static const std::vector<ZrColumnNameField> fields{
        {2561, "ZXX Real", "ZXX Real", "ZXXReal", "ZXX Real Part"},
        {2562, "ZXX Imaginary", "ZXX Imaginary", "ZXXImag", "ZXX Imaginary Part"},
        {2564, "ZXY Real", "ZXY Real", "ZXYReal", "ZXY Real Part"},
        {2565, "ZXY Imaginary", "ZXY Imaginary", "ZXYImag", "ZXY Imaginary Part"},
        {2567, "ZYX Real", "ZYX Real", "ZYXReal", "ZYX Real Part"},
        {2568, "ZYX Imaginary", "ZYX Imaginary", "ZYXImag", "ZYX Imaginary Part"},
        {2570, "ZYY Real", "ZYY Real", "ZYYReal", "ZYY Real Part"},
        {2571, "ZYY Imaginary", "ZYY Imaginary", "ZYYImag", "ZYY Imaginary Part"},
    };
    return fields;
}

QStringList CDlgImportEH4_Imp::Defaults() { return ColumnNameDefaultsOf(Fields()); }

CDlgImportEH4_Imp::CDlgImportEH4_Imp(QWidget* parent) : CDlgImportColumnNames(Fields(), parent)
{
    m_fields = {&m_ZXXReal, &m_ZXXImag, &m_ZXYReal, &m_ZXYImag, &m_ZYXReal, &m_ZYXImag, &m_ZYYReal, &m_ZYYImag};
    setWindowTitle(tr("Impedance_Detail Settings"));
    SetHelpPath(QStringLiteral("help\\Zoral Help.chm::DatabaseFolder\\ImportFolder\\EH4FileImport.htm"));
    auto* top = new QVBoxLayout(this);
    // The end index must equal the number of table rows; a row added to Fields gets no edit until
    // this range grows too.
    top->addWidget(MakeRows(0, 8, this));
    top->addWidget(MakeButtons());
}
