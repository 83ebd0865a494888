// "3D Drillhole Lithology": the database and column lists with their
// guesses, "Lithology Settings", and OK with the edited layer's rebuild.
#include "scene3d/drillholes/dialogs/CDlg3DDrillHoleLithology.h"

#include "database/tools/frame/ZrToolButtons.h"
#include "libs/linedb/ZrChannel.h"
#include "libs/linedb/ZrDataBase.h"
#include "libs/linedb/ZrLine.h"
#include "map/dialogs/MapDialogSettings.h"
#include "map/dialogs/MapDialogText.h"
#include "platform/text/ZrText.h"
#include "platform/ui/ZrUiSeams.h"
#include "scene3d/core/Gl3DContext.h"
#include "scene3d/core/Zr3DBase.h"
#include "scene3d/drillholes/C3DDrillHoleLithology.h"
#include "scene3d/drillholes/dialogs/CDlg3DDHLithyGeoParam.h"
#include "scene3d/drillholes/dialogs/DrillHoleSettings.h"
#include "scene3d/drillholes/dialogs/DrillHoleTableBoxes.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

using zr::mapdlg::Tr;
namespace dh = zr::scene3d::drillholes;

namespace zr::scene3d::drillholes {

// Matches interval-table columns to roles by name, finds a stored database among the open ones,
// and runs the dialog that collects the lithology inputs in a parameter block. OnInitDialog has to
// run before the other handlers: it chooses m_work, the block they read and write, and without it
// both the settings button and OK return false. Picking a database refills the four column lists
// with guesses, and the stored columns are laid over them at opening. m_patternsChannel ties the
// block's patterns to the code column they were made for, and OK refuses to go on while the two
// differ.
DrillIntervalGuess GuessDrillIntervalColumns(const QStringList& names, bool withCode)
{
    struct Role {
        int* channel;
        const char* keywords[2];
    };
    DrillIntervalGuess guess;
    // The order is the priority when a name fits several roles. Each entry points into guess, so a
    // match is written straight to the result, and leaving out the last entry is all that withCode
    // = false does.
    const Role roles[] = {{&guess.holeId, {"Number", "id"}},
                          {&guess.from, {"from", "Start"}},
                          {&guess.to, {"to", "Cutoff"}},
                          {&guess.code, {"Code", nullptr}}};
    const int roleCount = withCode ? 4 : 3;
    for (int c = 0; c < names.size(); ++c) {
        for (int r = 0; r < roleCount; ++r) {
            const Role& role = roles[r];
            // A role stays with the first column that fits it. For "HoleID", "From", "To", "Width"
            // the result is 0, 1, 2: "Width" also contains "id", but the hole role is already
            // taken by column 0, so column 3 gets nothing.
            if (*role.channel >= 0)
                continue;
            bool fits = false;
            for (const char* keyword : role.keywords)
                if (keyword && names[c].contains(QLatin1String(keyword), Qt::CaseInsensitive))
                    fits = true;
            if (fits) {
                *role.channel = c;
                // One column fills at most one role; without this a name holding keywords of two
                // roles would be given to both.
                break;
            }
        }
    }
    return guess;
}

// The result indexes `databases` with its nulls counted, so it is not a row of a combo box that
// leaves the nulls out.
int FindDatabaseByFileName(const std::vector<ZrDataBase*>& databases, const QString& path)
{
    ZrDataBase* db = FindOpenDatabase(databases, DrillDatabaseFileName(path));
    const auto it = db ? std::find(databases.begin(), databases.end(), db) : databases.end();
    return it == databases.end() ? -1 : int(it - databases.begin());
}

void SelectStoredColumn(QComboBox& list, int channel)
{
    // A lost column clears the guess as well, so the not-empty check on OK makes the user choose
    // again. With 5 columns, a stored 4 is selected, a stored 5 selects nothing and -1 keeps the
    // guess.
    if (channel >= 0)
        list.setCurrentIndex(channel < list.count() ? channel : -1);
}

} // namespace zr::scene3d::drillholes

namespace {

// The list starts empty; its names arrive when a database is chosen. The owner deletes it as its
// Qt parent.
QComboBox* MakeColumnList(QWidget* owner, const QString& tip, int id)
{
    auto* c = new QComboBox(owner);
    c->setToolTip(tip);
    c->setMinimumContentsLength(16);
    CZoralDialogEx::SetControlId(c, id);
    return c;
}

} // namespace

// Only builds and connects the controls. The block, layer and databases arrive through the setters
// afterwards, so filling the controls has to wait for OnInitDialog.
CDlg3DDrillHoleLithology::CDlg3DDrillHoleLithology(QWidget* parent) : CDlg3DLayerDialog(parent)
{
    setWindowTitle(Tr("3D Drillhole Lithology", "三维钻孔岩性"));
    SetHelpPath(QStringLiteral("help\\Zoral Help.chm::3DFolder\\DrillholeLithology.htm"));

    m_database = new QComboBox(this);
    m_database->setToolTip(Tr("The open database holding the lithology intervals", "保存岩性区间的已打开数据库"));
    m_database->setMinimumContentsLength(20);
    SetControlId(m_database, kDatabase);
    m_holeId = MakeColumnList(this, Tr("The column of the hole names", "钻孔名称列"), kHoleId);
    m_from = MakeColumnList(this, Tr("The column of the intervals' top depths", "区间顶深列"), kFrom);
    m_to = MakeColumnList(this, Tr("The column of the intervals' bottom depths", "区间底深列"), kTo);
    m_thickness = new QLineEdit(this);
    m_thickness->setToolTip(Tr("The tube's diameter in percent of the deepest hole's depth",
                               "岩性管直径，占最深钻孔深度的百分比"));
    SetControlId(m_thickness, kThickness);
    m_codeColumn = MakeColumnList(this, Tr("The column of the lithology codes", "岩性代码列"), kCodeColumn);
    m_settingsButton = new QPushButton(Tr("Lithology Settings", "岩性设置"), this);
    m_settingsButton->setToolTip(Tr("Which codes are drawn, with which pattern and colours", "绘制哪些代码及其花纹和颜色"));
    // Keeps Enter from opening the settings when this button has the focus; Qt makes push buttons
    // in a dialog auto-default otherwise.
    m_settingsButton->setAutoDefault(false);
    SetControlId(m_settingsButton, kLithologySettings);

    auto* form = new QFormLayout;
    form->addRow(Tr("Lithology Database", "岩性数据库"), m_database);
    form->addRow(Tr("Hole ID", "钻孔编号"), m_holeId);
    form->addRow(Tr("From", "起始深度"), m_from);
    form->addRow(Tr("To", "终止深度"), m_to);
    form->addRow(Tr("Lithology Tube Thickness(%)", "岩性管粗细(%)"), m_thickness);
    form->addRow(Tr("Lithology ID Column", "岩性编号列"), m_codeColumn);
    form->addRow(QString(), m_settingsButton);

    QDialogButtonBox* buttons =
        zrtool::MakeToolButtonsRunningOk(this, Tr("Use these lithology inputs", "使用这些岩性输入"), [this] { OnOK(); });
    auto* outer = new QVBoxLayout(this);
    // Never smaller than what the rows need, whatever the screen.
    outer->setSizeConstraint(QLayout::SetMinimumSize);
    outer->addLayout(form);
    outer->addWidget(buttons);
    setMinimumWidth(420);

    // activated fires only on a user's choice, not on setCurrentIndex, so OnInitDialog has to call
    // the handler itself.
    connect(m_database, &QComboBox::activated, this, [this](int) { OnLithologyDatabaseChanged(); });
    connect(m_settingsButton, &QPushButton::clicked, this, [this] { OnLithologySettings(); });
}

CDlg3DDrillHoleLithology::~CDlg3DDrillHoleLithology() = default;

ZrDataBase* CDlg3DDrillHoleLithology::ChosenDatabase() const
{
    const int entry = m_database->currentIndex();
    if (entry < 0)
        return nullptr;
    // The item data is the index into m_databases, which differs from the row once a null was
    // skipped: with {A, null, B}, row 1 carries 2 and gives B.
    const int index = m_database->itemData(entry).toInt();
    return index >= 0 && size_t(index) < m_databases.size() ? m_databases[size_t(index)] : nullptr;
}

// The order matters: the block first, then the database list, then the guesses, and the stored
// columns last, because choosing a database clears the column lists.
void CDlg3DDrillHoleLithology::OnInitDialog()
{
    // The layer's inputs are copied, so nothing the user changes here reaches the layer before OK
    // has rebuilt it.
    if (m_layer) {
        m_own = dh::DHGeoLithyParam();
        m_own.LithyDB = m_layer->LithyDB;
        m_own.LithyID = m_layer->LithyID;
        m_own.LithyFrom = m_layer->LithyFrom;
        m_own.LithyTo = m_layer->LithyTo;
        m_own.LithyDiameter = m_layer->LithyDiameter;
        m_own.LithyGeoID = m_layer->LithyGeoID;
        m_own.Patterns = m_layer->Patterns;
        m_work = &m_own;
    } else {
        // Without a caller's block the dialog still works, on its own one.
        m_work = m_block ? m_block : &m_own;
    }

    m_database->clear();
    for (size_t i = 0; i < m_databases.size(); ++i)
        if (m_databases[i])
            m_database->addItem(m_databases[i]->GetDbName(), int(i));
    const int found = dh::FindDatabaseByFileName(m_databases, m_work->LithyDB);
    // findData turns the index into m_databases into the row that carries it.
    m_database->setCurrentIndex(found >= 0 ? m_database->findData(found) : -1);
    if (m_database->currentIndex() >= 0)
        OnLithologyDatabaseChanged();
    dh::SelectStoredColumn(*m_holeId, m_work->LithyID);
    dh::SelectStoredColumn(*m_from, m_work->LithyFrom);
    dh::SelectStoredColumn(*m_to, m_work->LithyTo);
    dh::SelectStoredColumn(*m_codeColumn, m_work->LithyGeoID);
    m_thickness->setText(zr::FormatTrimmed(m_work->LithyDiameter));
    // The loaded patterns count as made for the stored code column. If none is stored (-1), no
    // selected column can match, and OK asks for the settings first.
    m_patternsChannel = m_work->LithyGeoID;
}

// All four lists get the same names in the same order, so a row number is also the column index
// that OK stores. Without a chosen database the lists stay as they are.
void CDlg3DDrillHoleLithology::OnLithologyDatabaseChanged()
{
    ZrDataBase* db = ChosenDatabase();
    if (!db)
        return;
    const QStringList names = dh::CurrentLineChannelNames(db);
    for (QComboBox* list : {m_holeId, m_from, m_to, m_codeColumn}) {
        list->clear();
        list->addItems(names);
        list->setCurrentIndex(-1);
    }
    const dh::DrillIntervalGuess guess = dh::GuessDrillIntervalColumns(names, true);
    m_holeId->setCurrentIndex(guess.holeId);
    m_from->setCurrentIndex(guess.from);
    m_to->setCurrentIndex(guess.to);
    m_codeColumn->setCurrentIndex(guess.code);
}

bool CDlg3DDrillHoleLithology::OnLithologySettings()
{
    if (!m_work)
        return false;
    // OnOK registers its checks on this same dialog, so the set is emptied first; only the
    // database and the code column are needed to open the settings.
    ClearCheckSet();
    AddCheckComboBox(m_database, kTextNotEmpty, true, Tr("Lithology Database", "岩性数据库"));
    AddCheckComboBox(m_codeColumn, kTextNotEmpty, true, Tr("Lithology ID Column", "岩性编号列"));
    if (!CheckControlSet())
        return false;
    const int code = m_codeColumn->currentIndex();
    if (code < 0)
        return false;
    // The code dialog works on a copy: a Cancel there leaves the caller's
    // block as it was, database and code column included.
    auto trial = *m_work;
    ZrDataBase* db = ChosenDatabase();
    trial.database = db;
    trial.LithyDB = db ? db->GetDbPath() : QString();
    trial.LithyGeoID = code;
    CDlg3DDHLithyGeoParam codes(this);
    codes.SetBlock(&trial);
    codes.OnInitDialog();
    if (zr::ZrOpenDialog::OpenAndWait(codes) != QDialog::Accepted)
        return false;
    *m_work = std::move(trial);
    // Recorded only after the code dialog's OK, together with the new patterns, so a Cancel cannot
    // make old patterns pass for another column.
    m_patternsChannel = code;
    return true;
}

// Each failed step returns false and keeps the dialog open. The inputs are written to the block
// only after the checks and, in edit mode, the rebuild have succeeded.
bool CDlg3DDrillHoleLithology::OnOK()
{
    if (!m_work)
        return false;
    ClearCheckSet();
    AddCheckComboBox(m_database, kTextNotEmpty, true, Tr("Lithology Database", "岩性数据库"));
    AddCheckComboBox(m_holeId, kTextNotEmpty, true, Tr("Hole ID", "钻孔编号"));
    AddCheckComboBox(m_from, kTextNotEmpty, true, Tr("From", "起始深度"));
    AddCheckComboBox(m_to, kTextNotEmpty, true, Tr("To", "终止深度"));
    AddCheckComboBox(m_codeColumn, kTextNotEmpty, true, Tr("Lithology ID Column", "岩性编号列"));
    AddCheckEditBox(m_thickness, kPositiveReal, true, Tr("Lithology Tube Thickness(%)", "岩性管粗细(%)"));
    if (!CheckControlSet())
        return false;
    // Patterns belong to one code column: if they were made for column 4 and the user now selects
    // 5, they are refused although the list is not empty.
    if (m_work->Patterns.empty() || m_codeColumn->currentIndex() != m_patternsChannel) {
        zr::ZrMessageBox::Show(Tr("The display patterns are not set!", "未设置显示花纹！"), QStringLiteral("Tip!"),
                               QMessageBox::Ok, QMessageBox::Warning, this);
        OnLithologySettings();
        // False even when the settings were just accepted; the user presses OK again and the
        // checks run anew.
        return false;
    }
    ZrDataBase* db = ChosenDatabase();
    double thickness = 0;
    zr::ParseDouble(m_thickness->text(), thickness);

    if (m_layer) {
        // Built apart first: a table that cannot be read leaves the layer,
        // the settings and the dialog's inputs as they were.
        dh::C3DDrillHoleLithology built;
        built.LithyDB = db->GetDbPath();
        built.LithyID = m_holeId->currentIndex();
        built.LithyFrom = m_from->currentIndex();
        built.LithyTo = m_to->currentIndex();
        built.LithyDiameter = thickness;
        built.LithyGeoID = m_codeColumn->currentIndex();
        built.Patterns = m_work->Patterns;
        // This dialog has no collar or survey inputs, so the new intervals use the traces the
        // layer already holds.
        built.Traces = m_layer->Traces;
        if (!zr::scene3d::drillholes::RebuildDrillIntervalLayer(*m_layer, built, db, m_scene, this))
            return false;
    }
    // Filled from the controls and not from `built`, whose contents have been moved into the layer
    // by now.
    m_work->database = db;
    m_work->LithyDB = db->GetDbPath();
    m_work->LithyID = m_holeId->currentIndex();
    m_work->LithyFrom = m_from->currentIndex();
    m_work->LithyTo = m_to->currentIndex();
    m_work->LithyDiameter = thickness;
    m_work->LithyGeoID = m_codeColumn->currentIndex();
    // For a new drawing nothing is saved here; the drawing dialog writes its lithology block in
    // its own SaveSettings.
    if (m_layer)
        SaveLithologySettings();
    accept();
    return true;
}

void CDlg3DDrillHoleLithology::SaveLithologySettings()
{
    zr::mapdlg::MapDialogSettings settings = Settings(kSettingsSection);
    // Settings that are not open are skipped silently, so OK still closes the dialog with the
    // rebuilt layer.
    if (!settings.IsOpen() || !m_work)
        return;
    dh::SaveLithySettings(settings, *m_work);
    settings.Write();
}
