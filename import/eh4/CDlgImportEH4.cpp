/*
 * Runs the dialog that imports the stations of an EH4 index file into a database as a new line.
 * DoModal first calls OnInitDialog, which sets the defaults and lets LoadSettings lay the stored
 * values over them, so m_db and m_indexPath belong in place before it. OnOK checks the fields and
 * picks the data type; RunWriter then reads the stations, gives them with the column names to
 * ZrEh4ImportWriter, and decides from the outcome whether to save the settings and close. The
 * combo index, 0 or 1, selects which of the two lists of array names is used.
 */
#include "import/eh4/CDlgImportEH4.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/progress/ZrToolProgress.h"
#include "import/eh4/ZrEh4StationReader.h"
#include "import/mt/names/CDlgImportColumnNames.h"
#include "libs/linedb/CXMLSetting.h"
#include "libs/linedb/ZrDataBase.h"
#include "platform/ui/ZrUiSeams.h"

namespace {

const QString kEh4Caption = QStringLiteral("EH4 Import");

// A field such as Freq is stored under ImportEH4:Freq. LoadSettings and SaveSettings both build
// their keys here; changing the prefix would cut them off from values already stored.
QString Eh4Key(const QString& field) { return QStringLiteral("ImportEH4:") + field; }

// The keys keep the order of the field table. Callers use position i of the result as the index
// into m_resNames or m_impNames, so Fields() and Defaults() of a dialog must agree in length and
// order.
QStringList Eh4FieldKeys(const std::vector<ZrColumnNameField>& fields)
{
    QStringList out;
    for (const ZrColumnNameField& s : fields)
        out.append(QString::fromUtf8(s.field));
    return out;
}

QLineEdit* Eh4NamedEdit(QWidget* parent, int id, const QString& tip)
{
    auto* e = new QLineEdit(parent);
    e->setMinimumWidth(220);
    e->setToolTip(tip);
    CZoralDialogEx::SetControlId(e, id);
    return e;
}

} // namespace

CDlgImportEH4::CDlgImportEH4(QWidget* parent) : CZoralDialogEx(parent)
{
    setWindowTitle(tr("EH4@ File Import"));
    SetHelpPath(QStringLiteral("help\\Zoral Help.chm::DatabaseFolder\\ImportFolder\\EH4FileImport.htm"));

    // The main frame's callbacks are the starting value; RunWriter hands m_progress to the writer.
    const zr::ZrToolProgress frame = zr::FrameToolProgress();
    m_progress.begin = frame.begin;
    m_progress.step = frame.step;
    m_progress.end = frame.end;

    auto* form = new QFormLayout;
    m_points = Eh4NamedEdit(this, 1133, tr("Stations listed in the index file"));
    m_points->setReadOnly(true);
    form->addRow(tr("Total Number of Points"), m_points);
    m_dataType = new QComboBox(this);
    m_dataType->setToolTip(tr("Which quantities of the stations are imported"));
    SetControlId(m_dataType, 1409);
    form->addRow(tr("Import Data Type"), m_dataType);
    m_line = Eh4NamedEdit(this, 2252, tr("Name of the new line, e.g. L1"));
    form->addRow(tr("Line Name"), m_line);
    m_id = Eh4NamedEdit(this, 2417, tr("Text column receiving the station names"));
    form->addRow(tr("Points Fiducial Column"), m_id);
    m_x = Eh4NamedEdit(this, 1111, tr("Column receiving the stations' X coordinates"));
    form->addRow(tr("X Column"), m_x);
    m_y = Eh4NamedEdit(this, 1112, tr("Column receiving the stations' Y coordinates"));
    form->addRow(tr("Y Column"), m_y);
    m_elevation = Eh4NamedEdit(this, 2600, tr("Column receiving the stations' elevations"));
    form->addRow(tr("Elevation Column"), m_elevation);
    m_frequency = Eh4NamedEdit(this, 1113, tr("Array receiving the frequencies, lowest first"));
    form->addRow(tr("Frequency Array"), m_frequency);

    auto* buttons = new QDialogButtonBox(this);
    // Outside the button box, which shows every button it lays out.
    m_detail = new QPushButton(tr("Detail Settings"), this);
    m_detail->setToolTip(tr("Names of the array columns of the selected data type"));
    SetControlId(m_detail, 1003);
    // The array names keep their defaults or saved values; the button is not offered.
    m_detail->hide();
    QPushButton* ok = buttons->addButton(QDialogButtonBox::Ok);
    ok->setDefault(true);
    ok->setToolTip(tr("Import the stations as a new line"));
    SetControlId(ok, 1);
    QPushButton* cancel = buttons->addButton(QDialogButtonBox::Cancel);
    cancel->setToolTip(tr("Close without importing"));
    SetControlId(cancel, 2);
    connect(m_detail, &QPushButton::clicked, this, &CDlgImportEH4::OnDetailSettings);
    connect(buttons, &QDialogButtonBox::accepted, this, &CDlgImportEH4::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CDlgImportEH4::reject);

    auto* top = new QVBoxLayout(this);
    top->addLayout(form);
    auto* row = new QHBoxLayout;
    row->addWidget(m_detail);
    row->addWidget(buttons, 1);
    top->addLayout(row);

    // Filled here as well as in OnInitDialog, because SetResNames and SetImpNames compare the size
    // of a new list with these.
    m_resNames = CDlgImportEH4_Res::Defaults();
    m_impNames = CDlgImportEH4_Imp::Defaults();
}

CDlgImportEH4::~CDlgImportEH4() = default;

// A list of another size is ignored, since the settings code indexes the names by field position.
// OnInitDialog puts the defaults back, so names set before DoModal do not last.
void CDlgImportEH4::SetResNames(const QStringList& names)
{
    if (names.size() == m_resNames.size())
        m_resNames = names;
}

void CDlgImportEH4::SetImpNames(const QStringList& names)
{
    if (names.size() == m_impNames.size())
        m_impNames = names;
}

// May run again on the same dialog: the combo is emptied before it is filled, and each field is
// set anew. LoadSettings has to come last, or the defaults would overwrite the stored values.
void CDlgImportEH4::OnInitDialog()
{
    m_stationCount = Eh4StationReader::CountStations(m_indexPath);
    m_points->setText(QStringLiteral("%1 points will be imported").arg(m_stationCount));
    m_dataType->clear();
    // The order of the entries matters: OnOK, OnDetailSettings and the stored DataType value all
    // go by the index.
    m_dataType->addItem(tr("Resistivity Phase Data"));
    m_dataType->addItem(tr("Impedance Tipper Data"));
    m_dataType->setCurrentIndex(1);
    const int lines = m_db ? m_db->GetLineCount() : 0;
    // The proposed name counts on from the lines present: 3 lines give L4. No database or an empty
    // one gives L1 whatever the count. The sum is made in 64 bits so that it cannot overflow an
    // int.
    m_line->setText(!m_db || m_db->IsEmptyDb() ? QStringLiteral("L1") : QStringLiteral("L%1").arg(qint64(lines) + 1));
    m_id->setText(QStringLiteral("Serial ID"));
    m_x->setText(QStringLiteral("X"));
    m_y->setText(QStringLiteral("Y"));
    m_elevation->setText(QStringLiteral("Elevation"));
    m_frequency->setText(QStringLiteral("Frequency"));
    m_resNames = CDlgImportEH4_Res::Defaults();
    m_impNames = CDlgImportEH4_Imp::Defaults();
    LoadSettings();
}

int CDlgImportEH4::DoModal()
{
    OnInitDialog();
    return zr::ZrModalDialog::Run(*this);
}

// Replaces a default only where the stored text is not empty, so a partly filled settings element
// still leaves each field with a name. Without a database the defaults stand.
void CDlgImportEH4::LoadSettings()
{
    if (!m_db)
        return;
    CXMLSetting* xml = m_db->GetXmlDBSetting();
    const CXMLElement root = xml->GetRootElement(QStringLiteral("ImportDatabase"));
    const CXMLElement element = xml->GetElement(root, QStringLiteral("ImportDatabase:ImportEH4"));
    const auto read = [&](const char* field) { return xml->ReadElement(element, Eh4Key(QString::fromUtf8(field))); };
    const std::pair<const char*, QLineEdit*> edits[] = {
        {"ID", m_id}, {"X", m_x}, {"Y", m_y}, {"Elev", m_elevation}, {"Freq", m_frequency}};
    for (const auto& [field, edit] : edits) {
        const QString v = read(field);
        if (!v.isEmpty())
            edit->setText(v);
    }
    bool ok = false;
    // Empty text or text that is not a number leaves ok false. With the two entries of the combo,
    // a stored 1 is taken and a 2 is not.
    const int type = read("DataType").trimmed().toInt(&ok);
    // A value that names no entry leaves the proposed one.
    if (ok && type >= 0 && type < m_dataType->count())
        m_dataType->setCurrentIndex(type);
    const QStringList resKeys = Eh4FieldKeys(CDlgImportEH4_Res::Fields());
    for (int i = 0; i < resKeys.size(); ++i) {
        const QString v = xml->ReadElement(element, Eh4Key(resKeys[i]));
        if (!v.isEmpty())
            m_resNames[i] = v;
    }
    const QStringList impKeys = Eh4FieldKeys(CDlgImportEH4_Imp::Fields());
    for (int i = 0; i < impKeys.size(); ++i) {
        const QString v = xml->ReadElement(element, Eh4Key(impKeys[i]));
        if (!v.isEmpty())
            m_impNames[i] = v;
    }
}

// RunWriter calls this only after a written import, so closing the dialog otherwise keeps the
// earlier settings. The line name is left out because OnInitDialog proposes a new one each time.
// Both lists of array names are stored, whichever data type was chosen.
void CDlgImportEH4::SaveSettings()
{
    if (!m_db)
        return;
    CXMLSetting* xml = m_db->GetXmlDBSetting();
    const CXMLElement root = xml->GetRootElement(QStringLiteral("ImportDatabase"));
    const CXMLElement element = xml->GetElement(root, QStringLiteral("ImportDatabase:ImportEH4"));
    const auto write = [&](const QString& field, const QString& value) { xml->WriteElement(element, Eh4Key(field), value); };
    write(QStringLiteral("ID"), m_id->text());
    write(QStringLiteral("X"), m_x->text());
    write(QStringLiteral("Y"), m_y->text());
    write(QStringLiteral("Elev"), m_elevation->text());
    write(QStringLiteral("Freq"), m_frequency->text());
    write(QStringLiteral("DataType"), QString::number(m_dataType->currentIndex()));
    const QStringList resKeys = Eh4FieldKeys(CDlgImportEH4_Res::Fields());
    for (int i = 0; i < resKeys.size(); ++i)
        write(resKeys[i], m_resNames[i]);
    const QStringList impKeys = Eh4FieldKeys(CDlgImportEH4_Imp::Fields());
    for (int i = 0; i < impKeys.size(); ++i)
        write(impKeys[i], m_impNames[i]);
    xml->Save();
}

// The names are edited in a dialog of their own and taken back only when it is accepted; a cancel
// leaves the current list as it was.
void CDlgImportEH4::OnDetailSettings()
{
    const int type = m_dataType->currentIndex();
    if (type == 0) {
        CDlgImportEH4_Res dlg;
        dlg.SetNames(m_resNames);
        if (dlg.DoModal() == QDialog::Accepted)
            m_resNames = dlg.Names();
    } else if (type == 1) {
        CDlgImportEH4_Imp dlg;
        dlg.SetNames(m_impNames);
        if (dlg.DoModal() == QDialog::Accepted)
            m_impNames = dlg.Names();
    }
}

// A failed check returns with the dialog still open. Closing is left to RunWriter, since it
// depends on the outcome of the import.
void CDlgImportEH4::OnOK()
{
    ClearCheckSet();
    QWidget* checked[] = {m_dataType, m_line, m_id, m_x, m_y, m_elevation, m_frequency};
    for (QWidget* w : checked)
        AddCheckEditBox(w, kTextNotEmpty, true);
    if (!CheckControlSet())
        return;
    const int type = m_dataType->currentIndex();
    if (type == 0)
        ImportEh4ResistivityPhase();
    else if (type == 1)
        ImportEh4Impedance();
}

bool CDlgImportEH4::ImportEh4ResistivityPhase() { return RunWriter(ZrEh4ImportWriter::kResistivityPhase); }

bool CDlgImportEH4::ImportEh4Impedance() { return RunWriter(ZrEh4ImportWriter::kImpedance); }

// True means that the dialog was closed, not that data was written: an outcome that is neither
// Written nor StayOpen closes it too, without saving the settings. False leaves it open.
bool CDlgImportEH4::RunWriter(int dataType)
{
    // Cleared first, so that an early return does not leave the result of a previous run in
    // m_last.
    m_last = Eh4ImportResult();
    if (!m_db)
        return false;
    Eh4ImportNames names;
    names.line = m_line->text().trimmed();
    names.id = m_id->text();
    names.x = m_x->text();
    names.y = m_y->text();
    names.elevation = m_elevation->text();
    names.frequency = m_frequency->text();
    names.arrays = dataType == ZrEh4ImportWriter::kResistivityPhase ? m_resNames : m_impNames;

    // The index file is read afresh here; OnInitDialog only counted its stations for display.
    Eh4StationReader set;
    if (!set.Read(m_indexPath)) {
        m_last.message = QStringLiteral("The EH4 index file cannot be opened:\n%1").arg(m_indexPath);
        zr::ZrMessageBox::Show(m_last.message, kEh4Caption, QMessageBox::Ok, QMessageBox::Warning, this);
        return false;
    }
    ZrEh4ImportWriter writer(*m_db);
    writer.SetProgress(m_progress);
    m_last = writer.Write(set, dataType, names);
    // Shown while the dialog is still open, as it is the parent of the box. An empty message shows
    // nothing.
    if (!m_last.message.isEmpty())
        zr::ZrMessageBox::Show(m_last.message, kEh4Caption, QMessageBox::Ok,
                               m_last.outcome == Eh4ImportResult::Written ? QMessageBox::Information
                                                                          : QMessageBox::Warning,
                               this);
    if (m_last.outcome == Eh4ImportResult::StayOpen)
        return false;
    if (m_last.outcome == Eh4ImportResult::Written)
        SaveSettings();
    // The qualified name calls the base class's accept directly, without virtual dispatch.
    CZoralDialogEx::accept();
    return true;
}
