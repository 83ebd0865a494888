/*
 * Two small dialogs that ask for settings when several files are imported: the type and numbering
 * of the lines made, and the column whose value names the lines. The constructors fill the
 * controls from the values passed in. The choices are stored only in accept(), after its checks
 * pass, so a cancelled or refused dialog leaves the members as they were.
 */
#include "import/wizard/CDlgImportAsciiBatchDialogs.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QIntValidator>
#include <QLineEdit>
#include <QPushButton>

#include "platform/ui/ZrUiSeams.h"

namespace {

QDialogButtonBox* OkCancel(QDialog* dlg)
{
    auto* box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dlg);
    box->button(QDialogButtonBox::Ok)->setToolTip(QObject::tr("Take these settings"));
    box->button(QDialogButtonBox::Cancel)->setToolTip(QObject::tr("Close without changing anything"));
    // QDialog::accept is virtual, so connecting to the base method still runs the checks in the
    // accept() of each dialog below.
    QObject::connect(box, &QDialogButtonBox::accepted, dlg, &QDialog::accept);
    QObject::connect(box, &QDialogButtonBox::rejected, dlg, &QDialog::reject);
    return box;
}

} // namespace

CDlgImportAsciiThreeBatch_UserLine::CDlgImportAsciiThreeBatch_UserLine(const QString& type, int start, int increment,
                                                                       QWidget* parent)
    : CZoralDialogEx(parent), m_type(type), m_start(start), m_increment(increment)
{
    setWindowTitle(tr("Custom Line Type"));
    setMinimumWidth(340);
    SetHelpPath(QStringLiteral("help\\Zoral Help.chm::DatabaseFolder\\ImportFolder\\CustomLineType.htm"));
    auto* form = new QFormLayout(this);
    m_typeCombo = new QComboBox(this);
    const QStringList types{QStringLiteral("Line"),  QStringLiteral("Base"),    QStringLiteral("Tie"),
                            QStringLiteral("Test"),  QStringLiteral("Trend"),   QStringLiteral("Special"),
                            QStringLiteral("Defined")};
    m_typeCombo->addItems(types);
    // Stays 0, which is "Line", when the given type matches none of the entries. Case is ignored,
    // so "tie" selects entry 2.
    int index = 0;
    for (int i = 0; i < types.size(); ++i)
        if (types[i].compare(type, Qt::CaseInsensitive) == 0)
            index = i;
    m_typeCombo->setCurrentIndex(index);
    m_typeCombo->setToolTip(tr("Type of the lines made, one per file"));
    form->addRow(tr("Line Type"), m_typeCombo);
    m_startEdit = new QLineEdit(QString::number(start), this);
    // The validator has no bounds, so negative numbers can be typed. It also lets the field be
    // empty or hold just "-" for a while, which is why accept() parses the text again.
    m_startEdit->setValidator(new QIntValidator(this));
    m_startEdit->setToolTip(tr("Number of the first file's line"));
    form->addRow(tr("Starting Line"), m_startEdit);
    m_incrementEdit = new QLineEdit(QString::number(increment), this);
    m_incrementEdit->setValidator(new QIntValidator(this));
    m_incrementEdit->setToolTip(tr("Added to the line number for each following file"));
    form->addRow(tr("Line Number Increment"), m_incrementEdit);
    form->addRow(OkCancel(this));
}

void CDlgImportAsciiThreeBatch_UserLine::accept()
{
    bool okStart = false, okInc = false;
    const int start = m_startEdit->text().trimmed().toInt(&okStart);
    const int inc = m_incrementEdit->text().trimmed().toInt(&okInc);
    // An increment that cannot be parsed is treated like one below 1: the message appears and the
    // dialog stays open. With 1 or more, the line numbers of following files rise and do not
    // repeat.
    if (!okInc || inc < 1) {
        zr::ZrMessageBox::Show(QStringLiteral("The increment of the line number cannot be less than 1"),
                               QStringLiteral("Tip!"), QMessageBox::Ok, QMessageBox::Information, this);
        return;
    }
    // Unlike the increment, a start that cannot be parsed is not refused; an empty field gives 0.
    m_start = okStart ? start : 0;
    m_increment = inc;
    m_type = m_typeCombo->currentText();
    CZoralDialogEx::accept();
}

CDlgImportAsciiThreeBatch_Channel::CDlgImportAsciiThreeBatch_Channel(const QStringList& names, int selected,
                                                                     QWidget* parent)
    : CZoralDialogEx(parent)
{
    setWindowTitle(tr("Set Line Column"));
    setMinimumWidth(340);
    SetHelpPath(QStringLiteral("help\\Zoral Help.chm::DatabaseFolder\\ImportFolder\\SetLineColumn.htm"));
    auto* form = new QFormLayout(this);
    m_combo = new QComboBox(this);
    m_combo->addItems(names);
    m_combo->setMinimumContentsLength(20);
    m_combo->setToolTip(tr("The column whose value names the lines"));
    // An index outside the list falls back to the first column: 5 with three names selects 0. With
    // no names the combo box keeps index -1, which accept() refuses.
    if (!names.isEmpty())
        m_combo->setCurrentIndex(selected > 0 && selected < names.size() ? selected : 0);
    form->addRow(tr("Line Column"), m_combo);
    form->addRow(OkCancel(this));
}

void CDlgImportAsciiThreeBatch_Channel::accept()
{
    // The box is not editable and selects an entry whenever it has one, so this case means that
    // the list of names was empty; the dialog can then only be cancelled.
    if (m_combo->currentIndex() < 0) {
        zr::ZrMessageBox::Show(QStringLiteral("Please select the line column!"), QStringLiteral("Tip!"),
                               QMessageBox::Ok, QMessageBox::Information, this);
        return;
    }
    m_selected = m_combo->currentIndex();
    CZoralDialogEx::accept();
}
