/*
 * Collects a view and a name for a new layer and notes whether the name is already taken; the page
 * is only read here, never changed. Initialize puts the remembered inputs into the controls, and
 * accept closes the dialog only once OnOK has passed them. The results behind the getters are set
 * at the end of OnOK, so they stay empty and false until an OK succeeds. The page must outlive the
 * dialog or be null, in which case no name counts as taken.
 */
#include "map/dialogs/edit/CDlgNewGroup.h"

#include "database/tools/frame/ZrToolButtons.h"
#include "map/dialogs/MapDialogText.h"
#include "map/model/ZrBase.h"
#include "map/model/ZrBasemap.h"
#include "platform/ui/ZrUiSeams.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

using zr::mapdlg::Tr;

namespace {
const QString kNewGroupSection = QStringLiteral("NEW_GROUP");
} // namespace

CDlgNewGroup::CDlgNewGroup(const zr::model::ZrBase* page, QWidget* parent) : CZoralDialogEx(parent), m_page(page)
{
    setWindowTitle(Tr("Create a New Layer", "新建图层"));
    SetHelpPath(QStringLiteral(
        "help\\Zoral Help.chm::MapFolder\\SecondaryMenuFolder\\CADFolder\\CreateANewLayer.htm"));
    m_viewList = new QComboBox(this);
    // The page's own view names: data, shown as stored.
    m_viewList->addItems({zr::model::kViewBaseMap, zr::model::kViewData});
    // Starts without a choice; Initialize selects a view only when the remembered name matches an
    // entry.
    m_viewList->setCurrentIndex(-1);
    m_nameEdit = new QLineEdit(this);
    m_nameEdit->setMinimumWidth(220);
    SetControlId(m_viewList, 1876);
    SetControlId(m_nameEdit, 1875);

    auto* form = new QFormLayout;
    auto row = [this, form](const QString& text, QWidget* field) {
        auto* l = new QLabel(text, this);
        l->setBuddy(field);
        form->addRow(l, field);
    };
    row(Tr("View", "视图"), m_viewList);
    row(Tr("New Layer Name", "新图层名称"), m_nameEdit);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(zrtool::MakeToolButtons(this, Tr("Create the layer", "创建图层")));
}

void CDlgNewGroup::SetSettingsFile(const QString& iniPath, const QString& projectFolder)
{
    m_settings = zr::mapdlg::MapDialogSettings(iniPath, kNewGroupSection, projectFolder);
}

void CDlgNewGroup::Initialize()
{
    m_nameEdit->setText(m_settings.Text(QStringLiteral("GroupName")));
    const QString view = m_settings.Text(QStringLiteral("ViewName"));
    // findText gives -1 for a name not in the list, so a stale or differently cased view name
    // leaves the box without a choice, just as an empty one does.
    m_viewList->setCurrentIndex(view.isEmpty() ? -1 : m_viewList->findText(view, Qt::MatchExactly | Qt::MatchCaseSensitive));
}

bool CDlgNewGroup::OnOK()
{
    // Trimming serves only this test: a name of blanks is refused, but " Roads" goes to FindGroup
    // and into the result with its leading blank.
    if (m_nameEdit->text().trimmed().isEmpty()) {
        zr::ZrMessageBox::Show(Tr("Please input the layer name!", "请输入图层名称！"));
        m_nameEdit->setFocus();
        return false;
    }
    ClearCheckSet();
    AddCheckComboBox(m_viewList, kInteger, true);
    AddCheckEditBox(m_nameEdit, kTextNotEmpty, true);
    if (!CheckControlSet())
        return false;
    // The name is used as typed.
    const QString name = m_nameEdit->text();
    const bool exists = m_page && m_page->FindGroup(name) != nullptr;
    // Answering No returns before any result or setting is touched, so the last accepted inputs
    // stay remembered while the user types another name.
    if (exists &&
        !zr::ZrMessageBox::AskYesNo(Tr("This layer already exists, do you want to replace it", "该图层已存在，是否替换？"),
                                    Tr("Create a new layer", "新建图层"), this)) {
        m_nameEdit->setFocus();
        return false;
    }
    m_viewName = m_viewList->currentText();
    m_layerName = name;
    m_replaces = exists;
    m_settings.SetText(QStringLiteral("ViewName"), m_viewName);
    m_settings.SetText(QStringLiteral("GroupName"), m_layerName);
    m_settings.Write();
    return true;
}

void CDlgNewGroup::accept()
{
    if (OnOK())
        CZoralDialogEx::accept();
}
