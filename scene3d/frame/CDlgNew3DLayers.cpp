/*
 * Asks for the kind of a new 3-D layer and gives its type code back to the caller. One table feeds
 * the list: its row order gives the position, and each item carries its type code as data. The two
 * numbers must not be mixed, since the position goes into the settings file and the code goes to
 * the caller. The constructor settles the settings path, builds the controls and ends with
 * OnInitDialog, which restores the stored position; OnOK checks the selection, sets the code and
 * stores the position. Without a settings path the dialog still works but remembers nothing.
 */
#include "scene3d/frame/CDlgNew3DLayers.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>

#include "platform/ini/ZrIni.h"
#include "platform/text/ZrLanguage.h"

namespace zr::scene3d {

namespace {

QString LayersMsg(const char* english, const char* chinese)
{
    return IsEnglish() ? QString::fromUtf8(english) : QString::fromUtf8(chinese);
}

// The type code does not follow the row: row 2 is "3D Line" with code 8, row 3 is "3D Contour"
// with code 2. As the row is what gets stored, inserting or moving one changes what an existing
// settings file selects.
struct NewLayerKind {
    const char* english;
    const char* chinese;
    int layerType;
};
// In list order; the trailing blank of "3D Labeling " is the program's text.
constexpr NewLayerKind kNewLayerKinds[] = {
    {"3D Surface", "三维曲面", 0},
    {"3D Point Symbol", "三维点符号", 1},
    {"3D Line", "三维线", 8},
    {"3D Contour", "三维等值线", 2},
    {"3D Voxel Map Loading", "三维体素加载", 3},
    {"3D Isosurface", "三维等值面", 4},
    {"3D Slice", "三维切片", 5},
    {"3D Thick-Slice", "三维厚切片", 12},
    {"3D Threshold", "三维阈值", 6},
    {"3D Chair Clipping", "三维椅状剖切", 7},
    {"3D image", "三维图像", 11},
    {"3D Drillhole Trace", "三维钻孔轨迹", 13},
    {"3D Vector Body", "三维矢量体", 16},
    {"3D Vector Surface", "三维矢量面", 17},
    {"3D Slice Along Line", "三维沿线切片", 18},
    {"3D Labeling ", "三维标注", 19},
    {"Load Interface", "加载界面", 21},
};

const QString kNewLayersSection = QStringLiteral("New3DLayers");
const QString kNewLayersKey = QStringLiteral("LayerType");

// The static sits inside the function, so it exists at first use whatever the order in which the
// statics of other files are set up.
std::function<QString()>& LayersSettingsSource()
{
    static std::function<QString()> source;
    return source;
}

} // namespace

void CDlgNew3DLayers::SetSettingsPathSource(std::function<QString()> source)
{
    LayersSettingsSource() = std::move(source);
}

CDlgNew3DLayers::CDlgNew3DLayers(QWidget* parent, const QString& settingsIni)
    : CZoralDialogEx(parent), m_ini(settingsIni)
{
    // A path given by the caller wins. The source is tested before the call because calling an
    // empty std::function throws.
    if (m_ini.isEmpty() && LayersSettingsSource())
        m_ini = LayersSettingsSource()();
    setObjectName(QStringLiteral("CDlgNew3DLayers"));
    setWindowTitle(LayersMsg("New 3D Layer", "新建三维图层"));
    SetHelpPath(QStringLiteral("help\\Zoral Help.chm::3DFolder\\Create3DLayer.htm"));

    auto* grid = new QGridLayout(this);
    auto* label = new QLabel(LayersMsg("Layer Type", "图层类型"), this);
    m_list = new QComboBox(this);
    m_list->setObjectName(QStringLiteral("LayerType"));
    m_list->setToolTip(LayersMsg("The kind of layer to create", "要创建的图层类型"));
    label->setBuddy(m_list);
    SetControlId(m_list, 1613);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Help,
                                         this);
    QPushButton* ok = buttons->button(QDialogButtonBox::Ok);
    ok->setText(LayersMsg("OK", "确定"));
    ok->setToolTip(LayersMsg("Create a layer of this kind", "创建此类型的图层"));
    ok->setIcon(style()->standardIcon(QStyle::SP_DialogOkButton));
    QPushButton* cancel = buttons->button(QDialogButtonBox::Cancel);
    cancel->setText(LayersMsg("Cancel", "取消"));
    cancel->setToolTip(LayersMsg("Close without creating", "不创建并关闭"));
    cancel->setIcon(style()->standardIcon(QStyle::SP_DialogCancelButton));
    QPushButton* help = buttons->button(QDialogButtonBox::Help);
    help->setText(LayersMsg("Help", "帮助"));
    help->setToolTip(LayersMsg("Open the help topic", "打开帮助主题"));
    help->setIcon(style()->standardIcon(QStyle::SP_DialogHelpButton));

    grid->addWidget(label, 0, 0);
    grid->addWidget(m_list, 0, 1);
    grid->addWidget(buttons, 1, 0, 1, 2);
    grid->setColumnStretch(1, 1);

    connect(buttons, &QDialogButtonBox::accepted, this, &CDlgNew3DLayers::OnOK);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(buttons, &QDialogButtonBox::helpRequested, this, &CZoralDialogEx::ShowHelp);
    // Comes last, since it fills the list made above.
    OnInitDialog();
}

void CDlgNew3DLayers::OnInitDialog()
{
    // Emptied first, so that a second call does not double the entries.
    m_list->clear();
    for (const NewLayerKind& kind : kNewLayerKinds)
        m_list->addItem(LayersMsg(kind.english, kind.chinese), kind.layerType);
    m_list->setCurrentIndex(0);
    if (m_ini.isEmpty())
        return;
    // Read as text first, to tell a missing entry, which leaves the first kind selected, from a
    // stored one.
    const QString stored = GetPrivateProfileString(kNewLayersSection, kNewLayersKey, QString(), m_ini);
    if (stored.isEmpty())
        return;
    // A position outside the list leaves nothing selected.
    const int position = GetPrivateProfileInt(kNewLayersSection, kNewLayersKey, -1, m_ini);
    // With 17 kinds, 0 to 16 are accepted; 17 or -1 clears the selection, so the user has to
    // choose afresh before OnOK lets the dialog close.
    m_list->setCurrentIndex(position >= 0 && position < m_list->count() ? position : -1);
}

bool CDlgNew3DLayers::OnOK()
{
    // The set is emptied first, so that repeated tries do not pile up checks of the same box.
    ClearCheckSet();
    AddCheckComboBox(m_list, kTextNotEmpty, true);
    if (!CheckControlSet())
        return false;
    const int position = m_list->currentIndex();
    // Choosing "3D Line" makes LayerType() 8 and writes position 2.
    m_layerType = m_list->itemData(position).toInt();
    if (!m_ini.isEmpty())
        WritePrivateProfileInt(kNewLayersSection, kNewLayersKey, position, m_ini);
    accept();
    return true;
}

} // namespace zr::scene3d
