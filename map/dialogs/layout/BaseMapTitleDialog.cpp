/*
 * Moves title-block texts between line edits and the project's settings, and records how the
 * dialog was closed. A derived dialog registers its edits through AddText; Initialize and
 * OnComplete then walk that same list to load and store them. SetSettingsFile has to come before
 * Initialize, which reads from that place. Callers learn the outcome from ResultCode, as accept()
 * alone does not tell finishing from going back.
 */
#include "map/dialogs/layout/BaseMapTitleDialog.h"

#include "map/dialogs/MapDialogText.h"
#include "map/dialogs/document/BaseMapWizard.h"
#include "map/dialogs/layout/BaseMapDialogParts.h"
#include "platform/ui/ZrUiSeams.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>

using zr::mapdlg::Tr;

namespace zr::layout {

BaseMapTitleDialog::BaseMapTitleDialog(int inWizard, QWidget* parent)
    : CZoralDialogEx(parent), m_inWizard(inWizard != 0), m_result(document::kTitleCancel)
{
}

BaseMapTitleDialog::~BaseMapTitleDialog() = default;

void BaseMapTitleDialog::SetSettingsFile(const QString& iniPath, const QString& projectFolder)
{
    m_iniPath = iniPath;
    m_projectFolder = projectFolder;
}

mapdlg::MapDialogSettings BaseMapTitleDialog::OpenSettings() const
{
    // Read afresh each time: the other title-block dialog, or an earlier
    // run, may have written the section since.
    return mapdlg::MapDialogSettings(m_iniPath, kMapLabelSection, m_projectFolder);
}

QLineEdit* BaseMapTitleDialog::AddText(QFormLayout* form, const QString& label, const QString& key)
{
    auto* edit = new QLineEdit(this);
    edit->setMaxLength(kTitleTextMaxChars);
    edit->setMinimumWidth(200);
    form->addRow(label, edit);
    // Being in this list is what gets an edit loaded, stored and found by TextEdit, so an edit
    // created without AddText takes no part in any of these.
    m_texts.push_back({key, edit});
    return edit;
}

QLineEdit* BaseMapTitleDialog::TextEdit(const QString& key) const
{
    for (const Text& t : m_texts)
        if (t.key == key)
            return t.edit;
    return nullptr;
}

QHBoxLayout* BaseMapTitleDialog::MakeButtonRow(QPushButton* extra)
{
    m_previous = MakeLayoutButton(this, Tr("<Previous", "<上一步"),
                                  Tr("Back to the detail settings", "返回详细设置"), QStyle::SP_ArrowBack);
    m_complete = MakeLayoutButton(this, Tr("Complete", "完成"), Tr("Keep the texts and draw", "保存文字并绘制"),
                                  QStyle::SP_DialogApplyButton);
    // MakeLayoutButton turns autoDefault off, so "Complete" is made the default explicitly and
    // Enter presses it.
    m_complete->setDefault(true);
    m_complete->setAutoDefault(true);
    QPushButton* cancel = MakeLayoutButton(this, Tr("Cancel", "取消"), Tr("Close without changes", "不做修改并关闭"),
                                           QStyle::SP_DialogCancelButton);
    QPushButton* help = MakeLayoutButton(this, Tr("Help", "帮助"), Tr("Show the help of this tool", "显示本工具的帮助"),
                                         QStyle::SP_DialogHelpButton);
    // Outside the wizard the button still exists, just hidden, so PreviousButton() is not null
    // once the row is built.
    m_previous->setVisible(m_inWizard);
    auto* row = new QHBoxLayout;
    row->addWidget(m_previous);
    row->addStretch(1);
    if (extra)
        row->addWidget(extra);
    row->addWidget(m_complete);
    row->addWidget(cancel);
    row->addWidget(help);
    connect(m_previous, &QPushButton::clicked, this, [this] { OnPrevious(); });
    connect(m_complete, &QPushButton::clicked, this, [this] { OnComplete(); });
    connect(cancel, &QPushButton::clicked, this, [this] { reject(); });
    connect(help, &QPushButton::clicked, this, [this] { ShowHelp(); });
    return row;
}

void BaseMapTitleDialog::Initialize()
{
    // The wizard reuses the dialog within a run, so a kTitleBack left from the last visit must not
    // linger.
    m_result = document::kTitleCancel;
    const mapdlg::MapDialogSettings settings = OpenSettings();
    // The file may hold more than an edit takes: a stored text of 42 characters is shown as its
    // first 30.
    for (const Text& t : m_texts)
        t.edit->setText(settings.Text(t.key).left(kTitleTextMaxChars));
}

bool BaseMapTitleDialog::OnComplete()
{
    if (!CheckInputs())
        return false;
    mapdlg::MapDialogSettings settings = OpenSettings();
    for (const Text& t : m_texts)
        settings.SetText(t.key, t.edit->text().left(kTitleTextMaxChars));
    // Called before Write so that the derived dialog's values go out in the same write as the
    // texts.
    StoreExtra(settings);
    // The placement reads the texts back from the file: texts that did not
    // reach it would put an old title block on the map.
    if (settings.IsOpen() && !settings.Write()) {
        ZrMessageBox::Warning(Tr("The title block texts could not be saved in the map settings file!",
                                 "图签文字无法保存到地图设置文件!"),
                              QStringLiteral("Tip!"), this);
        // The dialog stays open with the typed texts still in the edits and m_result still
        // kTitleCancel.
        return false;
    }
    // Set before closing, because closing emits `finished`, whose handlers read ResultCode(). The
    // base accept() is named explicitly: the override calls OnComplete and would recurse.
    m_result = document::kTitleFinish;
    CZoralDialogEx::accept();
    return true;
}

void BaseMapTitleDialog::OnPrevious()
{
    // Goes round the override of accept(), so nothing is checked or stored.
    m_result = document::kTitleBack;
    CZoralDialogEx::accept();
}

void BaseMapTitleDialog::accept()
{
    // Any accept(), such as one from Enter, thus passes the same checks and storing as the button.
    OnComplete();
}

void BaseMapTitleDialog::reject()
{
    m_result = document::kTitleCancel;
    CZoralDialogEx::reject();
}

} // namespace zr::layout
