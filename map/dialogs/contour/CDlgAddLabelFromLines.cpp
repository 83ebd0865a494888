/*
 * Lets the user write labels on a contour layer wherever the lines of a second layer cross its
 * contours. The document and the settings file must be set before Initialize, which lists the
 * page's layers by name and then fills the fields. OK leads through accept to OnOK, which checks
 * the input, finds both layers again by name, records the contour layer in the history and hands
 * the work to EditLabels. The field values are remembered only after that edit, and a false from
 * OnOK keeps the dialog open.
 */
#include "map/dialogs/contour/CDlgAddLabelFromLines.h"

#include "database/tools/frame/ZrToolButtons.h"
#include "map/dialogs/MapDialogText.h"
#include "map/items/CContour.h"
#include "map/model/CBaseGroup.h"
#include "map/model/MapGroupType.h"
#include "map/model/ZrBasemap.h"
#include "map/model/ZrHtyStack.h"
#include "map/view/CMapDoc.h"
#include "map/view/MapEditScope.h"
#include "platform/ui/ZrUiSeams.h"

#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include <optional>

using zr::mapdlg::Tr;

namespace {

constexpr int kLabelSpaceMax = 10;

void LabelFromLinesShow(const QString& text, QWidget* parent)
{
    zr::ZrMessageBox::Show(text, QStringLiteral("Tip!"), QMessageBox::Ok, QMessageBox::Warning, parent);
}

} // namespace

// Builds the controls only; the layer lists and the number fields stay empty until Initialize.
CDlgAddLabelFromLines::CDlgAddLabelFromLines(QWidget* parent) : CZoralDialogEx(parent)
{
    setWindowTitle(Tr("Add Contour Labels Based on Contours", "根据线条添加等值线标注"));
    SetHelpPath(QStringLiteral(
        "help\\Zoral Help.chm::MapFolder\\SecondaryMenuFolder\\ContoursFolder\\LabelAccordingASetOfContours.htm"));

    m_contour = new QComboBox(this);
    m_line = new QComboBox(this);
    m_spacing = new QLineEdit(this);
    m_size = new QLineEdit(this);
    m_decimals = new QLineEdit(this);
    m_contour->setToolTip(Tr("The contour layer whose lines are labelled", "要标注的等值线图层"));
    m_line->setToolTip(Tr("The layer of guide lines: a label goes wherever one of its lines crosses a contour",
                          "引导线图层：其线条与等值线相交处添加标注"));
    m_spacing->setToolTip(Tr("0 or 1 labels every level a guide line crosses; N labels every (N + 1)-th level "
                             "from the lowest (0 to 10)",
                             "0或1标注引导线穿过的每一条等值线；N表示从最低值起每隔N条标注一条（0到10）"));
    m_size->setToolTip(Tr("Height of the label text, in millimetres", "标注文字的高度（毫米）"));
    m_decimals->setToolTip(Tr("Decimal places of the level values written", "标注数值的小数位数"));
    m_contour->setMinimumWidth(220);
    SetControlId(m_contour, 1938);
    SetControlId(m_line, 1478);
    SetControlId(m_spacing, 2581);
    SetControlId(m_size, 2112);
    SetControlId(m_decimals, 2113);

    auto* form = new QFormLayout;
    auto row = [this, form](const QString& text, QWidget* field) {
        auto* l = new QLabel(text, this);
        l->setBuddy(field);
        form->addRow(l, field);
    };
    row(Tr("Contour Layer", "等值线图层"), m_contour);
    row(Tr("Line Layer", "线图层"), m_line);
    row(Tr("Label Spacing", "标注间隔"), m_spacing);
    row(Tr("Label Size(mm)", "标注大小(毫米)"), m_size);
    row(Tr("Label Decimal Places", "标注小数位数"), m_decimals);

    auto* buttons = zrtool::MakeToolButtons(this, Tr("Label the contours where the lines cross them",
                                                     "在线条与等值线相交处添加标注"));
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);
}

// The page is read from the document once, here. A null document clears both pointers, so
// Initialize lists no layers and OnOK returns false.
void CDlgAddLabelFromLines::SetMapDocument(zr::CMapDoc* doc)
{
    m_doc = doc;
    m_page = doc ? doc->GetBasemap() : nullptr;
}

void CDlgAddLabelFromLines::SetSettingsFile(const QString& iniPath, const QString& projectFolder)
{
    m_settings = zr::mapdlg::MapDialogSettings(iniPath, SettingsSection(), projectFolder);
}

void CDlgAddLabelFromLines::Initialize()
{
    m_contour->clear();
    m_line->clear();
    // Only contour layers can be labelled; every other layer may hold guides.
    for (int i = 0; m_page && i < m_page->GetGroupCount(); ++i) {
        const zr::model::CBaseGroup* g = m_page->GetGroupAt(i);
        if (!g)
            continue;
        // The type tag and the class must both match, because OnOK casts the chosen layer to
        // CContour again. A layer that meets only one of the two is listed as a guide.
        const bool contour = g->type == zr::model::kGroupTypeContour &&
                             dynamic_cast<const zr::items::CContour*>(g) != nullptr;
        (contour ? m_contour : m_line)->addItem(g->GetName());
    }
    // Index -1 leaves an empty list without a selection, so its text is empty when OnOK checks it.
    m_contour->setCurrentIndex(m_contour->count() > 0 ? 0 : -1);
    m_line->setCurrentIndex(m_line->count() > 0 ? 0 : -1);
    // By the rule in the tooltip, 4 labels every fifth crossed level: the first, the sixth, the
    // eleventh and so on.
    m_spacing->setText(QStringLiteral("4"));
    m_size->setText(QStringLiteral("2"));
    m_decimals->setText(QStringLiteral("0"));

    // Remembered values come after the defaults so that they win, and after the lists are filled
    // because a selection needs its item to be there.
    m_settings.ApplySelection(m_contour, QStringLiteral("Contour"));
    m_settings.ApplySelection(m_line, QStringLiteral("Line"));
    m_settings.ApplyText(m_spacing, QStringLiteral("LabelSpace"));
    m_settings.ApplyText(m_size, QStringLiteral("LabelSize"));
    m_settings.ApplyText(m_decimals, QStringLiteral("LabelDecimals"));
}

// The input checks all come before the page is touched, so a refused value changes neither the map
// nor the settings.
bool CDlgAddLabelFromLines::OnOK()
{
    // OnOK can run several times in one dialog, so the checks of the previous attempt are dropped
    // before they are added again.
    ClearCheckSet();
    AddCheckComboBox(m_contour, kTextNotEmpty, true);
    AddCheckComboBox(m_line, kTextNotEmpty, true);
    AddCheckEditBox(m_spacing, kInteger, true);
    AddCheckEditBox(m_size, kPositiveReal, true);
    AddCheckEditBox(m_decimals, kInteger, true);
    if (!CheckControlSet())
        return false;
    if (!m_page)
        return false;

    const QString contourName = m_contour->currentText();
    const QString lineName = m_line->currentText();
    // Read as 64 bits so that the range check sees large input: 3000000000 is refused here, while
    // toInt would turn it into 0 and let it pass.
    const qlonglong spacing = m_spacing->text().trimmed().toLongLong();
    const double size = m_size->text().trimmed().toDouble();
    const int decimals = m_decimals->text().trimmed().toInt();
    if (decimals < 0) {
        LabelFromLinesShow(Tr("The number of decimal places must be an integer greater than or equal to 0!",
                              "小数位数必须是大于或等于0的整数！"),
                           this);
        return false;
    }
    if (spacing < 0 || spacing > kLabelSpaceMax) {
        LabelFromLinesShow(Tr("The label interval is set incorrectly! The setting range is 0-10!",
                              "标注间隔设置错误！设置范围为0-10！"),
                           this);
        return false;
    }

    {
        // No render reads the page while it changes; leaving the scope
        // renders the document's views once.
        std::optional<zr::MapEditScope> scope;
        // The scope needs a document; without one the page is edited with no scope around it.
        if (m_doc)
            scope.emplace(m_doc);
        auto* before = dynamic_cast<zr::items::CContour*>(m_page->FindGroup(contourName));
        const zr::model::CBaseGroup* lines = m_page->FindGroup(lineName);
        // Null means that no layer of that name, or no contour layer, is on the page any more. A
        // layer cannot serve as its own guide.
        if (!before || !lines || before == lines)
            return false;
        // Recorded before the edit, so that the history holds the layer without the new labels.
        // From here on the old pointer must not be edited, hence the second lookup.
        if (zr::model::ZrHtyStack* history = m_page->GetHistory())
            history->RecordModifyGroup(before);
        // The history keeps the layer as it was; a copy now stands in the page.
        auto* contour = dynamic_cast<zr::items::CContour*>(m_page->FindGroup(contourName));
        if (!contour)
            return false;
        // The question goes in as a callback, which leaves it to EditLabels whether to ask. The
        // cast loses nothing, as the spacing is already known to be 0 to 10.
        contour->EditLabels(lines, int(spacing), size, decimals, [this] {
            return zr::ZrMessageBox::AskYesNo(
                Tr("Whether to clear past label?\n(Repeating custom label without clearing past label may cause "
                   "errors!)",
                   "是否清除以前的标注？\n（不清除以前的标注而重复自定义标注可能导致错误！）"),
                QStringLiteral("Tip!"), this);
        });
        // Set inside the scope, so the document is already marked as modified when the views are
        // rendered.
        if (m_doc)
            m_doc->SetModifiedFlag(true);
    }

    // The keys must stay the same as those read in Initialize, or the values are not found again.
    m_settings.SetText(QStringLiteral("Contour"), contourName);
    m_settings.SetText(QStringLiteral("Line"), lineName);
    m_settings.SetText(QStringLiteral("LabelSpace"), m_spacing->text().trimmed());
    m_settings.SetText(QStringLiteral("LabelSize"), m_size->text().trimmed());
    m_settings.SetText(QStringLiteral("LabelDecimals"), m_decimals->text().trimmed());
    m_settings.Write();
    return true;
}

void CDlgAddLabelFromLines::accept()
{
    if (OnOK())
        CZoralDialogEx::accept();
}
