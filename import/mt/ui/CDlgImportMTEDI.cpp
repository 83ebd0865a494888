/*
 * Collects the line, column and array names for a batch of EDI files and hands them with the files
 * to ZrMtEdiWriter. OnInitDialog needs the database and the files set first: it fills in defaults,
 * then LoadSettings overlays what the database's settings hold. The array names live in m_names,
 * not in boxes, and OnDetailSettings edits the part that belongs to the selected data type. OK
 * runs from OnBnClickedOk to RunImport, which writes, saves the settings on success, reports, and
 * closes the dialog if writing had begun. Loading and saving share the key order of SettingKeys.
 */
#include "import/mt/ui/CDlgImportMTEDI.h"
#include "import/mt/ui/ZrMtEdiImportCommand.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <climits>
#include <memory>

#include "app/CMainFrame.h"
#include "app/progress/ZrBusyGuard.h"
#include "import/mt/names/CDlgImportColumnNames.h"
#include "libs/linedb/CXMLSetting.h"
#include "libs/linedb/ZrDataBase.h"
#include "platform/ui/ZrUiSeams.h"

using zr::mt::MtEdiDataType;
using zr::mt::MtEdiImportResult;

namespace {


// The leading decimal integer of a text, as the C library reads it: blanks,
// a sign, digits; 0 when there are none. Out-of-range values clamp.
int MtEdiLeadingInt(const QString& text)
{
    // " -12x" gives -12: the blank is skipped, the sign noted, two digits taken, and the x ends
    // the loop. Only spaces and tabs count as blanks, so a leading line break gives 0.
    qsizetype i = 0;
    while (i < text.size() && (text[i] == u' ' || text[i] == u'\t'))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == u'-' || text[i] == u'+')) {
        negative = text[i] == u'-';
        ++i;
    }
    long long v = 0;
    // isDigit() also accepts digits of other scripts; the bound of 128 keeps to ASCII, where
    // subtracting '0' gives 0 to 9.
    for (; i < text.size() && text[i].isDigit() && text[i].unicode() < 128; ++i) {
        v = v * 10 + (text[i].unicode() - u'0');
        // Tested after each digit, so v is at most INT_MAX before the next multiplication and
        // cannot overflow a long long. "-2147483648" trips the test as well and still comes out
        // right, as INT_MIN.
        if (v > INT_MAX)
            return negative ? INT_MIN : INT_MAX;
    }
    return int(negative ? -v : v);
}

} // namespace

CDlgImportMTEDI::CDlgImportMTEDI(QWidget* parent) : CZoralDialogEx(parent)
{
    SetHelpPath(QStringLiteral("help\\Zoral Help.chm::DatabaseFolder\\ImportFolder\\V8MT_EDIFileImport.htm"));
    setWindowTitle(QStringLiteral("MT_EDI File Import"));

    // Has no parent until addLayout() below puts it into the dialog's main layout; the widgets in
    // it are children of the dialog from the start.
    auto* form = new QFormLayout;
    form->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
    form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    // Each call appends a row, so the order of the calls is the order on screen. The combo box
    // gets its row by hand because this helper only makes line edits.
    const auto edit = [this, form](int id, const QString& label, const QString& tip) {
        auto* e = new QLineEdit(this);
        SetControlId(e, id);
        e->setToolTip(tip);
        auto* l = new QLabel(label, this);
        l->setBuddy(e);
        form->addRow(l, e);
        return e;
    };
    m_points = edit(IDC_POINTS, QStringLiteral("Total Number of Points"),
                    QStringLiteral("How many files (one row each) will be imported"));
    m_points->setReadOnly(true);

    m_dataType = new QComboBox(this);
    SetControlId(m_dataType, IDC_DATA_TYPE);
    m_dataType->setToolTip(QStringLiteral("Import apparent resistivity and phase, or impedance and tipper"));
    auto* typeLabel = new QLabel(QStringLiteral("Import Data Type"), this);
    typeLabel->setBuddy(m_dataType);
    form->addRow(typeLabel, m_dataType);

    m_lineName = edit(IDC_LINE_NAME, QStringLiteral("Line Name"), QStringLiteral("Name of the new line"));
    m_fileColumn = edit(IDC_FILE_COLUMN, QStringLiteral("File Name Column"),
                        QStringLiteral("Column that receives each file's name"));
    m_idColumn = edit(IDC_ID_COLUMN, QStringLiteral("Points Fiducial Column"),
                      QStringLiteral("Column that receives each site's id"));
    m_longitude = edit(IDC_LONGITUDE, QStringLiteral("Longitude Column"), QStringLiteral("Column of the longitude"));
    m_latitude = edit(IDC_LATITUDE, QStringLiteral("Latitude Column"), QStringLiteral("Column of the latitude"));
    m_elevation = edit(IDC_ELEVATION, QStringLiteral("Elevation Column"), QStringLiteral("Column of the elevation"));
    m_frequency = edit(IDC_FREQUENCY, QStringLiteral("Frequency Array"),
                       QStringLiteral("Array column of the frequencies of each site"));

    m_detail = new QPushButton(QStringLiteral("Detail Settings"), this);
    SetControlId(m_detail, IDC_DETAIL);
    m_detail->setToolTip(QStringLiteral("Names of the array columns of the selected data type"));
    // Dialog buttons are auto-default in Qt and would take over Enter when focused; with this off
    // here and on Cancel, Enter stays with OK.
    m_detail->setAutoDefault(false);
    m_ok = new QPushButton(QStringLiteral("OK"), this);
    m_ok->setDefault(true);
    m_ok->setToolTip(QStringLiteral("Import the files into a new line"));
    m_cancel = new QPushButton(QStringLiteral("Cancel"), this);
    m_cancel->setAutoDefault(false);
    m_cancel->setToolTip(QStringLiteral("Close without importing"));
    connect(m_detail, &QPushButton::clicked, this, &CDlgImportMTEDI::OnDetailSettings);
    connect(m_ok, &QPushButton::clicked, this, &CDlgImportMTEDI::OnBnClickedOk);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_detail);
    buttons->addStretch(1);
    buttons->addWidget(m_ok);
    buttons->addWidget(m_cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addStretch(1);
    layout->addLayout(buttons);
    setMinimumWidth(420);
    adjustSize();
}

CDlgImportMTEDI::~CDlgImportMTEDI() = default;

void CDlgImportMTEDI::SetProgress(zr::ZrToolProgress progress)
{
    m_progress = std::move(progress);
    // A separate flag, so that RunImport uses whatever display was given here and asks for the
    // main frame's only when this was never called.
    m_progressSet = true;
}

QString CDlgImportMTEDI::Name(int field) const
{
    // An index outside the array gives an empty string here and is ignored by SetName.
    return field >= 0 && field < zr::mt::kMtEdiNameCount ? m_names[size_t(field)] : QString();
}

// Call it after OnInitDialog, which overwrites all the names with defaults and stored values.
void CDlgImportMTEDI::SetName(int field, const QString& name)
{
    if (field >= 0 && field < zr::mt::kMtEdiNameCount)
        m_names[size_t(field)] = name;
}

// Positions carry meaning: 0 to 5 are column boxes, 6 is the data type, and from 7 on key i
// belongs to m_names[i - 7]. LoadSettings and SaveSettings hard-code these bounds, so a new key in
// the first part means changing both.
QStringList CDlgImportMTEDI::SettingKeys()
{
    QStringList keys = {QStringLiteral("FileName"), QStringLiteral("ID"),   QStringLiteral("Lat"),
                        QStringLiteral("Long"),     QStringLiteral("Elev"), QStringLiteral("Freq"),
                        QStringLiteral("DataType")};
    for (const zr::mt::MtEdiNameInfo& n : zr::mt::MtEdiNames())
        keys.append(QString::fromLatin1(n.field));
    for (QString& k : keys)
        k.prepend(QStringLiteral("ImportMTEDI:"));
    return keys;
}

void CDlgImportMTEDI::showEvent(QShowEvent* event)
{
    // Filled before the base class handles the event. The flag keeps a later show from wiping out
    // what the user or the caller has typed.
    if (!m_initialised)
        OnInitDialog();
    CZoralDialogEx::showEvent(event);
}

bool CDlgImportMTEDI::OnInitDialog()
{
    if (m_initialised)
        return true;
    // Set before the work is done; a second call returns at once and leaves the boxes alone, even
    // if the files or the database have been changed since.
    m_initialised = true;
    m_points->setText(QStringLiteral("%1 points will be imported").arg(m_files.size()));
    // With 3 lines in the database the proposal is "L4"; without a database, or with an empty one,
    // it is "L1". No settings key exists for the line name, so LoadSettings does not replace it.
    if (!m_db || m_db->IsEmptyDb())
        m_lineName->setText(QStringLiteral("L1"));
    else
        m_lineName->setText(QStringLiteral("L%1").arg(qint64(m_db->GetLineCount()) + 1));
    m_fileColumn->setText(QStringLiteral("File Name"));
    m_idColumn->setText(QStringLiteral("Serial ID"));
    m_longitude->setText(QStringLiteral("Longitude"));
    m_latitude->setText(QStringLiteral("Latitude"));
    m_elevation->setText(QStringLiteral("Elevation"));
    m_frequency->setText(QStringLiteral("Frequency"));
    m_dataType->clear();
    // The index of an entry is what gets stored as "DataType" and what OnDetailSettings and
    // OnBnClickedOk test, so the order must not change. The entries must be there before
    // LoadSettings, which checks the stored number against count().
    m_dataType->addItems({QStringLiteral("Resistivity Phase Data"), QStringLiteral("Impedance Tipper Data")});
    m_dataType->setCurrentIndex(1);
    for (int i = 0; i < zr::mt::kMtEdiNameCount; ++i)
        m_names[size_t(i)] = QString::fromLatin1(zr::mt::MtEdiNames()[size_t(i)].defaultName);
    // Comes last so that stored values win over the defaults set above.
    LoadSettings();
    return true;
}

void CDlgImportMTEDI::LoadSettings()
{
    if (!m_db)
        return;
    CXMLSetting* xml = m_db->GetXmlDBSetting();
    const CXMLElement root = xml->GetRootElement(QStringLiteral("ImportDatabase"));
    const CXMLElement element = xml->GetElement(root, QStringLiteral("ImportDatabase:ImportMTEDI"));
    const QStringList keys = SettingKeys();
    // "Lat" keeps the longitude box and "Long" the latitude box: the pairing
    // is old, and reading uses the same one, so each box gets its own text.
    QLineEdit* const boxes[6] = {m_fileColumn, m_idColumn, m_longitude, m_latitude, m_elevation, m_frequency};
    for (qsizetype i = 0; i < keys.size(); ++i) {
        const QString value = xml->ReadElement(element, keys[i]);
        // An empty value leaves the default in place, so one key without a stored text does not
        // blank its box.
        if (value.isEmpty())
            continue;
        if (i < 6) {
            boxes[i]->setText(value);
        } else if (i == 6) {
            // With two entries, "1" selects the second and "5" clears the selection, while text
            // without a leading number reads as 0 and selects the first.
            const int type = MtEdiLeadingInt(value);
            // A stored type that names no entry leaves no selection: the
            // user must choose one before OK passes.
            m_dataType->setCurrentIndex(type >= 0 && type < m_dataType->count() ? type : -1);
        } else {
            m_names[size_t(i - 7)] = value;
        }
    }
}

void CDlgImportMTEDI::SaveSettings()
{
    if (!m_db)
        return;
    CXMLSetting* xml = m_db->GetXmlDBSetting();
    const CXMLElement root = xml->GetRootElement(QStringLiteral("ImportDatabase"));
    const CXMLElement element = xml->GetElement(root, QStringLiteral("ImportDatabase:ImportMTEDI"));
    const QStringList keys = SettingKeys();
    // Must keep the order of the boxes in LoadSettings, entry for entry, or a text would come back
    // in another box next time.
    const QString values[7] = {m_fileColumn->text(), m_idColumn->text(),  m_longitude->text(),
                               m_latitude->text(),   m_elevation->text(), m_frequency->text(),
                               QString::number(m_dataType->currentIndex())};
    for (qsizetype i = 0; i < keys.size(); ++i)
        xml->WriteElement(element, keys[i], i < 7 ? values[i] : m_names[size_t(i - 7)]);
    xml->Save();
}

// Shows the sub-dialog of the selected type and matches its fields to m_names by field name,
// because it holds only part of them and numbers them its own way. Without a selection nothing
// opens.
void CDlgImportMTEDI::OnDetailSettings()
{
    std::unique_ptr<CDlgImportColumnNames> dlg;
    if (m_dataType->currentIndex() == 0)
        dlg = std::make_unique<CDlgImportMTEDI_Res>();
    else if (m_dataType->currentIndex() == 1)
        dlg = std::make_unique<CDlgImportMTEDI_Imp>();
    else
        return;
    // The dialog works on copies; they come back only with its OK.
    const QStringList keys = dlg->FieldKeys();
    // mine[i] is the index in m_names of the sub-dialog's field i, or -1 when no name matches;
    // such a field is neither filled here nor copied back.
    std::vector<int> mine(size_t(keys.size()), -1);
    for (qsizetype i = 0; i < keys.size(); ++i) {
        for (int j = 0; j < zr::mt::kMtEdiNameCount; ++j)
            if (keys[i] == QLatin1String(zr::mt::MtEdiNames()[size_t(j)].field))
                mine[size_t(i)] = j;
        if (mine[size_t(i)] >= 0)
            dlg->SetName(int(i), m_names[size_t(mine[size_t(i)])]);
    }
    if (dlg->DoModal() != QDialog::Accepted)
        return;
    for (qsizetype i = 0; i < keys.size(); ++i)
        if (mine[size_t(i)] >= 0)
            m_names[size_t(mine[size_t(i)])] = dlg->Name(int(i));
}

// Routes every virtual accept() through the checks and the import. Code that really wants to close
// the dialog must call QDialog::accept() by its qualified name, as RunImport does; a plain
// accept() there would start the import again.
void CDlgImportMTEDI::accept()
{
    OnBnClickedOk();
}

void CDlgImportMTEDI::OnBnClickedOk()
{
    // Every press of OK builds the check set anew.
    ClearCheckSet();
    // The casts give the braced list a single element type, which the range-for needs to deduce
    // it. The point count is checked too, and only OnInitDialog fills it.
    for (QWidget* w : {static_cast<QWidget*>(m_points), static_cast<QWidget*>(m_lineName),
                       static_cast<QWidget*>(m_fileColumn), static_cast<QWidget*>(m_idColumn),
                       static_cast<QWidget*>(m_longitude), static_cast<QWidget*>(m_latitude),
                       static_cast<QWidget*>(m_elevation), static_cast<QWidget*>(m_frequency),
                       static_cast<QWidget*>(m_dataType)})
        AddCheckEditBox(w, kTextNotEmpty, true);
    if (!CheckControlSet())
        return;
    if (m_files.isEmpty()) {
        zr::ZrMessageBox::Show(QStringLiteral("No file to import!"), CMainFrame::AppTitle(), QMessageBox::Ok,
                               QMessageBox::Information, this);
        return;
    }
    if (m_dataType->currentIndex() == 0)
        ImportEdiResistivityPhase();
    else if (m_dataType->currentIndex() == 1)
        ImportEdiImpedanceTipper();
}

void CDlgImportMTEDI::ImportEdiResistivityPhase()
{
    RunImport(MtEdiDataType::ResistivityPhase);
}

void CDlgImportMTEDI::ImportEdiImpedanceTipper()
{
    RunImport(MtEdiDataType::ImpedanceTipper);
}

zr::mt::MtEdiColumns CDlgImportMTEDI::Columns() const
{
    zr::mt::MtEdiColumns c;
    c.lineName = m_lineName->text();
    c.fileName = m_fileColumn->text();
    c.id = m_idColumn->text();
    c.longitude = m_longitude->text();
    c.latitude = m_latitude->text();
    c.elevation = m_elevation->text();
    c.frequency = m_frequency->text();
    // All array names go along, whichever data type is selected; the type is passed to the writer
    // separately.
    c.arrays = m_names;
    return c;
}

void CDlgImportMTEDI::RunImport(MtEdiDataType type)
{
    // The two import methods are public and can be called without the checks of OK, so this is
    // tested here; the call then ends silently and m_last keeps its old value.
    if (!m_db || m_files.isEmpty())
        return;
    zr::mt::ZrMtEdiWriter writer(*m_db);
    if (m_reader)
        writer.SetReader(m_reader);
    writer.SetProgress(m_progressSet ? m_progress : zr::FrameToolProgress());
    // Set by the callback during Write() and read after it. It stays false when the import is
    // refused before writing, and the dialog then remains open.
    bool begun = false;
    // The dialog goes out of sight while the rows are written; it does not
    // come back, whatever the end.
    writer.SetOnWritingBegins([this, &begun] {
        begun = true;
        hide();
    });
    {
        // The inner block ends the guard before the settings are saved and before Report can open
        // a message box.
        ZrBusyGuard busy(m_busyKey);
        m_last = writer.Write(m_files, Columns(), type);
    }
    // A cancelled, failed or refused import leaves the stored settings untouched.
    if (m_last.outcome == MtEdiImportResult::Written)
        SaveSettings();
    Report(m_last);
    // Once writing has begun the dialog ends with OK whatever happened, so
    // that the caller shows the database window again.
    if (begun)
        QDialog::accept();
}

// Builds one message from the outcome and the two file lists. A completed import with both lists
// empty yields no text, and no box appears.
void CDlgImportMTEDI::Report(const MtEdiImportResult& r)
{
    QString text;
    switch (r.outcome) {
    case MtEdiImportResult::Written:
        break;
    case MtEdiImportResult::StayOpen:
        text = r.message;
        if (!text.isEmpty())
            text += QStringLiteral("\nThe database was left as it was before the import.");
        break;
    case MtEdiImportResult::Cancelled:
    case MtEdiImportResult::Failed:
        text = r.outcome == MtEdiImportResult::Cancelled ? QStringLiteral("The import was cancelled.")
                                                         : QStringLiteral("The import failed.");
        // Skips a message that only repeats the headline. A failure with the message "disk full"
        // reads "The import failed.", "disk full", then the sentence about the database, each on
        // its own line.
        if (!r.message.isEmpty() && r.message != text)
            text += u'\n' + r.message;
        text += QStringLiteral("\nThe database was left as it was before the import.");
        break;
    }
    // The lists are added for any outcome, so a completed import still names the files it left
    // out.
    if (!r.unreadable.isEmpty()) {
        if (!text.isEmpty())
            text += QStringLiteral("\n\n");
        text += QStringLiteral("These files could not be read and were left out:") + zr::MtEdiFileList(r.unreadable);
    }
    if (!r.notes.isEmpty()) {
        if (!text.isEmpty())
            text += QStringLiteral("\n\n");
        text += QStringLiteral("Parts of these files could not be used:") + zr::MtEdiFileList(r.notes);
    }
    if (!text.isEmpty())
        zr::ZrMessageBox::Show(text, CMainFrame::AppTitle(), QMessageBox::Ok,
                               r.outcome == MtEdiImportResult::Cancelled ? QMessageBox::Information
                                                                         : QMessageBox::Warning,
                               this);
}
