/*
 * Lets the user pick a colour bar and a file name, then has the writer of the colour files produce
 * it. The constructor copies the bars into the combo box in their own order, so the box's index is
 * the link back to the list. The typed name and the folder are kept apart: browsing fills both,
 * typing changes only the name, and OK joins them again. OK stops at the first test that fails and
 * leaves the dialog open with its entries.
 */
#include "map/dialogs/CDlgColorSaveAs.h"

#include "app/CMainFrame.h"
#include "map/dialogs/MapDialogText.h"
#include "platform/ui/ZrUiSeams.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using zr::mapdlg::Tr;

CDlgColorSaveAs::CDlgColorSaveAs(std::vector<zr::ColorLegendEntry> legends, QWidget* parent)
    : CZoralDialogEx(parent), m_legends(std::move(legends))
{
    setWindowTitle(Tr("Save Color Template as", "颜色模板另存为"));
    SetHelpPath(
        QStringLiteral("help\\Zoral Help.chm::MapFolder\\PrimaryMenuFolder\\ColorTemplateTransformation.htm"));
    // Read here so that a caller's SetPalette, which can only come later, replaces it.
    zr::ReadPalette(zr::PaletteFilePath(true), m_palette);

    m_legend = new QComboBox(this);
    m_legend->setToolTip(Tr("The grid colour bar to export", "要导出的网格色标"));
    SetControlId(m_legend, 2169);
    // The items keep the order of m_legends, because OnOK uses the combo index as an index into
    // that vector; a sorted list would export the wrong bar.
    for (const zr::ColorLegendEntry& l : m_legends)
        m_legend->addItem(l.name);
    if (m_legend->count() > 0)
        m_legend->setCurrentIndex(0);
    m_file = new QLineEdit(this);
    m_file->setToolTip(Tr("The colour file to write; its extension chooses the format (vel, clr, lvl, tbl)",
                          "要写出的颜色文件，扩展名决定格式（vel、clr、lvl、tbl）"));
    SetControlId(m_file, 2170);
    m_browse = new QPushButton(Tr("Browse", "浏览"), this);
    m_browse->setToolTip(Tr("Choose the colour file and its format", "选择颜色文件及其格式"));
    SetControlId(m_browse, 2093);

    auto label = [this](const QString& text, QWidget* buddy) {
        auto* l = new QLabel(text, this);
        l->setBuddy(buddy);
        return l;
    };
    auto* form = new QFormLayout;
    form->addRow(label(Tr("Grid Legend", "网格图例"), m_legend), m_legend);
    auto* fileRow = new QHBoxLayout;
    fileRow->addWidget(m_file, 1);
    fileRow->addWidget(m_browse);
    form->addRow(label(Tr("Output File", "输出文件"), m_file), fileRow);

    auto* buttons = new QDialogButtonBox(this);
    QPushButton* ok = buttons->addButton(Tr("OK", "确定"), QDialogButtonBox::AcceptRole);
    ok->setToolTip(Tr("Write the colour file", "写出颜色文件"));
    ok->setDefault(true);
    QPushButton* cancel = buttons->addButton(Tr("Cancel", "取消"), QDialogButtonBox::RejectRole);
    cancel->setToolTip(Tr("Close without writing", "不写出直接关闭"));
    // The button box's own accepted signal is left unconnected, so a press of OK closes the dialog
    // only where OnOK calls accept().
    connect(ok, &QPushButton::clicked, this, [this] { OnOK(); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_browse, &QPushButton::clicked, this, [this] { OnBrowse(); });

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);
    setMinimumWidth(420);
}

void CDlgColorSaveAs::OnBrowse()
{
    const QString start = m_folder.isEmpty() ? m_file->text() : QDir(m_folder).filePath(m_file->text());
    const QString chosen = zr::ZrFilePicker::GetSaveFileName(
        Tr("Save Color", "保存颜色"), start,
        QStringLiteral("MapGIS VEl (*.vel);;Surfer CLR (*.clr);;Surfer LVL (*.lvl);;Zoral TBL (*.tbl)"), this);
    // A cancelled picker gives an empty name; the field and the folder then keep what they had.
    if (chosen.isEmpty())
        return;
    const QFileInfo info(chosen);
    m_file->setText(info.fileName());
    // On Windows, picking D:/maps/bar.clr puts "bar.clr" in the field and "D:\maps\" in m_folder.
    m_folder = QDir::toNativeSeparators(info.absolutePath() + QLatin1Char('/'));
}

bool CDlgColorSaveAs::OnOK()
{
    // The checks are registered anew on each press, since the dialog can stay open and OnOK run
    // again.
    ClearCheckSet();
    AddCheckComboBox(m_legend, kTextNotEmpty, true);
    AddCheckEditBox(m_file, kTextNotEmpty, true);
    if (!CheckControlSet())
        return false;
    const QString name = m_file->text().trimmed();
    const QString path = m_folder.isEmpty() ? name : QDir(m_folder).filePath(name);
    // The format comes from the name in the field, not from the filter chosen in OnBrowse, which
    // is not kept. It is tested before the question about replacing, so that nobody is asked about
    // a file that will not be written.
    const zr::ColorFileFormat format = zr::ColorFileFormatOf(name);
    if (format == zr::ColorFileFormat::Unknown) {
        zr::ZrMessageBox::Show(Tr("The corresponding format was not found, please enter it again!",
                                  "未找到对应的格式，请重新输入！"),
                               CMainFrame::AppTitle(), QMessageBox::Ok, QMessageBox::Warning, this);
        return false;
    }
    if (QFileInfo::exists(path)
        && !zr::ZrMessageBox::AskYesNo(Tr("The file already exists, Whether to replace it?",
                                          "文件已存在，是否替换？"),
                                       Tr("Tip!", "提示！"), this))
        return false;
    const int index = m_legend->currentIndex();
    // The negative test must come first: as a size_t, the -1 of an empty combo box would be a huge
    // number.
    if (index < 0 || size_t(index) >= m_legends.size())
        return false;
    const zr::ColorLegendEntry& legend = m_legends[size_t(index)];
    if (legend.colours.empty()) {
        zr::ZrMessageBox::Show(Tr("Version upgrade, please redraw the color bar of grid!",
                                  "版本升级，请重新绘制网格色标！"),
                               CMainFrame::AppTitle(), QMessageBox::Ok, QMessageBox::Warning, this);
        return false;
    }
    // A file that cannot be created is passed over without a word, as the
    // other exports of the map do; the dialog still closes.
    if (zr::WriteColorFile(path, format, legend, m_palette))
        m_written = path;
    accept();
    // accept() has run whether or not the write succeeded, so the dialog's result code does not
    // tell them apart. In a fresh dialog m_written is empty after a failed write, and this is what
    // the caller gets to know.
    return !m_written.isEmpty();
}
