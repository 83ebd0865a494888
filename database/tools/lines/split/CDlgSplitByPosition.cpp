/*
 * One dialog body serves three split tools: a kind fixed at construction picks the titles, control
 * ids, settings name, progress text and processor call. The constructor builds the rows, fills
 * them from the database and then lays the remembered settings over the defaults. Validate checks
 * the boxes, RunWork reads them again and hands plain numbers to the DatabaseProcessor, and
 * SaveSettings writes the keys that the constructor restores. RunWork makes no checks of its own,
 * so it relies on Validate having passed first.
 */
#include "database/tools/lines/split/CDlgSplitByPosition.h"

#include <QComboBox>
#include <QLineEdit>

#include "database/columns/ZrDialogText.h"
#include "database/tools/frame/DatabaseProcessor.h"
#include "database/tools/frame/ZrToolFrame.h"
#include "database/tools/frame/ZrToolForm.h"
#include "libs/linedb/ZrDataBase.h"

using zr::Lang;

CDlgSplitByPosition::CDlgSplitByPosition(Kind kind, CDlgGridView* view, ZrDataBase* db, QWidget* parent)
    : CDlgLineSplitBase(view, db, parent), m_kind(kind)
{
    // The point-spacing kind gives its X and Y combos other control ids than the two remaining
    // kinds, which share theirs.
    const bool spacing = kind == Kind::PointSpacing;
    const bool breaks = kind == Kind::AzimuthDistance;
    switch (kind) {
    case Kind::Distance:
        setWindowTitle(Lang("Split by Distance", "按距离拆分测线"));
        SetHelpPath(zrsplit::HelpTopic(QStringLiteral("SplitLinesByDistance.htm")));
        break;
    case Kind::PointSpacing:
        setWindowTitle(Lang("Split by Point Spacing", "按点距拆分测线"));
        SetHelpPath(zrsplit::HelpTopic(QStringLiteral("SplitLinesByPointSpacing.htm")));
        break;
    case Kind::AzimuthDistance:
        setWindowTitle(Lang("Split by Azimuth Distance", "按方位距离拆分测线"));
        SetHelpPath(zrsplit::HelpTopic(QStringLiteral("SplitLinesByAzimuthDistance.htm")));
        break;
    }
    m_x = AddComboRow(Lang("X Column", "X坐标列"), spacing ? 2031 : 1331,
                      Lang("The column of the X coordinates", "X坐标所在的数据列"));
    m_y = AddComboRow(Lang("Y Column", "Y坐标列"), spacing ? 2053 : 1333,
                      Lang("The column of the Y coordinates", "Y坐标所在的数据列"));
    // Only the azimuth-distance kind gets this row. For the others m_direction stays null, so each
    // later use tests the pointer or sits in the azimuth-distance case.
    if (breaks)
        m_direction = AddComboRow(Lang("Line Azimuth", "测线方位"), 1338,
                                  Lang("The coordinate whose change cuts the line", "其变化用来拆分测线的坐标"));
    m_scope = AddComboRow(Lang("Split Line", "拆分测线"), 1478, Lang("The lines to cut", "要拆分的测线"));
    m_retain = AddComboRow(Lang("Retain Raw Line", "保留原测线"), 1686,
                           Lang("Keep the raw lines beside their pieces, or delete them", "保留原测线或将其删除"));
    QString label;
    QString tip;
    switch (kind) {
    case Kind::Distance:
        label = Lang("Distance Setting", "距离设置");
        tip = Lang("The longest path a new line may cover", "新测线所能覆盖的最长路径");
        break;
    case Kind::PointSpacing:
        label = Lang("Maximum Spacing", "最大点距");
        tip = Lang("Two consecutive points this far apart or farther start a new line",
                   "相邻两点间距达到或超过此值时开始新测线");
        break;
    case Kind::AzimuthDistance:
        label = Lang("Azimuth Distance", "方位距离");
        tip = Lang("A coordinate moving farther than this from the last cut starts a new line",
                   "坐标离上一个拆分点超过此距离时开始新测线");
        break;
    }
    m_distance = AddEditRow(label, 1479, tip);
    FinishLayout(Lang("Cut the lines into new lines", "将测线拆分为新测线"));

    // The rows are laid out by now, so leaving here still gives a complete dialog, but with empty
    // combos that the not-empty checks in Validate are meant to stop.
    if (!m_db || !m_db->GetCurLine())
        return;
    zrtool::FillXYCombos(m_x, m_y, m_db);
    // The position of each item is what RunWork passes to SplitXYBreaks and what the settings
    // store, so reordering the items changes the meaning of both.
    if (m_direction) {
        m_direction->addItem(Lang("X Direction", "X方向"));
        m_direction->addItem(Lang("Y Direction", "Y方向"));
        m_direction->addItem(Lang("Other Direction", "其他方向"));
        m_direction->setCurrentIndex(0);
    }
    // Split by Distance opens on the current line, the other two kinds on the selected lines,
    // unless a remembered scope replaces this below.
    zrtool::FillScopeCombo(m_scope, false, kind == Kind::Distance ? zrtool::kCurrentLine : zrtool::kSelectedLines);
    m_retain->addItems(zrsplit::RetainTexts());
    m_retain->setCurrentIndex(1);
    m_distance->clear();
    // Restoring comes last: a stored index needs filled combos to select from, and defaults set
    // later would overwrite it. X and Y are stored as combo positions, so a stored 2 means the
    // third entry, whichever column that is now.
    const zrtool::ZrToolSettings settings(m_db, zrsplit::SettingsFamily(), toolName());
    settings.RestoreIndex(m_x, QStringLiteral("XChannel"));
    settings.RestoreIndex(m_y, QStringLiteral("YChannel"));
    if (m_direction)
        settings.RestoreIndex(m_direction, QStringLiteral("Direction"));
    settings.RestoreIndex(m_scope, QStringLiteral("Line"));
    settings.RestoreIndex(m_retain, QStringLiteral("LineRemove"));
    settings.RestoreText(m_distance, QStringLiteral("Distance"));
}

// The name separates the remembered values of the three kinds; changing one of these strings cuts
// its tool off from the values already saved.
QString CDlgSplitByPosition::toolName() const
{
    switch (m_kind) {
    case Kind::Distance:
        return QStringLiteral("SplitOnDistance");
    case Kind::PointSpacing:
        return QStringLiteral("SplitPointDistance");
    case Kind::AzimuthDistance:
        break;
    }
    return QStringLiteral("SplitXYBreaks");
}

QString CDlgSplitByPosition::ProgressText() const
{
    switch (m_kind) {
    case Kind::Distance:
        return Lang("Split by Distance...", "按距离拆分测线...");
    case Kind::PointSpacing:
        return Lang("Split by Point Spacing...", "按点距拆分测线...");
    case Kind::AzimuthDistance:
        break;
    }
    // The azimuth-distance tool shows the azimuth tool's text.
    return Lang("Split by Azimuth...", "按方位拆分测线...");
}

// The check set is cleared first, so a second attempt does not run on top of the checks registered
// by the one before.
bool CDlgSplitByPosition::Validate()
{
    ClearCheckSet();
    AddCheckComboBox(m_x, kTextNotEmpty, true);
    AddCheckComboBox(m_y, kTextNotEmpty, true);
    if (m_direction)
        AddCheckComboBox(m_direction, kTextNotEmpty, true);
    AddCheckComboBox(m_scope, kTextNotEmpty, true);
    // Both branches register the same two checks and differ only in order: azimuth distance puts
    // the distance before the retain choice.
    if (m_kind == Kind::AzimuthDistance) {
        AddCheckEditBox(m_distance, kPositiveReal, true);
        AddCheckComboBox(m_retain, kTextNotEmpty, true);
    } else {
        AddCheckComboBox(m_retain, kTextNotEmpty, true);
        AddCheckEditBox(m_distance, kPositiveReal, true);
    }
    return CheckControlSet() != 0;
}

zrsplit::ZrSplitResult CDlgSplitByPosition::RunWork(DatabaseProcessor& processor)
{
    // X and Y go through CurrentColumn to become column numbers, while scope and retain are passed
    // on as bare combo positions.
    const int x = zrtool::CurrentColumn(m_x);
    const int y = zrtool::CurrentColumn(m_y);
    const int scope = m_scope->currentIndex();
    const int retain = m_retain->currentIndex();
    const double limit = m_distance->text().trimmed().toDouble();
    // Starting from the invalid code means a kind that matches no case reports failure instead of
    // an undefined value.
    int r = zrsplit::kSplitInvalid;
    switch (m_kind) {
    case Kind::Distance:
        r = processor.SplitOnDistance(x, y, scope, limit, retain);
        break;
    case Kind::PointSpacing:
        r = processor.SplitPointDistance(x, y, scope, limit, retain);
        break;
    case Kind::AzimuthDistance:
        // This call alone takes the direction, between scope and limit.
        r = processor.SplitXYBreaks(x, y, scope, m_direction->currentIndex(), limit, retain);
        break;
    }
    return static_cast<zrsplit::ZrSplitResult>(r);
}

// The keys must stay the same as those restored in the constructor. The distance is saved as typed
// text, so "50.0" is stored as "50.0" and not as a reformatted number.
void CDlgSplitByPosition::SaveSettings()
{
    zrtool::ZrToolSettings settings(m_db, zrsplit::SettingsFamily(), toolName());
    settings.WriteIndex(QStringLiteral("XChannel"), m_x->currentIndex());
    settings.WriteIndex(QStringLiteral("YChannel"), m_y->currentIndex());
    if (m_direction)
        settings.WriteIndex(QStringLiteral("Direction"), m_direction->currentIndex());
    settings.WriteIndex(QStringLiteral("Line"), m_scope->currentIndex());
    settings.Write(QStringLiteral("Distance"), m_distance->text());
    settings.WriteIndex(QStringLiteral("LineRemove"), m_retain->currentIndex());
    settings.Save();
}
