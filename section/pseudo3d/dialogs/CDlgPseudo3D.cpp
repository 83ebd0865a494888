// "Pseudo3D Map": its list of sections, its settings file, Preview and
// Create.
#include "section/pseudo3d/dialogs/CDlgPseudo3D.h"

#include "app/CMainFrame.h"
#include "database/tools/frame/ZrToolButtons.h"
#include "libs/linedb/ZrDataBase.h"
#include "map/model/ZrSecBasemap.h"
#include "platform/text/ZrText.h"
#include "platform/ui/ZrUiSeams.h"
#include "section/dialogs/SectionDialogText.h"
#include "section/dialogs/SectionLineInputs.h"
#include "section/pseudo3d/Pseudo3DColorClasses.h"
#include "section/pseudo3d/Pseudo3DCreate.h"
#include "section/pseudo3d/dialogs/CChartPseudo3D.h"
#include "section/pseudo3d/dialogs/CDlgPseudo3DSection.h"
#include "section/pseudo3d/dialogs/Pseudo3DRun.h"
#include "section/pseudo3d/dialogs/Pseudo3DSettingsFile.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QResizeEvent>
#include <QStyle>
#include <QTableWidget>
#include <QVBoxLayout>

#include <memory>
#include <utility>
#include <vector>

namespace zr::pseudo3d {

using zr::section::Tr;

namespace {

// Gives the name of a section kind in the interface language. The type list and the second column
// of the section table both take their text from here, so the two agree. An unknown kind gives an
// empty string.
QString KindText(int kind)
{
    switch (kind) {
    case kPseudo3DCdi:
        return Tr("Resistivity Depth Map", "电阻率深度图");
    case kPseudo3DGriding:
        return Tr("Section Grid", "剖面网格");
    case kPseudo3DLine:
        return Tr("Section Curve Map", "剖面曲线图");
    default:
        return QString();
    }
}

void TellP3d(const QString& text, QWidget* parent)
{
    ZrMessageBox::Show(text, CMainFrame::AppTitle(), QMessageBox::Ok, QMessageBox::Information, parent);
}

// Makes a line edit owned by `owner`. The id matters beyond lookup: CheckInputs names the fields
// it checks by these ids, so a field made without one could not be checked there.
QLineEdit* P3dEdit(QWidget* owner, int id, const QString& text, const QString& tip)
{
    auto* e = new QLineEdit(text, owner);
    CZoralDialogEx::SetControlId(e, id);
    e->setToolTip(tip);
    return e;
}

QPushButton* P3dButton(QWidget* owner, int id, const QString& text, const QString& tip, QStyle::StandardPixmap icon)
{
    auto* b = new QPushButton(owner->style()->standardIcon(icon), text, owner);
    CZoralDialogEx::SetControlId(b, id);
    b->setToolTip(tip);
    // Buttons in a QDialog are auto-default unless told otherwise, and would then take the Enter
    // key when focused. Switching it off keeps Enter for Create, the default button.
    b->setAutoDefault(false);
    return b;
}

// Makes a drop-down list with its first entry chosen, so currentIndex() is valid from the start.
// Callers use the index itself as the value, which makes the order of `items` part of the meaning.
QComboBox* P3dList(QWidget* owner, int id, const QStringList& items, const QString& tip)
{
    auto* c = new QComboBox(owner);
    c->addItems(items);
    c->setCurrentIndex(0);
    CZoralDialogEx::SetControlId(c, id);
    c->setToolTip(tip);
    return c;
}

} // namespace

// Only builds the controls and their defaults. Saved values are read in OnInitDialog, which needs
// Page and the open databases to be set before it is called.
CDlgPseudo3D::CDlgPseudo3D(QWidget* parent) : CZoralDialogEx(parent)
{
    setWindowTitle(Tr("Pseudo3D Map", "拟三维图"));
    SetHelpPath(QStringLiteral("help\\Zoral Help.chm::\\SectionMapFolder\\Pseudo3DMap.htm"));
    BuildLayout();
}

CDlgPseudo3D::~CDlgPseudo3D() = default;

// Creates the controls with their default texts, lays them out in two boxes on the left and the
// preview on the right, and connects the signals last. The defaults set here stay in force for any
// setting that LoadSettings finds empty.
void CDlgPseudo3D::BuildLayout()
{
    // The section list and its editing.
    m_list = new QTableWidget(0, 3, this);
    SetControlId(m_list, kSectionList);
    m_list->setHorizontalHeaderLabels({Tr("Number", "序号"), Tr("Type", "类型"), Tr("Line", "测线")});
    m_list->setColumnWidth(0, 80);
    m_list->setColumnWidth(1, 160);
    m_list->horizontalHeader()->setStretchLastSection(true);
    m_list->verticalHeader()->hide();
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    // The table is display only. Changes go to Sections first, and FillSectionList then rebuilds
    // the rows, so a row index is also an index into Sections.
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->setShowGrid(true);
    m_list->setToolTip(Tr("The sections of the map; click one to edit it", "图中的剖面；单击一个进行编辑"));
    m_list->setMinimumHeight(130);
    m_sectionNumber = P3dEdit(this, kSectionNumber, QString(), Tr("Number of the picked or last added section",
                                                                   "选中或最后添加的剖面序号"));
    m_sectionNumber->setReadOnly(true);
    // The index of the entry is used directly as the section kind (compared with SectionType and
    // kPseudo3DCdi and its fellows), so the entries must stay in the order of the kind values.
    m_sectionType = P3dList(this, kSectionType, {KindText(0), KindText(1), KindText(2)},
                            Tr("The kind of section to set up", "要设置的剖面类型"));
    m_setParameters = P3dButton(this, kSetParameters, Tr("Set Parameters", "设置参数"),
                                Tr("Choose the database, lines and columns of the section", "选择剖面的数据库、测线和列"),
                                QStyle::SP_FileDialogDetailedView);
    m_add = P3dButton(this, kAdd, Tr("Add", "添加"), Tr("Add one section per chosen line", "为每条选中的测线添加一个剖面"),
                      QStyle::SP_FileDialogNewFolder);
    m_modify = P3dButton(this, kModify, Tr("Modify", "修改"),
                         Tr("Replace the sections of the chosen lines", "替换选中测线的剖面"), QStyle::SP_BrowserReload);
    m_delete = P3dButton(this, kDelete, Tr("Delete", "删除"), Tr("Delete the picked section", "删除选中的剖面"),
                         QStyle::SP_TrashIcon);

    auto* sectionBox = new QGroupBox(Tr("Sections", "剖面"), this);
    auto* sg = new QGridLayout(sectionBox);
    sg->addWidget(m_list, 0, 0, 1, 4);
    auto* numberLabel = new QLabel(Tr("Section Number", "剖面序号"), this);
    numberLabel->setBuddy(m_sectionNumber);
    sg->addWidget(numberLabel, 1, 0);
    sg->addWidget(m_sectionNumber, 1, 1);
    auto* typeLabel = new QLabel(Tr("Section Type", "剖面类型"), this);
    typeLabel->setBuddy(m_sectionType);
    sg->addWidget(typeLabel, 1, 2);
    sg->addWidget(m_sectionType, 1, 3);
    auto* editRow = new QHBoxLayout;
    for (QPushButton* b : {m_setParameters, m_add, m_modify, m_delete})
        editRow->addWidget(b);
    sg->addLayout(editRow, 2, 0, 1, 4);

    // The map's settings.
    m_groupName = P3dEdit(this, kGroupName, QStringLiteral("Pseudo3D Map"),
                          Tr("Name of the group view that holds the map", "容纳图件的组视图名称"));
    m_mapName = P3dEdit(this, kMapName, QStringLiteral("Pseudo3D Map"), Tr("Name of the map view", "图视图名称"));
    // The doubled ampersand shows as a single one; a lone ampersand would turn the next letter
    // into a keyboard shortcut.
    m_xyLog = new QCheckBox(Tr("Log of the X&&Y Axis", "X、Y 轴取对数"), this);
    SetControlId(m_xyLog, kXYLog);
    m_xyLog->setToolTip(Tr("Draw the plan coordinates as logarithms", "平面坐标取对数"));
    m_xyBase = P3dEdit(this, kXYBase, QStringLiteral("10"), Tr("Base of the logarithm", "对数的底"));
    m_zLog = new QCheckBox(Tr("Log of the Z Axis", "Z 轴取对数"), this);
    SetControlId(m_zLog, kZLog);
    m_zLog->setToolTip(Tr("Draw the vertical values as logarithms", "纵向数值取对数"));
    m_zBase = P3dEdit(this, kZBase, QStringLiteral("10"), Tr("Base of the logarithm", "对数的底"));
    // The chosen index is passed on as VerticalAxisType, so the order of these two entries carries
    // meaning.
    m_axisType = P3dList(this, kAxisType, {Tr("Regular Array", "普通数组"), Tr("Depth Array", "深度数组")},
                         Tr("How the vertical logarithm treats the values", "纵轴对数的取法"));
    m_template = P3dEdit(this, kTemplate, QString(), Tr("Colour template (.tbl)", "颜色模板（.tbl）"));
    m_browse = P3dButton(this, kBrowse, Tr("Browse", "浏览"), Tr("Choose the colour template", "选择颜色模板"),
                         QStyle::SP_DirOpenIcon);
    // This index becomes transformMethod and is also written to the settings file as ColorMode.
    // Reordering the entries would change what an already saved file means; the same goes for the
    // colour bar list below, saved as DrawLegend.
    m_transform = P3dList(this, kTransform, {Tr("Linear", "线性"), Tr("Histogram equalization", "直方图均衡")},
                          Tr("How values map to colours", "数值到颜色的变换"));
    m_colorBar = P3dList(this, kColorBar,
                         {Tr("Common Color Bar", "公共色标"), Tr("Independent Color Bar", "独立色标")},
                         Tr("One colour bar for all sections, or one beside each", "所有剖面共用一个色标，或各自一个"));
    m_xScale = P3dEdit(this, kXScale, QStringLiteral("1"), Tr("Scale of the X axis", "X 轴比例"));
    m_yScale = P3dEdit(this, kYScale, QStringLiteral("1"), Tr("Scale of the Y axis", "Y 轴比例"));
    m_zScale = P3dEdit(this, kZScale, QStringLiteral("1"), Tr("Scale of the Z axis", "Z 轴比例"));
    m_inclination = P3dEdit(this, kInclination, QStringLiteral("30"),
                            Tr("Tilt of the view in degrees (drag the preview up or down)", "视角倾角（度，上下拖动预览）"));
    m_declination = P3dEdit(this, kDeclination, QStringLiteral("30"),
                            Tr("Turn of the view in degrees (drag the preview sideways)", "视角偏角（度，左右拖动预览）"));

    auto* mapBox = new QGroupBox(Tr("Map", "图件"), this);
    auto* mg = new QGridLayout(mapBox);
    int row = 0;
    // Puts a label in column c and its field in column c + 1, and ties them as buddies. With c = 2
    // the label lands in column 2 and the field in column 3, so a grid row holds two pairs, at c =
    // 0 and c = 2.
    auto put = [this, mg](int r, int c, const QString& label, QWidget* field, int span = 1) {
        auto* l = new QLabel(label, this);
        l->setBuddy(field);
        mg->addWidget(l, r, c);
        mg->addWidget(field, r, c + 1, 1, span);
    };
    // The row is advanced by the last item placed on it: a call with plain `row` leaves room for a
    // partner, and the call with `row++` closes the row.
    put(row, 0, Tr("Group Name", "组名"), m_groupName);
    put(row++, 2, Tr("Map Name", "图名"), m_mapName);
    mg->addWidget(m_xyLog, row, 0);
    put(row++, 2, Tr("Log", "底数"), m_xyBase);
    mg->addWidget(m_zLog, row, 0);
    put(row++, 2, Tr("Log", "底数"), m_zBase);
    put(row++, 2, Tr("Vertical Axis Type", "纵轴类型"), m_axisType);
    {
        auto* l = new QLabel(Tr("Color Template", "颜色模板"), this);
        l->setBuddy(m_template);
        mg->addWidget(l, row, 0);
        auto* t = new QHBoxLayout;
        t->addWidget(m_template);
        t->addWidget(m_browse);
        mg->addLayout(t, row++, 1, 1, 3);
    }
    put(row, 0, Tr("Transform Method", "变换方法"), m_transform);
    put(row++, 2, Tr("Color Bar Method", "色标方式"), m_colorBar);
    put(row, 0, Tr("X Axis Scale", "X 轴比例"), m_xScale);
    put(row++, 2, Tr("Y Axis Scale", "Y 轴比例"), m_yScale);
    put(row++, 0, Tr("Z Axis Scale", "Z 轴比例"), m_zScale);
    put(row, 0, Tr("Inclination", "倾角"), m_inclination);
    put(row++, 2, Tr("Declination", "偏角"), m_declination);
    mg->setColumnStretch(1, 1);
    mg->setColumnStretch(3, 1);

    // The preview beside them, taking the room the dialog is given.
    m_chart = new CChartPseudo3D(this);
    SetControlId(m_chart, kChart);
    m_chart->setMinimumSize(420, 360);
    m_chart->setToolTip(Tr("Drag to turn the view, wheel to zoom", "拖动旋转视图，滚轮缩放"));

    // Ok runs OnCreate instead of closing the dialog outright. OnCreate calls accept() itself once
    // the map is placed, so a failed attempt leaves the dialog open with its input.
    QDialogButtonBox* buttons = zrtool::MakeToolButtonsRunningOk(
        this, Tr("Make the map on the section page and close", "在剖面图上生成图件并关闭"), [this] { OnCreate(); });
    m_create = buttons->button(QDialogButtonBox::Ok);
    m_create->setText(Tr("Create", "生成"));
    m_create->setDefault(true);
    SetControlId(m_create, 1);
    m_preview = P3dButton(this, kPreview, Tr("Preview", "预览"),
                          Tr("Build the sections and show them in the preview", "生成剖面并在预览中显示"),
                          QStyle::SP_MediaPlay);
    // The action role keeps a click on Preview from accepting or rejecting the dialog; its work is
    // done by the clicked connection below.
    buttons->addButton(m_preview, QDialogButtonBox::ActionRole);

    auto* left = new QVBoxLayout;
    left->addWidget(sectionBox, 1);
    left->addWidget(mapBox);
    auto* body = new QHBoxLayout;
    body->addLayout(left, 0);
    // Only the preview has a stretch factor in this row, so extra width goes to it while the left
    // column keeps its natural width.
    body->addWidget(m_chart, 1);
    auto* outer = new QVBoxLayout(this);
    outer->addLayout(body, 1);
    outer->addWidget(buttons);
    resize(1060, 640);

    connect(m_list, &QTableWidget::cellClicked, this, [this](int r, int) { OnClickSectionList(r); });
    connect(m_setParameters, &QPushButton::clicked, this, [this] { OnSetParameters(); });
    connect(m_add, &QPushButton::clicked, this, [this] { OnAdd(); });
    connect(m_modify, &QPushButton::clicked, this, [this] { OnModify(); });
    connect(m_delete, &QPushButton::clicked, this, [this] { OnDelete(); });
    // `clicked` is sent for user clicks only, not for setChecked(). Code that sets the box itself
    // must call OnXYLog or OnZLog afterwards, as OnInitDialog does.
    connect(m_xyLog, &QCheckBox::clicked, this, [this] { OnXYLog(); });
    connect(m_zLog, &QCheckBox::clicked, this, [this] { OnZLog(); });
    connect(m_browse, &QPushButton::clicked, this, [this] { OnBrowse(); });
    connect(m_preview, &QPushButton::clicked, this, [this] { OnPreview(); });
}

// Fills the dialog in layers: the program's default colour template first, then whatever the
// settings file holds on top. Page and the open databases must be set before the call, because
// LoadSettings reads the file of the one and looks up section databases in the other.
void CDlgPseudo3D::OnInitDialog()
{
    Initialized = 1;
    zr::section::SplitTemplatePath(CMainFrame::GetDefaultColorTable(), TemplateFolder, TemplateName);
    m_template->setText(TemplateName);
    LoadSettings();
    // Loading sets the check boxes without a click signal, so the enabled state of the base fields
    // and the axis type has to be brought into line here, after LoadSettings.
    OnXYLog();
    OnZLog();
}

void CDlgPseudo3D::resizeEvent(QResizeEvent* event)
{
    // The layout keeps the preview 8 pixels inside the right and bottom
    // edges; nothing to do before the dialog is set up.
    CZoralDialogEx::resizeEvent(event);
}

void CDlgPseudo3D::OnXYLog() { m_xyBase->setEnabled(m_xyLog->isChecked()); }

// The axis type says how the vertical logarithm treats the values, so it is enabled and disabled
// together with the base.
void CDlgPseudo3D::OnZLog()
{
    m_zBase->setEnabled(m_zLog->isChecked());
    m_axisType->setEnabled(m_zLog->isChecked());
}

// Finds an open database by its path, ignoring case. Null entries are skipped, the first match
// wins, and null means that no open database has this path. LoadSettings hands this to the
// settings reader to turn stored paths back into databases.
ZrDataBase* CDlgPseudo3D::FindOpenDatabase(const QString& path) const
{
    for (ZrDataBase* db : m_databases)
        if (db && db->GetDbPath().compare(path, Qt::CaseInsensitive) == 0)
            return db;
    return nullptr;
}

// Makes the clicked section the current one and loads a copy of it into WorkingSection for
// editing. Rows outside Sections are ignored.
void CDlgPseudo3D::OnClickSectionList(int row)
{
    if (row < 0 || row >= int(Sections.size()))
        return;
    m_list->selectRow(row);
    const Pseudo3DBase& picked = *Sections[size_t(row)];
    CurrentSection = row;
    // The working set is a separate object: changes made through Set Parameters do not reach the
    // listed section until Modify puts them there. If no set can be made for the type, the row
    // stays current but the previous working set is kept.
    std::unique_ptr<Pseudo3DBase> copy = MakePseudo3DSet(picked.SectionType);
    if (!copy)
        return;
    m_sectionNumber->setText(QString::number(row + 1));
    // Selecting the kind along with the copy makes WorkingSetMatches accept it at once, so Modify
    // can follow without another visit to Set Parameters.
    m_sectionType->setCurrentIndex(picked.SectionType);
    copy->Copy(picked);
    WorkingSection = std::move(copy);
}

// Runs the parameter dialog of the chosen kind and keeps its result as the new WorkingSection. The
// section list is not touched; Add or Modify carries the result over.
void CDlgPseudo3D::OnSetParameters()
{
    const int kind = m_sectionType->currentIndex();
    // A working set of another kind is not offered for editing, so that dialog gets null. The
    // pointer is only borrowed: WorkingSection stays the owner and is replaced after the dialog
    // has gone out of scope.
    Pseudo3DBase* edited = WorkingSection && WorkingSection->SectionType == kind ? WorkingSection.get() : nullptr;
    std::unique_ptr<Pseudo3DBase> made;
    if (kind == kPseudo3DCdi) {
        CDlgPseudo3D_CDI dlg(this);
        dlg.SetOpenDatabases(m_databases);
        dlg.SetEditedSet(edited);
        dlg.OnInitDialog();
        if (ZrModalDialog::Run(dlg) == QDialog::Accepted)
            made = dlg.TakeResult();
    } else if (kind == kPseudo3DGriding) {
        // The grid dialog is handed the logarithm settings, which may have changed since the last
        // Prepare, so they are read from the controls now. With a logarithm switched off, base 10
        // is used whatever its field says.
        XYLog = m_xyLog->isChecked() ? 1 : 0;
        ZLog = m_zLog->isChecked() ? 1 : 0;
        XYBaseLog = XYLog ? zr::Atof(m_xyBase->text()) : 10.0;
        ZBaseLog = ZLog ? zr::Atof(m_zBase->text()) : 10.0;
        CDlgPseudo3D_Griding dlg(this);
        dlg.SetOpenDatabases(m_databases);
        dlg.SetEditedSet(edited);
        dlg.XYLog = XYLog;
        dlg.ZLog = ZLog;
        dlg.XYBaseLog = XYBaseLog;
        dlg.ZBaseLog = ZBaseLog;
        dlg.OnInitDialog();
        if (ZrModalDialog::Run(dlg) == QDialog::Accepted)
            made = dlg.TakeResult();
    } else if (kind == kPseudo3DLine) {
        CDlgPseudo3D_Line dlg(this);
        dlg.SetOpenDatabases(m_databases);
        dlg.SetEditedSet(edited);
        dlg.OnInitDialog();
        if (ZrModalDialog::Run(dlg) == QDialog::Accepted)
            made = dlg.TakeResult();
    }
    // Stays null when the dialog was cancelled, and the earlier working set then survives.
    if (made)
        WorkingSection = std::move(made);
}

// Checks that there is a working set of the kind now chosen in the type list. If not, it tells the
// user which parameters are missing and returns false, so callers need no message of their own.
// With no kind chosen it returns false silently.
bool CDlgPseudo3D::WorkingSetMatches()
{
    const int kind = m_sectionType->currentIndex();
    if (WorkingSection && WorkingSection->SectionType == kind)
        return true;
    static const char* const english[] = {"Resistivity depth map parameters not set",
                                          "The parameters of the Section grid are not set",
                                          "The parameters of the Section Trace Map are not set"};
    static const char* const chinese[] = {"未设置电阻率深度图参数", "未设置剖面网格参数", "未设置剖面曲线图参数"};
    if (kind >= 0 && kind <= 2)
        ZrMessageBox::Show(Tr(english[kind], chinese[kind]), CMainFrame::AppTitle(), QMessageBox::Ok,
                           QMessageBox::Information, this);
    return false;
}

void CDlgPseudo3D::OnAdd()
{
    if (!WorkingSetMatches())
        return;
    const Pseudo3DBase& w = *WorkingSection;
    for (const int line : w.Lines) {
        bool listed = false;
        // A section counts as listed when type, first line and database all agree. Sections added
        // earlier in this loop are searched too, so a line that occurs twice in the working set is
        // added once.
        for (const std::unique_ptr<Pseudo3DBase>& s : Sections)
            if (s->SectionType == w.SectionType && !s->Lines.empty() && s->Lines.front() == line &&
                s->Database == w.Database) {
                listed = true;
                break;
            }
        if (listed)
            continue;
        std::unique_ptr<Pseudo3DBase> copy = MakePseudo3DSet(w.SectionType);
        copy->Copy(w);
        // The copy takes the whole line list of the working set; cutting it to one line keeps the
        // rule of one line per listed section, on which the search by Lines.front() and the Line
        // column rest.
        copy->Lines = {line};
        Sections.push_back(std::move(copy));
    }
    // The last section becomes current even when every line was already listed and nothing was
    // added.
    CurrentSection = int(Sections.size()) - 1;
    m_sectionNumber->setText(QString::number(Sections.size()));
    FillSectionList();
}

// Replaces the listed sections that have the type and line of the working set. A valid current
// section is required, yet the lines decide what is replaced, not the current row. Lines without a
// listed section are passed over; nothing is appended here.
void CDlgPseudo3D::OnModify()
{
    if (CurrentSection < 0 || CurrentSection >= int(Sections.size()))
        return;
    if (!WorkingSetMatches())
        return;
    const Pseudo3DBase& w = *WorkingSection;
    for (const int line : w.Lines) {
        for (std::unique_ptr<Pseudo3DBase>& s : Sections) {
            if (s->SectionType != w.SectionType || s->Lines.empty() || s->Lines.front() != line)
                continue;
            std::unique_ptr<Pseudo3DBase> copy = MakePseudo3DSet(w.SectionType);
            copy->Copy(w);
            copy->Lines = {line};
            // Assigning into the same slot destroys the old section and keeps its place, so the
            // numbering of the list does not change. The break limits it to the first match for
            // each line.
            s = std::move(copy);
            break;
        }
    }
    m_sectionNumber->setText(QString::number(CurrentSection + 1));
    FillSectionList();
}

// Removes the current section and makes the one before it current. Deleting index 2 leaves 1;
// deleting index 0 leaves -1, and Delete and Modify then do nothing until a row is clicked or a
// section is added. WorkingSection is not affected.
void CDlgPseudo3D::OnDelete()
{
    if (CurrentSection < 0 || CurrentSection >= int(Sections.size()))
        return;
    Sections.erase(Sections.begin() + CurrentSection);
    --CurrentSection;
    FillSectionList();
}

// Rebuilds the whole table from Sections and scrolls to the current one. It must be called after
// every change to Sections, since the rows hold only copies of the texts.
void CDlgPseudo3D::FillSectionList()
{
    // Going through zero rows removes the old items, so none is left over when the list has become
    // shorter.
    m_list->setRowCount(0);
    m_list->setRowCount(int(Sections.size()));
    for (int i = 0; i < int(Sections.size()); ++i) {
        const Pseudo3DBase& s = *Sections[size_t(i)];
        QString line;
        if (!s.Lines.empty()) {
            const int l = s.Lines.front();
            // Shows the full line name when the section has a database and the index lies within
            // it; otherwise the bare index is shown. A section without lines gets an empty cell.
            line = s.Database && l >= 0 && l < s.Database->GetLineCount() ? s.Database->GetLineFullName(l)
                                                                          : QString::number(l);
        }
        const QString texts[3] = {QString::number(i + 1), KindText(s.SectionType), line};
        for (int c = 0; c < 3; ++c) {
            auto* item = new QTableWidgetItem(texts[c]);
            item->setTextAlignment(Qt::AlignCenter);
            // The table takes ownership of the item, so it is not deleted here.
            m_list->setItem(i, c, item);
        }
    }
    if (CurrentSection >= 0 && CurrentSection < int(Sections.size()))
        m_list->scrollToItem(m_list->item(CurrentSection, 0));
}

// Writes the angles of the preview into the two fields. Prepare and SaveSettings read those
// fields, so a view turned with the mouse is also the view used for the map and kept in the
// settings file.
void CDlgPseudo3D::ShowViewAngles(double inclination, double declination)
{
    m_inclination->setText(zr::section::PlainNumberText(inclination));
    m_declination->setText(zr::section::PlainNumberText(declination));
}

void CDlgPseudo3D::OnBrowse()
{
    QString name = m_template->text();
    // `name` goes in as the current text and comes back as the choice. On false, neither the field
    // nor TemplateName is changed.
    if (zr::section::BrowseColorTemplate(TemplateFolder, name, this)) {
        TemplateName = name;
        m_template->setText(name);
    }
}

// Builds the set of input checks anew and runs it. It cannot be kept between calls, because the
// checks depend on the two logarithm boxes: the base of a logarithm that is off is not checked and
// cannot hold up Preview or Create.
bool CDlgPseudo3D::CheckInputs()
{
    ClearCheckSet();
    for (int id : {kGroupName, kMapName, kTemplate})
        AddCheckEditBox(id, kTextNotEmpty, true);
    if (m_xyLog->isChecked())
        AddCheckEditBox(kXYBase, kPositiveReal, true);
    if (m_zLog->isChecked()) {
        AddCheckEditBox(kZBase, kPositiveReal, true);
        AddCheckComboBox(kAxisType, kTextNotEmpty, true);
    }
    AddCheckComboBox(kTransform, kInteger, true);
    AddCheckComboBox(kColorBar, kTextNotEmpty, true);
    for (int id : {kXScale, kYScale, kZScale})
        AddCheckEditBox(id, kPositiveReal, true);
    for (int id : {kInclination, kDeclination})
        AddCheckEditBox(id, kReal, true);
    return CheckControlSet() != 0;
}

// The common part of Preview and Create: checks the input, gathers the settings, computes the
// sections and hands them to the chart. Problems are reported here, so callers just stop on false.
// On success m_settings and Sections are ready for RunPseudo3DPlace.
bool CDlgPseudo3D::Prepare(bool forPreview)
{
    if (!CheckInputs())
        return false;
    if (Sections.empty()) {
        TellP3d(Tr("Please select at least one section map!", "请至少选择一个剖面图！"), this);
        return false;
    }
    XYLog = m_xyLog->isChecked() ? 1 : 0;
    ZLog = m_zLog->isChecked() ? 1 : 0;
    XYBaseLog = XYLog ? zr::Atof(m_xyBase->text()) : 10.0;
    ZBaseLog = ZLog ? zr::Atof(m_zBase->text()) : 10.0;
    VerticalAxisType = m_axisType->currentIndex();
    TemplateName = Pseudo3DTemplateName(m_template->text());
    // Checked before anything is computed, so a wrong template name costs the user no waiting.
    if (!QFileInfo(TemplatePath()).isFile()) {
        TellP3d(Tr("The color template does not exist!", "颜色模板不存在！"), this);
        return false;
    }
    // Scales and angles go to the chart before SetSections, which rebuilds the scene and asks for
    // a redraw, so the new picture already shows them.
    m_chart->XScale = zr::Atof(m_xScale->text());
    m_chart->YScale = zr::Atof(m_yScale->text());
    m_chart->ZScale = zr::Atof(m_zScale->text());
    m_chart->Inclination = zr::Atof(m_inclination->text());
    m_chart->Declination = zr::Atof(m_declination->text());
    // From the first Preview on, the chart knows this dialog and can report the angles while the
    // user drags.
    if (forPreview)
        m_chart->Owner = this;

    // Starting from a fresh object keeps values of an earlier run out of this one.
    m_settings = Pseudo3DMapSettings{};
    m_settings.groupName = m_groupName->text();
    m_settings.mapName = m_mapName->text();
    m_settings.build.XYLog = XYLog;
    m_settings.build.ZLog = ZLog;
    m_settings.build.XYBaseLog = XYBaseLog;
    m_settings.build.ZBaseLog = ZBaseLog;
    m_settings.build.VerticalAxisType = VerticalAxisType;
    m_settings.colorBarMethod = m_colorBar->currentIndex();
    m_settings.transformMethod = m_transform->currentIndex();
    m_settings.templatePath = TemplatePath();
    // Taken from the chart rather than from the fields again, so preview and map work with the
    // same numbers.
    m_settings.xScale = m_chart->XScale;
    m_settings.yScale = m_chart->YScale;
    m_settings.zScale = m_chart->ZScale;
    m_settings.inclination = m_chart->Inclination;
    m_settings.declination = m_chart->Declination;

    const Pseudo3DCreateResult computed = RunPseudo3DCompute(Sections, m_settings, m_runner, m_busyKey, this);
    // The user stopped the computation himself, so no message follows.
    if (computed.status == Pseudo3DCreateStatus::Cancelled)
        return false;
    if (!computed.Ok()) {
        QString text = computed.message;
        // Puts the general message first and each failure on its own line: message A with failures
        // b and c gives three lines. Without a message the text starts at b, with no blank line
        // before it.
        if (!computed.failures.isEmpty())
            text += (text.isEmpty() ? QString() : QStringLiteral("\n")) + computed.failures.join(QLatin1Char('\n'));
        TellP3d(text, this);
        return false;
    }
    // Runs for Create as well as for Preview, because this call also gives the cells their
    // colours, with or without OpenGL.
    m_chart->SetSections(Sections);
    return true;
}

// Shows the sections in the preview and stores the settings once they have been computed. It works
// without a Page too; SaveSettings then has nowhere to write and returns.
bool CDlgPseudo3D::OnPreview()
{
    if (!Prepare(true))
        return false;
    SaveSettings();
    return true;
}

bool CDlgPseudo3D::OnCreate()
{
    // Page is tested first, so without a page to draw on nothing is computed.
    if (!Page || !Prepare(false))
        return false;
    // Places the sections and settings that Prepare has just made ready, so the two calls must
    // stay in this order.
    m_lastCreate = RunPseudo3DPlace(Document, *Page, Sections, m_settings);
    if (!m_lastCreate.Ok()) {
        if (!m_lastCreate.message.isEmpty())
            TellP3d(m_lastCreate.message, this);
        return false;
    }
    // Settings are written only after the map has been placed, and before the dialog closes.
    SaveSettings();
    accept();
    return true;
}

// Writes the texts as typed, not the values worked out by Prepare. With the X and Y logarithm off
// and 2 in its base field, the map is built with base 10 but the file keeps 2 for the next time.
void CDlgPseudo3D::SaveSettings()
{
    if (!Page)
        return;
    Pseudo3DGlobalTexts t;
    t.GroupName = m_groupName->text();
    t.MapName = m_mapName->text();
    t.XYLog = QString::number(m_xyLog->isChecked() ? 1 : 0);
    t.ZLog = QString::number(m_zLog->isChecked() ? 1 : 0);
    t.XYBaseLog = m_xyBase->text();
    t.ZBaseLog = m_zBase->text();
    t.ColorMode = QString::number(m_transform->currentIndex());
    t.TblName = m_template->text();
    t.DrawLegend = QString::number(m_colorBar->currentIndex());
    t.XScale = m_xScale->text();
    t.YScale = m_yScale->text();
    t.ZScale = m_zScale->text();
    t.DipAngle = m_inclination->text();
    t.DriftAngle = m_declination->text();
    WritePseudo3DSettings(Page->GetIniFilePath(), t, Sections);
}

// Reads back what SaveSettings wrote. An empty text leaves its control alone, so the defaults from
// BuildLayout and OnInitDialog remain for settings the file does not have.
void CDlgPseudo3D::LoadSettings()
{
    if (!Page)
        return;
    Pseudo3DReadResult read =
        ReadPseudo3DSettings(Page->GetIniFilePath(), [this](const QString& path) { return FindOpenDatabase(path); });
    const Pseudo3DGlobalTexts& t = read.texts;
    auto text = [](QLineEdit* e, const QString& v) {
        if (!v.isEmpty())
            e->setText(v);
    };
    auto choose = [](QComboBox* c, const QString& v) {
        if (!v.isEmpty())
            zr::section::ChooseEntry(c, zr::Atoi(v));
    };
    text(m_groupName, t.GroupName);
    text(m_mapName, t.MapName);
    if (!t.XYLog.isEmpty())
        m_xyLog->setChecked(zr::Atoi(t.XYLog) != 0);
    if (!t.ZLog.isEmpty())
        m_zLog->setChecked(zr::Atoi(t.ZLog) != 0);
    text(m_xyBase, t.XYBaseLog);
    text(m_zBase, t.ZBaseLog);
    choose(m_transform, t.ColorMode);
    text(m_template, t.TblName);
    // TemplateName has to follow the field; otherwise it would still hold the default template set
    // in OnInitDialog.
    if (!t.TblName.isEmpty())
        TemplateName = t.TblName;
    choose(m_colorBar, t.DrawLegend);
    text(m_xScale, t.XScale);
    text(m_yScale, t.YScale);
    text(m_zScale, t.ZScale);
    text(m_inclination, t.DipAngle);
    text(m_declination, t.DriftAngle);
    Sections = std::move(read.sections);
    if (!Sections.empty())
        FillSectionList();
    // Reported last, when the controls and the section list are already filled.
    if (!read.missingDatabases.isEmpty())
        TellP3d(MissingDatabasesText(read.missingDatabases), this);
}

} // namespace zr::pseudo3d
