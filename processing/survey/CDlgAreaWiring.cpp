/*
 * Gathers survey areas in a dialog, lays survey lines over each and writes the result to a text
 * file or a database. CollectAreaParam turns the inputs into one parameter record, Layout computes
 * its rings and line pieces, and the add and modify handlers store the outcome. Two lists are kept
 * in step by index: m_rows holds the parameters and the preview's Areas() the geometry, and the
 * writers take both together. Build has to run before Initialize, which sets defaults, then the
 * remembered settings, then the table. OK works from the stored rows, so inputs that were merely
 * previewed are not written.
 */
#include "processing/survey/CDlgAreaWiring.h"

#include <QAbstractItemView>
#include <QColor>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSplitter>
#include <QStyle>
#include <QTableWidget>
#include <QTableWidgetItem>
#include <QVBoxLayout>

#include "coords/chooser/ZrCoordSystemChooser.h"
#include "database/columns/ZrDialogText.h"
#include "database/tools/frame/ZrToolButtons.h"
#include "database/tools/frame/ZrToolFrame.h"
#include "database/tools/statistics/ZrStatisticsSeams.h"
#include "libs/linedb/CZoralMath.h"
#include "libs/linedb/ProcessTools.h"
#include "libs/linedb/ZrDataBase.h"
#include "platform/paths/ZrPath.h"
#include "platform/text/ZrText.h"
#include "platform/ui/ZrColorButton.h"
#include "platform/ui/ZrUiSeams.h"
#include "processing/survey/AreaWiringSettings.h"
#include "processing/survey/CLineDeployment.h"
#include "processing/survey/LayoutOutput.h"

using zr::Lang;

namespace {

// Control ids of the dialog (CZoralDialogEx::GetDlgItem).
enum : int {
    kAwIdList = 2734,
    kAwIdSerial = 2417,
    kAwIdPolygon = 1296,
    kAwIdOpen = 2582,
    kAwIdCoordType = 2418,
    kAwIdCoordSystem = 2341,
    kAwIdSettings = 2342,
    kAwIdTask = 2321,
    kAwIdLineType = 1438,
    kAwIdLineStart = 2323,
    kAwIdLineIncr = 2325,
    kAwIdRefX = 2318,
    kAwIdRefY = 2319,
    kAwIdLocate = 2735,
    kAwIdAzimuth = 2317,
    kAwIdSpacing = 2320,
    kAwIdMinLength = 2322,
    kAwIdColor = 2739,
    kAwIdPreview = 2278,
    kAwIdAdd = 2265,
    kAwIdModify = 2266,
    kAwIdDelete = 2267,
    kAwIdSaveType = 1439,
    kAwIdFileName = 2254,
    kAwIdBrowse = 2737,
};

// Handed to ResetPreview after a row is added, modified or deleted, when the trial layout gives
// way to the stored areas.
constexpr std::uint32_t kAwResetPreviewColour = 0x000000FF; // RGB(255, 0, 0)

// Unpacks a colour with red in the low byte, the reverse of QRgb's order, so the value can't go
// straight into a QColor constructor. For example 0x000080FF gives red 255, green 128, blue 0.
// OnLineColor packs in the same order.
QColor AwColor(std::uint32_t c)
{
    return QColor(static_cast<int>(c & 0xFF), static_cast<int>((c >> 8) & 0xFF), static_cast<int>((c >> 16) & 0xFF));
}

// The folder part of a path, with its trailing '/', and the file name.
void AwSplitPath(const QString& path, QString& folder, QString& name)
{
    // Both separators count, and the later one wins, so a path that mixes them still splits at its
    // last component. "D:/survey/north.ply" gives "D:/survey/" and "north.ply". Without a
    // separator the folder is empty and the whole text is the name, so folder + name rebuilds the
    // input in both cases.
    const int slash = std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
    folder = slash < 0 ? QString() : path.left(slash + 1);
    name = slash < 0 ? path : path.mid(slash + 1);
}

// Translates a stored line type for display. The stored text itself stays English, so saved rows
// don't depend on the interface language.
QString AwLineTypeLabel(const QString& name)
{
    // Parallel to LineTypeNames(): the index found there is used here directly, so a type added or
    // moved in one list must be added or moved in the other. "Tie" is index 2 in both.
    static const char* const kChinese[] = {"测线", "基线", "切割线", "试验线", "趋势线", "特殊线", "自定义"};
    const int i = static_cast<int>(CDlgAreaWiring::LineTypeNames().indexOf(name));
    // An unknown type comes back unchanged, which also keeps the index below from being negative.
    if (i < 0 || zr::IsEnglish())
        return name;
    return QString::fromUtf8(kChinese[i]);
}

// The text serves twice: as the label beside the input, and as the field name CollectAreaParam
// registers with the check of that input.
QString AwRefLabel(bool geographic, bool x)
{
    if (geographic)
        return x ? Lang("Reference Point LON", "参考点经度") : Lang("Reference Point LAT", "参考点纬度");
    return x ? Lang("Reference Point X Coordinate", "参考点X坐标") : Lang("Reference Point Y Coordinate", "参考点Y坐标");
}

} // namespace

const QStringList& CDlgAreaWiring::LineTypeNames()
{
    // Built on the first call and then shared, so the returned reference stays valid after the
    // call. These texts are the combo's item data and go into AreaWiringParam::LineType; changing
    // one would stop rows saved earlier from matching in OnAreaListClick.
    static const QStringList names = {QStringLiteral("Line"), QStringLiteral("Base"),    QStringLiteral("Tie"),
                                      QStringLiteral("Test"), QStringLiteral("Trend"),   QStringLiteral("Special"),
                                      QStringLiteral("Defined")};
    return names;
}

// The widgets must exist before Initialize, which writes to them through the member pointers. The
// database pointer is kept but not owned; a null one leaves loading and saving without effect.
CDlgAreaWiring::CDlgAreaWiring(ZrDataBase* db, QWidget* parent) : CZoralDialogEx(parent), m_db(db)
{
    setWindowTitle(Lang("Layout Survey Lines", "测线布设"));
    setWindowFlag(Qt::WindowMaximizeButtonHint, true);
    SetHelpPath(QStringLiteral(
        "help\\Zoral Help.chm::DatabaseToolsFolder\\DataSelectionFolder\\SurveyAreaWiring.htm"));
    Build();
    Initialize();
    // Room for the preview beside the inputs.
    resize(sizeHint() + QSize(260, 0));
}

CDlgAreaWiring::~CDlgAreaWiring() = default;

// Creates the controls, arranges them and connects the signals last. It sets no input values; that
// is left to Initialize.
void CDlgAreaWiring::Build()
{
    // Makes a line edit with its control id and tooltip. The dialog is its parent and so deletes
    // it.
    const auto edit = [this](int id, const QString& tip, bool readOnly = false) {
        auto* e = new QLineEdit(this);
        SetControlId(e, id);
        e->setReadOnly(readOnly);
        e->setToolTip(tip);
        return e;
    };
    // SP_CustomBase stands for "no icon" here, so the default argument gives a plain text button.
    const auto button = [this](int id, const QString& text, const QString& tip,
                               QStyle::StandardPixmap icon = QStyle::SP_CustomBase) {
        auto* b = new QPushButton(text, this);
        SetControlId(b, id);
        b->setToolTip(tip);
        if (icon != QStyle::SP_CustomBase)
            b->setIcon(style()->standardIcon(icon));
        // Push buttons in a QDialog are auto-default unless told otherwise, and then Enter in a
        // line edit could press one of them, for example Add or Delete.
        b->setAutoDefault(false);
        return b;
    };

    // The rows.
    m_list = new QTableWidget(0, 7, this);
    SetControlId(m_list, kAwIdList);
    m_list->setHorizontalHeaderLabels({Lang("Serial No. ", "序号"), Lang("Polygon File ", "多边形文件"),
                                       Lang("Task No.", "任务号"), Lang("Line Type", "测线类型"),
                                       Lang("Line No.", "起始线号"), Lang("Line Spacing", "测线间距"),
                                       Lang("Line Azimuth ", "测线方位角")});
    const int widths[] = {60, 80, 80, 80, 80, 80, 80};
    // Starts with what the columns don't cover, the frame on both sides and the vertical scroll
    // bar; the loop then adds the column widths. If no header text needs more than its floor, the
    // columns add 60 + 6 * 80 = 540 pixels.
    int listWidth = 2 * m_list->frameWidth() + m_list->verticalScrollBar()->sizeHint().width();
    for (int c = 0; c < 7; ++c) {
        // The listed width is a floor; a longer header text widens its column. A text 90 pixels
        // wide in an 80 pixel column gives max(80, 90 + 16) = 106. The header items exist only
        // because the labels were set above.
        const int w = std::max(widths[c], m_list->fontMetrics().horizontalAdvance(
                                              m_list->horizontalHeaderItem(c)->text()) + 16);
        m_list->setColumnWidth(c, w);
        m_list->horizontalHeaderItem(c)->setTextAlignment(Qt::AlignCenter);
        listWidth += w;
    }
    // Every column in view without scrolling sideways.
    m_list->setMinimumWidth(listWidth);
    m_list->verticalHeader()->setVisible(false);
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    // One row at a time, because m_selected holds a single index for Modify and Delete.
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->setShowGrid(true);
    m_list->setMinimumHeight(130);
    m_list->setToolTip(Lang("The survey areas laid out; click a row to load it into the inputs",
                            "已布设的测区；单击一行将其载入输入框"));

    // The inputs of one area.
    m_serial = edit(kAwIdSerial, Lang("Serial number of the row shown", "当前行的序号"), true);
    m_polygon = edit(kAwIdPolygon, Lang("The polygon file (.ply) of the survey area", "测区的多边形文件（.ply）"));
    auto* open = button(kAwIdOpen, Lang("Open", "打开"), Lang("Choose the polygon file of the survey area",
                                                            "选择测区的多边形文件"),
                        QStyle::SP_DialogOpenButton);
    m_coordType = new QComboBox(this);
    SetControlId(m_coordType, kAwIdCoordType);
    m_coordType->addItem(Lang("Cartesian Coordinates", "直角坐标"));
    m_coordType->addItem(Lang("LAT & LON Coordinates", "经纬度坐标"));
    m_coordType->setToolTip(Lang("How the polygon file and the reference point give positions",
                                 "多边形文件和参考点的坐标形式"));
    m_coordSystem = edit(kAwIdCoordSystem, Lang("The projected system the lines are laid out in (LAT & LON only)",
                                              "布设测线所用的投影坐标系（仅经纬度坐标）"),
                         true);
    m_settingsButton = button(kAwIdSettings, Lang("Settings", "设置"),
                              Lang("Choose the projected coordinate system", "选择投影坐标系"));
    m_task = edit(kAwIdTask, Lang("Task number written with every line: an integer, or empty for 0",
                                "每条测线的任务号：整数，空为0"));
    m_lineType = new QComboBox(this);
    SetControlId(m_lineType, kAwIdLineType);
    // The visible label may be translated, so the stored name travels as item data. Code that
    // needs the type must read currentData(), not currentText().
    for (const QString& name : LineTypeNames())
        m_lineType->addItem(AwLineTypeLabel(name), name);
    m_lineType->setToolTip(Lang("The type written with every line", "每条测线的类型"));
    m_lineStart = edit(kAwIdLineStart, Lang("First line number; a text that is no number becomes the prefix of the "
                                          "line names",
                                          "起始线号；非数字的文字作为线名前缀"));
    m_lineIncr = edit(kAwIdLineIncr, Lang("Added to the line number for every line", "每条测线线号的增量"));
    m_refX = edit(kAwIdRefX, Lang("A point one of the lines passes through", "某条测线经过的点"));
    m_refY = edit(kAwIdRefY, Lang("A point one of the lines passes through", "某条测线经过的点"));
    // Left without text: the wording depends on the coordinate type and is set by
    // OnCoordTypeChanged.
    m_refXLabel = new QLabel(this);
    m_refYLabel = new QLabel(this);
    auto* locate = button(kAwIdLocate, Lang("Locate", "定位"),
                          Lang("Pick the reference point in the preview with the mouse", "在预览图中用鼠标拾取参考点"));
    m_azimuth = edit(kAwIdAzimuth, Lang("Direction of the lines in degrees, clockwise from north",
                                      "测线方向，自北顺时针的度数"));
    m_spacing = edit(kAwIdSpacing, Lang("Distance between neighbouring lines", "相邻测线的间距"));
    m_minLength = edit(kAwIdMinLength, Lang("Shorter pieces are dropped; empty keeps every piece",
                                          "短于此长度的测线段被舍弃；空则全部保留"));
    m_colorButton = new zr::ZrColorButton(this);
    SetControlId(m_colorButton, kAwIdColor);
    m_colorButton->setToolTip(Lang("Colour of the lines of the next added or modified area",
                                   "下一个添加或修改的测区的测线颜色"));
    m_colorButton->setAutoDefault(false);

    auto* form = new QGridLayout;
    form->setColumnStretch(1, 1);
    int row = 0;
    // Appends one line to the form: label, field and an optional button in the third column. A
    // caller that must change the label later passes its own QLabel in l, and the label text
    // argument is then ignored, as for the two reference point rows.
    const auto addRow = [&](const QString& label, QWidget* field, QWidget* extra = nullptr, QLabel* l = nullptr) {
        if (!l)
            l = new QLabel(label, this);
        l->setBuddy(field);
        form->addWidget(l, row, 0);
        form->addWidget(field, row, 1);
        if (extra)
            form->addWidget(extra, row, 2);
        // The counter is captured by reference, so the order of the calls below is the order on
        // screen.
        ++row;
    };
    addRow(Lang("No.", "序号"), m_serial);
    addRow(Lang("Survey Area Extent", "测区范围"), m_polygon, open);
    addRow(Lang("Coordinate Type", "坐标类型"), m_coordType);
    addRow(Lang("Coordinate System", "坐标系"), m_coordSystem, m_settingsButton);
    addRow(Lang("Task No.", "任务号"), m_task);
    addRow(Lang("Line Type", "测线类型"), m_lineType);
    addRow(Lang("Line Start No.", "起始线号"), m_lineStart);
    addRow(Lang("Line No. Increment", "线号增量"), m_lineIncr);
    addRow(QString(), m_refX, nullptr, m_refXLabel);
    addRow(QString(), m_refY, locate, m_refYLabel);
    addRow(Lang("Line Azimuth (deg) ", "测线方位角（度）"), m_azimuth);
    addRow(Lang("Line Spacing (m)", "测线间距（米）"), m_spacing);
    addRow(Lang("Line Shortest Length (m) ", "测线最短长度（米）"), m_minLength);
    addRow(Lang("Line Color", "测线颜色"), m_colorButton);

    auto* preview = button(kAwIdPreview, Lang("Preview", "预览"),
                           Lang("Lay out the inputs and show them without adding a row", "按输入布设并预览，不添加到列表"));
    auto* add = button(kAwIdAdd, Lang("Add", "添加"), Lang("Lay out the inputs and add them as a new row",
                                                       "按输入布设并添加为新行"));
    auto* modify = button(kAwIdModify, Lang("Modify", "修改"),
                          Lang("Lay out the inputs again into the selected row", "按输入重新布设所选行"));
    auto* remove = button(kAwIdDelete, Lang("Delete", "删除"), Lang("Remove the selected row", "删除所选行"),
                          QStyle::SP_TrashIcon);
    auto* actions = new QHBoxLayout;
    actions->addWidget(preview);
    actions->addWidget(add);
    actions->addWidget(modify);
    actions->addWidget(remove);

    // The output.
    m_saveType = new QComboBox(this);
    SetControlId(m_saveType, kAwIdSaveType);
    m_saveType->addItem(Lang("Save to Text File", "保存为文本文件"));
    m_saveType->addItem(Lang("Save to Database File", "保存为数据库文件"));
    m_saveType->setToolTip(Lang("Write the lines to a text file, or to a new line database that opens afterwards",
                                "将测线写入文本文件，或写入新的测线数据库并打开"));
    m_fileName = edit(kAwIdFileName, Lang("The output file, in the output folder", "输出文件，位于输出文件夹中"));
    auto* browse = button(kAwIdBrowse, Lang("Browse", "浏览"), Lang("Choose the output file", "选择输出文件"),
                          QStyle::SP_DialogSaveButton);
    auto* outputBox = new QGroupBox(Lang("Output", "输出"), this);
    auto* outputGrid = new QGridLayout(outputBox);
    outputGrid->setColumnStretch(1, 1);
    auto* saveLabel = new QLabel(Lang("Save as", "保存为"), outputBox);
    saveLabel->setBuddy(m_saveType);
    auto* nameLabel = new QLabel(Lang("File Name", "文件名"), outputBox);
    nameLabel->setBuddy(m_fileName);
    outputGrid->addWidget(saveLabel, 0, 0);
    outputGrid->addWidget(m_saveType, 0, 1, 1, 2);
    outputGrid->addWidget(nameLabel, 1, 0);
    outputGrid->addWidget(m_fileName, 1, 1);
    outputGrid->addWidget(browse, 1, 2);

    auto* buttons = zrtool::MakeToolButtons(this, Lang("Write the lines of every row and close",
                                                       "写出所有行的测线并关闭"));

    auto* left = new QWidget(this);
    auto* leftBox = new QVBoxLayout(left);
    leftBox->setContentsMargins(0, 0, 0, 0);
    leftBox->addWidget(m_list, 1);
    leftBox->addLayout(form);
    leftBox->addLayout(actions);
    leftBox->addWidget(outputBox);
    leftBox->addWidget(buttons);

    m_preview = new CLineDeployment(this);
    m_preview->setMinimumSize(420, 420);
    m_preview->setToolTip(Lang("Wheel: zoom about the pointer; right drag: pan", "滚轮：以指针为中心缩放；右键拖动：平移"));

    auto* box = new QHBoxLayout(this);
    // A stretch of 0 against 1 gives extra window width to the preview, while the input side keeps
    // its size.
    box->addWidget(left, 0);
    box->addWidget(m_preview, 1);

    // Connected after the combos are filled. The first addItem on an empty combo already changes
    // its current index, and a handler running at that point would reach members not yet created,
    // such as the reference labels or the file name edit.
    connect(m_list, &QTableWidget::cellClicked, this, [this](int r, int) { SelectRow(r); });
    connect(open, &QPushButton::clicked, this, [this] { OnOpenPolygonFile(); });
    connect(m_coordType, &QComboBox::currentIndexChanged, this, [this] { OnCoordTypeChanged(); });
    connect(m_settingsButton, &QPushButton::clicked, this, [this] { OnProjectionSettings(); });
    connect(locate, &QPushButton::clicked, this, [this] { OnLocate(); });
    connect(m_colorButton, &QPushButton::clicked, this, [this] { OnLineColor(); });
    connect(preview, &QPushButton::clicked, this, [this] { OnPreview(); });
    connect(add, &QPushButton::clicked, this, [this] { OnAddArea(); });
    connect(modify, &QPushButton::clicked, this, [this] { OnModifyArea(); });
    connect(remove, &QPushButton::clicked, this, [this] { OnDeleteArea(); });
    connect(m_saveType, &QComboBox::currentIndexChanged, this, [this] { OnSaveTypeChanged(); });
    connect(browse, &QPushButton::clicked, this, [this] { OnBrowseOutput(); });
}

// Puts the dialog in its starting state. The order matters: defaults first, then the remembered
// settings that replace some of them, then the table built from the loaded rows, and last the
// selection, which needs the table's rows.
void CDlgAreaWiring::Initialize()
{
    m_coordType->setCurrentIndex(0);
    m_lineType->setCurrentIndex(0);
    m_lineStart->setText(QStringLiteral("0"));
    m_lineIncr->setText(QStringLiteral("1"));
    m_azimuth->setText(QStringLiteral("0"));
    {
        // Keeps OnSaveTypeChanged from running while the output fields are half set; it is called
        // once at the end, when type and name are both final.
        const QSignalBlocker block(m_saveType);
        m_saveType->setCurrentIndex(0);
    }
    m_fileName->setText(QStringLiteral("Wiring.txt"));
    m_proj4.clear();
    // The project folder; without a project, the database's own folder.
    QString folder = ProcessTools::m_strProjectDir;
    if (folder.isEmpty() && m_db && !m_db->GetDbPath().isEmpty())
        folder = QFileInfo(m_db->GetDbPath()).absolutePath();
    // Both folders start out the same and then part: opening a polygon or loading a row moves the
    // polygon folder, browsing for an output moves the output folder.
    SetPolygonFolder(folder);
    SetOutputFolder(folder);
    SetLineColor(0x002D2D2D);

    LoadSettings();

    // Called directly because the combo may already stand at index 0, in which case no change
    // signal came and the reference labels would stay blank.
    OnCoordTypeChanged();
    FillAreaList();
    // LoadSettings sets m_selected to 0 when at least one row survived, so the first remembered
    // area replaces the input defaults. With no rows it is still -1 and the defaults stay.
    if (m_selected >= 0 && m_selected < static_cast<int>(m_rows.size()))
        SelectRow(m_selected);
    // Brings the extension of a remembered file name into line with the remembered type.
    OnSaveTypeChanged();
}

void CDlgAreaWiring::SetLineColor(std::uint32_t colour)
{
    // Drops the top byte, so the stored value holds just the three colour channels.
    m_lineColor = colour & 0xFFFFFFu;
    m_colorButton->SetColor(m_lineColor);
}

void CDlgAreaWiring::SetPolygonFolder(const QString& folder)
{
    // The trailing slash lets callers join folder and file name by plain concatenation. An empty
    // folder stays empty, since a lone "/" would turn a relative name into one at the root.
    m_polygonFolder = folder.isEmpty() ? QString() : zr::WithTrailingSlash(folder);
}

void CDlgAreaWiring::SetOutputFolder(const QString& folder)
{
    m_outputFolder = folder.isEmpty() ? QString() : zr::WithTrailingSlash(folder);
}

void CDlgAreaWiring::Tell(const QString& text)
{
    zrtool::ToolMessage(text, this);
}

// Wraps LayoutSurveyLines for the handlers that answer to the user. LoadSettings calls that
// function directly instead, with no message target, to stay silent.
bool CDlgAreaWiring::Layout(const AreaWiringParam& param, std::vector<SurveyRing>& rings,
                            std::vector<LineSegment2d>& pieces)
{
    QString message;
    if (LayoutSurveyLines(param, rings, pieces, &message))
        return true;
    // A failure without a text is passed on by the return value alone, which avoids an empty
    // message box.
    if (!message.isEmpty())
        Tell(message);
    return false;
}

void CDlgAreaWiring::Refresh()
{
    m_preview->FitToData();
    m_preview->Render();
}

// Reads the inputs in two stages: the registered control checks first, then the rules they don't
// cover, namely that the file exists, that the task number is an integer or empty, and that a
// geographic reference point is in range.
bool CDlgAreaWiring::CollectAreaParam(AreaWiringParam& param)
{
    // The check set belongs to the dialog and is also used by OnOK, so it is emptied before this
    // method's own checks are registered.
    ClearCheckSet();
    AddCheckEditBox(m_polygon, kTextNotEmpty, false, Lang("Survey Area Extent", "测区范围"));
    AddCheckComboBox(m_coordType, kTextNotEmpty, false, Lang("Coordinate Type", "坐标类型"));
    AddCheckComboBox(m_lineType, kTextNotEmpty, false, Lang("Line Type", "测线类型"));
    AddCheckEditBox(m_lineStart, kTextNotEmpty, false, Lang("Line Start No.", "起始线号"));
    AddCheckEditBox(m_lineIncr, kPositiveInteger, false, Lang("Line No. Increment", "线号增量"));
    // Takes the label's current text, so the field is named longitude or X coordinate according to
    // the coordinate type.
    AddCheckEditBox(m_refX, kReal, false, m_refXLabel->text());
    AddCheckEditBox(m_refY, kReal, false, m_refYLabel->text());
    AddCheckEditBox(m_azimuth, kReal, false, Lang("Line Azimuth (deg) ", "测线方位角（度）"));
    AddCheckEditBox(m_spacing, kReal, false, Lang("Line Spacing (m)", "测线间距（米）"));
    if (!CheckControlSet())
        return false;

    AreaWiringParam p;
    const QString name = m_polygon->text();
    // The edit normally shows a bare file name and the folder is kept apart; a typed absolute path
    // is used as it stands. With folder "D:/survey/" and text "north.ply" the path is
    // "D:/survey/north.ply".
    p.PlyPath = QFileInfo(name).isAbsolute() ? name : m_polygonFolder + name;
    if (!QFileInfo(p.PlyPath).isFile()) {
        Tell(Lang("The polygon file %1 does not exist!", "多边形文件 %1 不存在！").arg(p.PlyPath));
        return false;
    }
    p.CoordType = m_coordType->currentIndex();
    // Index 1 is LAT & LON. For Cartesian areas the projection fields keep their defaults, even if
    // the edit still shows a system chosen earlier.
    if (p.CoordType == 1) {
        p.ProjName = m_coordSystem->text();
        p.ProjParam = m_proj4;
    }
    p.LineFlightNo = m_task->text().trimmed();
    // An empty task number is accepted and stored as empty text; the conversion is not done here.
    if (!p.LineFlightNo.isEmpty() && !ProcessTools::IsInteger(p.LineFlightNo)) {
        Tell(Lang("The task number needs to be set as an integer!", "任务号必须设置为整数！"));
        return false;
    }
    p.LineType = m_lineType->currentData().toString();
    p.LineNoStart = m_lineStart->text();
    p.LineNoIncr = zr::Atoi(m_lineIncr->text());
    p.XPoint = zr::Atof(m_refX->text());
    p.YPoint = zr::Atof(m_refY->text());
    // The limits themselves are accepted: 180 passes as a longitude, 180.5 is refused. Cartesian
    // coordinates have no such range.
    if (p.CoordType == 1) {
        if (p.XPoint < -180.0 || p.XPoint > 180.0) {
            Tell(Lang("The longitude of the reference point is beyond the survey area!", "参考点的经度超出了测区范围！"));
            return false;
        }
        if (p.YPoint < -90.0 || p.YPoint > 90.0) {
            Tell(Lang("The latitude of the reference point is beyond the survey area!", "参考点的纬度超出了测区范围！"));
            return false;
        }
    }
    p.LineAngle = zr::Atof(m_azimuth->text());
    p.LineSpacing = zr::Atof(m_spacing->text());
    const QString minLength = m_minLength->text().trimmed();
    // -1 marks "no minimum". OnAreaListClick shows only values above 0, so an empty input comes
    // back empty when the row is loaded again.
    p.LineMinLength = minLength.isEmpty() ? -1.0 : zr::Atof(minLength);
    p.clrPly = m_lineColor;
    // Copied out at the very end, so a refused input leaves the caller's record untouched.
    param = p;
    return true;
}

// The entry point for both a mouse click and code. It makes the row current first, because
// OnAreaListClick takes the row from the table. Setting the current cell emits no cellClicked, so
// this doesn't call itself again.
void CDlgAreaWiring::SelectRow(int row)
{
    if (row < 0 || row >= m_list->rowCount())
        return;
    m_list->setCurrentCell(row, 0);
    m_list->selectRow(row);
    OnAreaListClick();
}

// Loads the current row into the inputs, the reverse of CollectAreaParam. The line colour is left
// alone: a later Modify gives the row the colour shown on the button, not the one it had.
void CDlgAreaWiring::OnAreaListClick()
{
    const int row = m_list->currentRow();
    if (row < 0 || row >= static_cast<int>(m_rows.size()))
        return;
    m_selected = row;
    const AreaWiringParam& p = m_rows[static_cast<std::size_t>(row)];
    m_serial->setText(QString::number(row + 1));
    QString folder, name;
    AwSplitPath(p.PlyPath, folder, name);
    // The row's folder becomes the current polygon folder, so that the bare name in the edit
    // resolves to the same file when the inputs are collected again.
    m_polygonFolder = folder;
    m_polygon->setText(name);
    m_coordType->setCurrentIndex(p.CoordType == 1 ? 1 : 0);
    m_proj4 = p.ProjParam;
    m_coordSystem->setText(p.ProjName);
    m_task->setText(p.LineFlightNo);
    // Matches the stored name without regard to case. If nothing matches, index -1 leaves the
    // combo with no selection rather than a wrong type.
    int type = -1;
    for (int i = 0; i < m_lineType->count(); ++i) {
        if (m_lineType->itemData(i).toString().compare(p.LineType, Qt::CaseInsensitive) == 0) {
            type = i;
            break;
        }
    }
    m_lineType->setCurrentIndex(type);
    m_lineStart->setText(p.LineNoStart);
    m_lineIncr->setText(QString::number(p.LineNoIncr));
    m_refX->setText(zr::FormatTrimmed(p.XPoint));
    m_refY->setText(zr::FormatTrimmed(p.YPoint));
    m_azimuth->setText(zr::FormatTrimmed(p.LineAngle));
    m_spacing->setText(zr::FormatTrimmed(p.LineSpacing));
    m_minLength->setText(p.LineMinLength > 0.0 ? zr::FormatTrimmed(p.LineMinLength) : QString());
    // Needed even after setCurrentIndex above, which sends no signal when the index stays the
    // same.
    OnCoordTypeChanged();
}

// Adapts the controls to the coordinate type. The projection can be chosen only for LAT & LON. The
// reference values are not converted, only their labels change.
void CDlgAreaWiring::OnCoordTypeChanged()
{
    const bool geographic = m_coordType->currentIndex() == 1;
    m_settingsButton->setEnabled(geographic);
    m_refXLabel->setText(AwRefLabel(geographic, true));
    m_refYLabel->setText(AwRefLabel(geographic, false));
}

void CDlgAreaWiring::OnProjectionSettings()
{
    zr::CoordSystemChooserOptions options;
    options.projectedOnly = true;
    const zr::CoordSystemChoice current{m_coordSystem->text(), m_proj4};
    // An empty result leaves name and proj4 text as they were. The two are replaced together
    // because CollectAreaParam stores them as a pair.
    if (const auto chosen = zr::ChooseCoordinateSystem(current, options, this)) {
        m_coordSystem->setText(chosen->name);
        m_proj4 = chosen->proj4;
    }
}

void CDlgAreaWiring::OnOpenPolygonFile()
{
    const QString path =
        zr::ZrFilePicker::GetOpenFileName(Lang("Open a Polygon File", "打开多边形文件"), m_polygonFolder + m_polygon->text(),
                                          Lang("Polygon File (*.ply)", "多边形文件 (*.ply)"), this);
    if (path.isEmpty())
        return;
    QString folder, name;
    // Forward slashes keep the stored folder in the form the other paths use; the file itself is
    // read through the path as the picker gave it.
    AwSplitPath(QDir::fromNativeSeparators(path), folder, name);
    // Folder and name are taken over before the file is read, so the inputs show the chosen file
    // even if reading fails. The preview changes only after a successful read.
    m_polygonFolder = folder;
    m_polygon->setText(name);
    std::vector<std::vector<Point2d>> rings;
    if (!CZoralMath::ReadPlyFile(path, rings)) {
        Tell(Lang("Failed to open polygon file %1!", "打开多边形文件 %1 失败！").arg(path));
        return;
    }
    if (rings.empty()) {
        Tell(Lang("The opened polygon file %1 is empty!", "打开的多边形文件 %1 为空！").arg(path));
        return;
    }
    m_preview->previewName.clear();
    m_preview->previewRings = std::move(rings);
    // Line pieces of an earlier preview belong to another polygon and would be drawn over the new
    // outline.
    m_preview->previewPieces.clear();
    Refresh();
}

void CDlgAreaWiring::OnLocate()
{
    // Picking needs something drawn to point at: a stored area or an outline from Open or Preview.
    // The two edits are handed over as the targets for the picked position. With an empty preview
    // the mode is switched off.
    if (!m_preview->Areas().empty() || !m_preview->previewRings.empty())
        m_preview->SetLocateMode(true, m_refX, m_refY);
    else
        m_preview->SetLocateMode(false);
}

void CDlgAreaWiring::OnLineColor()
{
    QColor chosen;
    if (!zr::ZrColorPicker::GetColor(AwColor(m_lineColor), chosen, this) || !chosen.isValid())
        return;
    // Packs red into the low byte, the layout AwColor expects. Red 255, green 128, blue 0 gives
    // 0xFF | 0x8000 = 0x80FF.
    SetLineColor(static_cast<std::uint32_t>(chosen.red()) | (static_cast<std::uint32_t>(chosen.green()) << 8)
                 | (static_cast<std::uint32_t>(chosen.blue()) << 16));
}

void CDlgAreaWiring::OnPreview()
{
    AreaWiringParam p;
    if (!CollectAreaParam(p))
        return;
    std::vector<SurveyRing> rings;
    std::vector<LineSegment2d> pieces;
    // The preview is touched only once checks and layout have both succeeded, so a refused input
    // leaves the former picture standing.
    if (!Layout(p, rings, pieces))
        return;
    m_preview->previewColour = p.clrPly;
    m_preview->previewName = p.PlyPath;
    m_preview->previewRings = std::move(rings);
    m_preview->previewPieces = std::move(pieces);
    Refresh();
}

// Stores the inputs as a new row. Parameters and geometry must both be appended, or later indices
// in m_rows and Areas() would no longer refer to the same area.
void CDlgAreaWiring::OnAddArea()
{
    AreaWiringParam p;
    if (!CollectAreaParam(p))
        return;
    AreaLayout area;
    if (!Layout(p, area.rings, area.pieces))
        return;
    area.name = p.PlyPath;
    area.colour = p.clrPly;
    m_rows.push_back(p);
    // Points one past the last row, at the place the next area would take. Modify and Delete
    // therefore do nothing until a row is clicked. After the first add, m_selected is 1 and the
    // serial shows 2.
    m_selected = static_cast<int>(m_rows.size());
    m_serial->setText(QString::number(m_rows.size() + 1));
    FillAreaList();
    m_preview->Areas().push_back(std::move(area));
    m_preview->ResetPreview(kAwResetPreviewColour);
    Refresh();
}

void CDlgAreaWiring::OnModifyArea()
{
    // Covers both "nothing selected" (-1) and the position past the end that OnAddArea leaves
    // behind.
    if (m_selected < 0 || m_selected >= static_cast<int>(m_rows.size()))
        return;
    AreaWiringParam p;
    if (!CollectAreaParam(p))
        return;
    AreaLayout area;
    if (!Layout(p, area.rings, area.pieces))
        return;
    area.name = p.PlyPath;
    area.colour = p.clrPly;
    const auto i = static_cast<std::size_t>(m_selected);
    // Replaces the row in place, so its serial number and its position in the output order stay
    // the same.
    m_rows[i] = p;
    FillAreaList();
    if (i < m_preview->Areas().size())
        m_preview->Areas()[i] = std::move(area);
    m_preview->ResetPreview(kAwResetPreviewColour);
    Refresh();
}

void CDlgAreaWiring::OnDeleteArea()
{
    if (m_selected < 0 || m_selected >= static_cast<int>(m_rows.size()))
        return;
    const auto i = static_cast<std::size_t>(m_selected);
    // m_selected keeps its value, so it now refers to the row that moved up. With three rows and
    // index 1 deleted, index 1 is the former third row; if the last row was deleted, the index
    // lies past the end and the range checks reject it.
    m_rows.erase(m_rows.begin() + static_cast<std::ptrdiff_t>(i));
    FillAreaList();
    if (i < m_preview->Areas().size())
        m_preview->Areas().erase(m_preview->Areas().begin() + static_cast<std::ptrdiff_t>(i));
    m_preview->ResetPreview(kAwResetPreviewColour);
    Refresh();
}

// Rebuilds the table from m_rows, which is the only source of its content. It neither reads the
// preview nor changes m_selected.
void CDlgAreaWiring::FillAreaList()
{
    // Going through zero rows deletes the old items, so no text or colour of an earlier list is
    // left over.
    m_list->setRowCount(0);
    m_list->setRowCount(static_cast<int>(m_rows.size()));
    const auto cell = [this](int r, int c, const QString& text) {
        auto* item = new QTableWidgetItem(text);
        item->setTextAlignment(Qt::AlignCenter);
        // The table takes ownership of the item; the pointer is returned just so the caller can
        // style it.
        m_list->setItem(r, c, item);
        return item;
    };
    for (int r = 0; r < static_cast<int>(m_rows.size()); ++r) {
        const AreaWiringParam& p = m_rows[static_cast<std::size_t>(r)];
        QString folder, name;
        AwSplitPath(p.PlyPath, folder, name);
        cell(r, 0, QString::number(r + 1));
        QTableWidgetItem* file = cell(r, 1, name);
        // The file cell carries the area's line colour.
        file->setBackground(AwColor(p.clrPly));
        file->setForeground(Qt::white);
        file->setToolTip(p.PlyPath);
        cell(r, 2, p.LineFlightNo);
        cell(r, 3, AwLineTypeLabel(p.LineType));
        cell(r, 4, p.LineNoStart);
        cell(r, 5, zr::FormatTrimmed(p.LineSpacing));
        cell(r, 6, zr::FormatTrimmed(p.LineAngle));
    }
    // Right after an add m_selected equals the row count, so there is no item to scroll to and the
    // step is skipped.
    if (m_selected >= 0 && m_selected < m_list->rowCount())
        m_list->scrollToItem(m_list->item(m_selected, 0));
}

void CDlgAreaWiring::OnSaveTypeChanged()
{
    const int type = m_saveType->currentIndex();
    if (type < 0)
        return;
    const QString name = m_fileName->text().trimmed();
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    if (name.isEmpty() || dot < 0)
        return;
    // Keeps everything up to and including the last dot and replaces the rest: "Wiring.txt"
    // becomes "Wiring.zdb" for type 1. A name without a dot is left alone here and gets its suffix
    // in OnOK.
    m_fileName->setText(name.left(dot + 1) + (type == 0 ? QStringLiteral("txt") : QStringLiteral("zdb")));
}

void CDlgAreaWiring::OnBrowseOutput()
{
    const int type = m_saveType->currentIndex();
    if (type < 0)
        return;
    const QString filter = type == 0 ? Lang("Text File (*.txt)", "文本文件 (*.txt)")
                                     : Lang("Zoral Database (*.zdb)", "Zoral 数据库 (*.zdb)");
    QString path = zr::ZrFilePicker::GetSaveFileName(Lang("Save Wiring", "保存测线布设"),
                                                     m_outputFolder + m_fileName->text(), filter, this);
    if (path.isEmpty())
        return;
    path = QDir::fromNativeSeparators(path);
    // Only a name with no suffix is completed. "lines" becomes "lines.txt", while "lines.dat"
    // stays and is extended to "lines.dat.txt" in OnOK when the text type is chosen.
    if (QFileInfo(path).suffix().isEmpty())
        path += type == 0 ? QStringLiteral(".txt") : QStringLiteral(".zdb");
    QString folder, name;
    AwSplitPath(path, folder, name);
    m_outputFolder = folder;
    m_fileName->setText(name);
}

// Stores the parameters without the geometry; LoadSettings lays the areas out again from the
// polygon files.
void CDlgAreaWiring::SaveSettings()
{
    if (!m_db)
        return;
    survey::AreaWiringSettings s;
    s.rows = m_rows;
    s.saveType = m_saveType->currentIndex();
    s.saveName = m_fileName->text();
    survey::SaveAreaWiringSettings(m_db, s);
}

void CDlgAreaWiring::LoadSettings()
{
    if (!m_db)
        return;
    const survey::AreaWiringSettings s = survey::LoadAreaWiringSettings(m_db);
    for (const AreaWiringParam& p : s.rows) {
        // A row that no longer lays out (its polygon file was moved or
        // deleted) is left out without a word.
        AreaLayout area;
        // The layout is computed before either list grows, so a skipped row leaves no gap between
        // m_rows and Areas(). Serial numbers close up as well, since they come from the position
        // in the list.
        if (!LayoutSurveyLines(p, area.rings, area.pieces, nullptr))
            continue;
        area.name = p.PlyPath;
        area.colour = p.clrPly;
        m_rows.push_back(p);
        m_preview->Areas().push_back(std::move(area));
    }
    if (!m_rows.empty()) {
        m_selected = 0;
        Refresh();
    }
    // A stored index outside the combo's range is ignored and the default type stays.
    if (s.saveType >= 0 && s.saveType < m_saveType->count()) {
        // The name that belongs to this type is set just below, and Initialize matches the
        // extension afterwards, so the handler must not rewrite the old name in between.
        const QSignalBlocker block(m_saveType);
        m_saveType->setCurrentIndex(s.saveType);
    }
    if (!s.saveName.isEmpty())
        m_fileName->setText(s.saveName);
}

bool CDlgAreaWiring::WriteLayoutText(const QString& path)
{
    // The writer gets both lists and depends on entry i of each describing the same area.
    return survey::WriteLayoutText(path, m_rows, m_preview->Areas());
}

bool CDlgAreaWiring::WriteLayoutDatabase(const QString& path)
{
    return survey::WriteLayoutDatabase(path, m_rows, m_preview->Areas());
}

// Sends the dialog's normal accept through OnOK, so it can't close without the checks and the
// output. A false result simply leaves it open.
void CDlgAreaWiring::accept()
{
    OnOK();
}

bool CDlgAreaWiring::OnOK()
{
    // Removes the input checks that CollectAreaParam may have left in the shared set; the area
    // inputs need not be valid to write rows already stored.
    ClearCheckSet();
    AddCheckComboBox(m_saveType, kTextNotEmpty, true, Lang("Save as", "保存为"));
    AddCheckEditBox(m_fileName, kTextNotEmpty, true, Lang("File Name", "文件名"));
    if (!CheckControlSet())
        return false;
    if (m_rows.empty()) {
        Tell(Lang("No survey area data was added!", "没有添加测区数据！"));
        return false;
    }
    // Saves the file name as typed, before a suffix is added below.
    SaveSettings();
    QString name = m_fileName->text();
    const bool text = m_saveType->currentIndex() == 0;
    const QString suffix = text ? QStringLiteral(".txt") : QStringLiteral(".zdb");
    // Compares the last four characters without regard to case, so "LINES.TXT" is kept and "lines"
    // becomes "lines.txt".
    if (name.right(4).compare(suffix, Qt::CaseInsensitive) != 0)
        name += suffix;
    const QString path = QFileInfo(name).isAbsolute() ? name : m_outputFolder + name;
    if (text) {
        if (!WriteLayoutText(path))
            return false;
        zrstat::OpenReport(path);
    } else {
        if (!WriteLayoutDatabase(path))
            return false;
        // Set only after the database was written, so a failed attempt leaves ResultPath() as it
        // was.
        m_resultPath = path;
    }
    // Calls the base class by name. The dialog's own accept() leads back here, and a plain call
    // would recurse without end.
    CZoralDialogEx::accept();
    return true;
}
