/*
 * Edits a private copy of the model's column and writes it back only when the user accepts. The
 * constructor fills the copy, and rows taken from the model remember their name there; that name
 * later links an edited row to its old fault relations and measured points. Buttons and cell edits
 * change the copy, and changes of structure rebuild the tables from it. Series and strata may be
 * shown in reverse, so their row numbers are turned into indexes before they touch the copy.
 * TryAccept checks the names, builds the new column and carries the old data across.
 */
#include "geomodel/dialogs/CDlgGeoModelStrata.h"

#include "database/tools/frame/ZrToolButtons.h"
#include "geomodel/dialogs/GeoModelDialogCommon.h"
#include "libs/strata/model/C2DGMLayer.h"
#include "libs/strata/model/ZrGeoModelBase.h"
#include "platform/ui/ZrColorButton.h"
#include "platform/ui/ZrUiSeams.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSet>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <map>
#include <utility>

namespace zr::geomodel {

namespace strata_dlg {

// Colours given to new strata in turn (0x00BBGGRR).
constexpr std::uint32_t kNewColours[] = {0x4080FF, 0x40C0FF, 0x80FF80, 0xFFC080, 0xC080FF,
                                         0x8080C0, 0x60A060, 0xC0C040, 0x4040C0, 0xA0A0A0};

// Swaps an item with the one delta places away. If either place is out of range the list stays as
// it is and the result is false: an index of -1 means no row was chosen, and moving the first item
// by -1 would land at -1.
template <class T>
bool MoveItem(std::vector<T>& items, int index, int delta)
{
    const int to = index + delta;
    if (index < 0 || index >= int(items.size()) || to < 0 || to >= int(items.size()))
        return false;
    std::swap(items[size_t(index)], items[size_t(to)]);
    return true;
}

// The form in which names are compared: outer spaces and case do not count, so " Clay" and "clay"
// clash. TryAccept compares its trimmed names in the same way.
QString Key(const QString& name)
{
    return name.trimmed().toCaseFolded();
}

} // namespace strata_dlg

CDlgGeoModelStrata::CDlgGeoModelStrata(strata::ZrGeoModelBase& model, QWidget* parent)
    : CZoralDialogEx(parent), m_model(model)
{
    setWindowTitle(GmText("Create Stratigraphic Series", "创建地层序列"));
    // The copy: series in column order with their strata, then the faults.
    for (const strata::GMSeries& s : model.Series())
        m_series.push_back({s.name, s.name, s.onlap, {}});
    // Strata are spread over the series rows by series name and faults go to their own list, both
    // in model order. The flag means onlap for a stratum but finite for a fault, so the kind is
    // tested first.
    for (const strata::StrataParam& p : model.Strata()) {
        if (p.kind == strata::kStrataKindFault) {
            m_faults.push_back({p.name, p.name, p.flag});
            continue;
        }
        auto it = std::find_if(m_series.begin(), m_series.end(),
                               [&](const GmSeriesRow& s) { return s.originalName == p.series; });
        if (it == m_series.end()) {
            // A stratum naming no series of the column keeps a series of its own.
            m_series.push_back({p.series, p.series, p.flag, {}});
            // push_back may move the vector's storage, so the iterator is taken anew. Later strata
            // naming the same series find this row by its originalName.
            it = m_series.end() - 1;
        }
        it->strata.push_back({p.name, p.name, p.colour});
    }
    m_current = m_series.empty() ? -1 : 0;

    auto* outer = new QVBoxLayout(this);
    m_bottom = new QCheckBox(GmText("List from the bottom (oldest first)", "从底部排列（最老在上）"), this);
    m_bottom->setObjectName(QStringLiteral("bottom"));
    m_bottom->setChecked(model.GetStrataIsBottom());
    outer->addWidget(m_bottom);
    connect(m_bottom, &QCheckBox::toggled, this, [this] { RefreshTables(); });

    auto* row = new QHBoxLayout;
    outer->addLayout(row);
    auto makeTable = [this](const QString& name, const QStringList& headers) {
        auto* t = new QTableWidget(0, int(headers.size()), this);
        t->setObjectName(name);
        t->setHorizontalHeaderLabels(headers);
        t->setSelectionBehavior(QAbstractItemView::SelectRows);
        t->setSelectionMode(QAbstractItemView::SingleSelection);
        // The names take the room; the second column (relation, colour,
        // finite) keeps a width that fits its widget in either language.
        t->setWordWrap(false);
        t->horizontalHeader()->setStretchLastSection(false);
        t->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
        if (headers.size() > 1) {
            t->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Fixed);
            t->horizontalHeader()->resizeSection(1, 96);
        }
        t->verticalHeader()->setVisible(false);
        return t;
    };
    auto selectedRow = [](QTableWidget* t) { return t->currentRow(); };

    auto* seriesCol = new QVBoxLayout;
    row->addLayout(seriesCol);
    seriesCol->addWidget(new QLabel(GmText("Series", "地层序列"), this));
    m_seriesTable = makeTable(QStringLiteral("series"), {GmText("Name", "名称"), GmText("Relation", "接触关系")});
    seriesCol->addWidget(m_seriesTable);
    ButtonRow(
        seriesCol, [this] { AddSeries(); },
        [this, selectedRow] { RemoveSeries(ShownToIndex(selectedRow(m_seriesTable), int(m_series.size()))); },
        [this, selectedRow](int delta) {
            // Up and Down are directions on the screen. Listed from the bottom, one row up is one
            // place later in the copy, so delta changes sign: of three series, index 0 is on row
            // 2, and Up takes it to index 1 on row 1.
            const bool bottom = m_bottom->isChecked();
            MoveSeries(ShownToIndex(selectedRow(m_seriesTable), int(m_series.size())), bottom ? -delta : delta);
        },
        GmText("series", "序列"));

    auto* strataCol = new QVBoxLayout;
    row->addLayout(strataCol);
    strataCol->addWidget(new QLabel(GmText("Strata of the series", "序列中的地层"), this));
    m_strataTable = makeTable(QStringLiteral("strata"), {GmText("Name", "名称"), GmText("Colour", "颜色")});
    strataCol->addWidget(m_strataTable);
    auto strataCount = [this] {
        return m_current >= 0 && m_current < int(m_series.size()) ? int(m_series[size_t(m_current)].strata.size()) : 0;
    };
    ButtonRow(
        strataCol, [this] { AddStratum(m_current); },
        [this, selectedRow, strataCount] {
            RemoveStratum(m_current, ShownToIndex(selectedRow(m_strataTable), strataCount()));
        },
        [this, selectedRow, strataCount](int delta) {
            const bool bottom = m_bottom->isChecked();
            MoveStratum(m_current, ShownToIndex(selectedRow(m_strataTable), strataCount()), bottom ? -delta : delta);
        },
        GmText("stratum", "地层"));

    auto* faultCol = new QVBoxLayout;
    row->addLayout(faultCol);
    faultCol->addWidget(new QLabel(GmText("Faults", "断层"), this));
    m_faultTable = makeTable(QStringLiteral("faults"), {GmText("Name", "名称"), GmText("Finite", "有限")});
    faultCol->addWidget(m_faultTable);
    // Faults are listed in copy order whatever the bottom flag says, so a row is already an index
    // and delta keeps its sign.
    ButtonRow(
        faultCol, [this] { AddFault(); }, [this, selectedRow] { RemoveFault(selectedRow(m_faultTable)); },
        [this, selectedRow](int delta) { MoveFault(selectedRow(m_faultTable), delta); }, GmText("fault", "断层"));

    connect(m_seriesTable, &QTableWidget::cellChanged, this, &CDlgGeoModelStrata::OnSeriesEdited);
    connect(m_strataTable, &QTableWidget::cellChanged, this, &CDlgGeoModelStrata::OnStrataEdited);
    connect(m_faultTable, &QTableWidget::cellChanged, this, &CDlgGeoModelStrata::OnFaultEdited);
    // SetCurrentSeries rebuilds the tables and sets the current cell itself, so without the
    // m_filling test this handler would call itself again.
    connect(m_seriesTable, &QTableWidget::currentCellChanged, this, [this](int r, int, int, int) {
        if (!m_filling && r >= 0)
            SetCurrentSeries(ShownToIndex(r, int(m_series.size())));
    });

    outer->addWidget(zrtool::MakeToolButtonsRunningOk(this, GmText("Keep the column", "保存地层序列"),
                                                      [this] { TryAccept(); }));
    RefreshTables();
}

CDlgGeoModelStrata::~CDlgGeoModelStrata() = default;

// Puts the four buttons under a table. The callbacks are copied into the connections, so they may
// be temporaries of the caller; move gets -1 for Up and 1 for Down as seen on the screen.
void CDlgGeoModelStrata::ButtonRow(QVBoxLayout* column, const std::function<void()>& add,
                                   const std::function<void()>& remove, const std::function<void(int)>& move,
                                   const QString& what)
{
    auto* buttons = new QHBoxLayout;
    column->addLayout(buttons);
    auto make = [&](const QString& text, const QString& tip, const std::function<void()>& f) {
        auto* b = new QPushButton(text, this);
        b->setToolTip(tip);
        connect(b, &QPushButton::clicked, this, f);
        buttons->addWidget(b);
    };
    make(GmText("Add", "添加"), GmText("Add a %1", "添加%1").arg(what), add);
    make(GmText("Remove", "删除"), GmText("Remove the chosen %1", "删除所选%1").arg(what), remove);
    make(GmText("Up", "上移"), GmText("Move the chosen %1 up", "上移所选%1").arg(what), [move] { move(-1); });
    make(GmText("Down", "下移"), GmText("Move the chosen %1 down", "下移所选%1").arg(what), [move] { move(1); });
}

// Gives -1 when no valid row is chosen, which the Remove and Move methods ignore. With five items
// listed from the bottom, row 0 gives 5 - 1 - 0 = 4. The sum is its own inverse, so it also turns
// an index into a row.
int CDlgGeoModelStrata::ShownToIndex(int row, int count) const
{
    if (row < 0 || row >= count)
        return -1;
    return m_bottom && m_bottom->isChecked() ? count - 1 - row : row;
}

// Numbering starts at the count plus one and goes past names in use: with two series, one of them
// called "Series 3", the new one becomes "Series 4".
void CDlgGeoModelStrata::AddSeries()
{
    QSet<QString> taken;
    for (const GmSeriesRow& s : m_series)
        taken.insert(strata_dlg::Key(s.name));
    int n = int(m_series.size()) + 1;
    QString name;
    do
        name = GmText("Series %1", "序列%1").arg(n++);
    while (taken.contains(strata_dlg::Key(name)));
    m_series.push_back({name, QString(), false, {}});
    m_current = int(m_series.size()) - 1;
    // TryAccept refuses a series without strata, so a new one starts with a stratum. This call
    // also refreshes the tables.
    AddStratum(m_current);
}

void CDlgGeoModelStrata::RemoveSeries(int index)
{
    if (index < 0 || index >= int(m_series.size()))
        return;
    m_series.erase(m_series.begin() + index);
    // The series that closes the gap becomes current, or the new last one: removing index 2 of
    // three gives min(2, 1) = 1. Removing the only series gives -1, for none, which needs the cast
    // to int before the subtraction.
    m_current = std::min(index, int(m_series.size()) - 1);
    RefreshTables();
}

void CDlgGeoModelStrata::MoveSeries(int index, int delta)
{
    if (strata_dlg::MoveItem(m_series, index, delta))
        m_current = index + delta;
    RefreshTables();
}

// Appends the stratum at the old end of its series and makes that series current. The new name
// avoids the strata of all series and the faults too, because TryAccept checks them as one set.
void CDlgGeoModelStrata::AddStratum(int series)
{
    if (series < 0 || series >= int(m_series.size()))
        return;
    QSet<QString> taken;
    int total = 0;
    for (const GmSeriesRow& s : m_series)
        for (const GmStratumRow& st : s.strata) {
            taken.insert(strata_dlg::Key(st.name));
            ++total;
        }
    for (const GmFaultRow& f : m_faults)
        taken.insert(strata_dlg::Key(f.name));
    int n = total + 1;
    QString name;
    do
        name = GmText("Stratum %1", "地层%1").arg(n++);
    while (taken.contains(strata_dlg::Key(name)));
    // The count over all series picks the colour, so the ten colours come round in turn: with 12
    // strata present, the next takes index 2.
    const std::uint32_t colour = strata_dlg::kNewColours[size_t(total) % std::size(strata_dlg::kNewColours)];
    m_series[size_t(series)].strata.push_back({name, QString(), colour});
    m_current = series;
    RefreshTables();
}

// The last stratum may go too; an empty series is refused only in TryAccept, so the user can still
// add another.
void CDlgGeoModelStrata::RemoveStratum(int series, int index)
{
    if (series < 0 || series >= int(m_series.size()))
        return;
    auto& list = m_series[size_t(series)].strata;
    if (index < 0 || index >= int(list.size()))
        return;
    list.erase(list.begin() + index);
    RefreshTables();
}

void CDlgGeoModelStrata::MoveStratum(int series, int index, int delta)
{
    if (series < 0 || series >= int(m_series.size()))
        return;
    auto& list = m_series[size_t(series)].strata;
    const bool moved = strata_dlg::MoveItem(list, index, delta);
    RefreshTables();
    if (moved) {
        // The moved stratum is chosen again on its new row, so that a further click moves it on.
        // With four strata listed from the bottom, index 1 moved by 1 is shown on row 4 - 1 - 2 =
        // 1.
        const int shown = m_bottom->isChecked() ? int(list.size()) - 1 - (index + delta) : index + delta;
        m_strataTable->setCurrentCell(shown, 0);
    }
}

// Looks at strata names as well as fault names, since both must differ at OK. The empty
// originalName marks the fault as new, so it takes over no old relations or points.
void CDlgGeoModelStrata::AddFault()
{
    QSet<QString> taken;
    for (const GmSeriesRow& s : m_series)
        for (const GmStratumRow& st : s.strata)
            taken.insert(strata_dlg::Key(st.name));
    for (const GmFaultRow& f : m_faults)
        taken.insert(strata_dlg::Key(f.name));
    int n = int(m_faults.size()) + 1;
    QString name;
    do
        name = GmText("Fault %1", "断层%1").arg(n++);
    while (taken.contains(strata_dlg::Key(name)));
    m_faults.push_back({name, QString(), false});
    RefreshTables();
}

void CDlgGeoModelStrata::RemoveFault(int index)
{
    if (index < 0 || index >= int(m_faults.size()))
        return;
    m_faults.erase(m_faults.begin() + index);
    RefreshTables();
}

void CDlgGeoModelStrata::MoveFault(int index, int delta)
{
    const bool moved = strata_dlg::MoveItem(m_faults, index, delta);
    RefreshTables();
    if (moved)
        m_faultTable->setCurrentCell(index + delta, 0);
}

// An index out of range, such as -1 from ShownToIndex, falls back to the first series, or to -1
// when there is none. The strata table shows only the current series, hence the rebuild.
void CDlgGeoModelStrata::SetCurrentSeries(int index)
{
    m_current = index >= 0 && index < int(m_series.size()) ? index : (m_series.empty() ? -1 : 0);
    RefreshTables();
}

// Rebuilds the three tables from the copy. Filling raises the same signals as user edits, so
// m_filling stays set throughout; an early return added here would have to clear it, or later
// edits would be ignored.
void CDlgGeoModelStrata::RefreshTables()
{
    m_filling = true;
    const bool bottom = m_bottom->isChecked();
    const int ns = int(m_series.size());
    // A removal can leave m_current past the end, and a first series can arrive while it is -1.
    // Both are put right before it serves as an index.
    if (m_current >= ns)
        m_current = ns - 1;
    if (m_current < 0 && ns > 0)
        m_current = 0;
    m_seriesTable->setRowCount(ns);
    for (int row = 0; row < ns; ++row) {
        const int i = bottom ? ns - 1 - row : row;
        const GmSeriesRow& s = m_series[size_t(i)];
        m_seriesTable->setItem(row, 0, new QTableWidgetItem(s.name));
        auto* relation = new QComboBox(m_seriesTable);
        relation->addItem(GmText("Erode", "侵蚀"));
        relation->addItem(GmText("Onlap", "超覆"));
        // Set before connecting, so that filling does not run the handler. The lambda holds the
        // index in the copy, not the row, and it stays right after moves because each refresh
        // makes new combo boxes.
        relation->setCurrentIndex(s.onlap ? 1 : 0);
        connect(relation, &QComboBox::currentIndexChanged, this, [this, i](int v) {
            if (i < int(m_series.size()))
                m_series[size_t(i)].onlap = v == 1;
        });
        m_seriesTable->setCellWidget(row, 1, relation);
    }
    if (m_current >= 0)
        m_seriesTable->setCurrentCell(bottom ? ns - 1 - m_current : m_current, 0);

    const std::vector<GmStratumRow> none;
    const std::vector<GmStratumRow>& strata = m_current >= 0 ? m_series[size_t(m_current)].strata : none;
    const int nst = int(strata.size());
    m_strataTable->setRowCount(nst);
    for (int row = 0; row < nst; ++row) {
        const int i = bottom ? nst - 1 - row : row;
        m_strataTable->setItem(row, 0, new QTableWidgetItem(strata[size_t(i)].name));
        auto* colour = new zr::ZrColorButton(m_strataTable);
        colour->SetColor(strata[size_t(i)].colour);
        // The index counts within the current series. PickStratumColour reads m_current at the
        // click, which fits because a change of series rebuilds these buttons.
        connect(colour, &QPushButton::clicked, this, [this, i] { PickStratumColour(i); });
        m_strataTable->setCellWidget(row, 1, colour);
    }

    const int nf = int(m_faults.size());
    m_faultTable->setRowCount(nf);
    for (int row = 0; row < nf; ++row) {
        m_faultTable->setItem(row, 0, new QTableWidgetItem(m_faults[size_t(row)].name));
        auto* finite = new QTableWidgetItem;
        // Without the editable flag the cell takes a tick but no typed text. The tick reaches
        // OnFaultEdited as a change in column 1.
        finite->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        finite->setCheckState(m_faults[size_t(row)].finite ? Qt::Checked : Qt::Unchecked);
        m_faultTable->setItem(row, 1, finite);
    }
    m_filling = false;
}

void CDlgGeoModelStrata::PickStratumColour(int index)
{
    if (m_current < 0)
        return;
    auto& list = m_series[size_t(m_current)].strata;
    if (index < 0 || index >= int(list.size()))
        return;
    std::uint32_t picked = 0;
    if (zr::PickPlainColorRef(list[size_t(index)].colour, picked, this)) {
        list[size_t(index)].colour = picked;
        RefreshTables();
    }
}

// Stores the typed name as it is, spaces included, so a name may be empty or repeated for a while;
// TryAccept trims and checks it. The relation in column 1 is stored by its combo box.
void CDlgGeoModelStrata::OnSeriesEdited(int row, int column)
{
    if (m_filling || column != 0)
        return;
    const int i = ShownToIndex(row, int(m_series.size()));
    if (i >= 0)
        m_series[size_t(i)].name = m_seriesTable->item(row, 0)->text();
}

void CDlgGeoModelStrata::OnStrataEdited(int row, int column)
{
    if (m_filling || column != 0 || m_current < 0)
        return;
    auto& list = m_series[size_t(m_current)].strata;
    const int i = ShownToIndex(row, int(list.size()));
    if (i >= 0)
        list[size_t(i)].name = m_strataTable->item(row, 0)->text();
}

void CDlgGeoModelStrata::OnFaultEdited(int row, int column)
{
    if (m_filling || row < 0 || row >= int(m_faults.size()))
        return;
    if (column == 0)
        m_faults[size_t(row)].name = m_faultTable->item(row, 0)->text();
    else if (column == 1)
        m_faults[size_t(row)].finite = m_faultTable->item(row, 1)->checkState() == Qt::Checked;
}

// Takes the user to the refused name and returns false in every case, so TryAccept can return the
// result directly. A row outside the table is left alone.
bool CDlgGeoModelStrata::FocusName(QTableWidget* table, int row)
{
    if (row >= 0 && row < table->rowCount()) {
        table->setCurrentCell(row, 0);
        table->setFocus();
    }
    return false;
}

// The model is not touched until all names have passed, so a refused OK leaves it as it was. The
// checks stop at the first problem, and their order decides which one the user hears of first.
bool CDlgGeoModelStrata::TryAccept()
{
    const bool bottom = m_bottom->isChecked();
    auto shownSeries = [&](int i) { return bottom ? int(m_series.size()) - 1 - i : i; };
    auto shownStratum = [&](int s, int i) {
        return bottom ? int(m_series[size_t(s)].strata.size()) - 1 - i : i;
    };
    auto tell = [this](const QString& text) { ZrMessageBox::Warning(text, windowTitle(), this); };
    const QString emptyText = GmText("A name must not be empty.", "名称不能为空。");
    const QString twiceText = GmText("The name \"%1\" is used more than once.", "名称“%1”重复。");

    // Series names are compared only among themselves, so a series may share its name with a
    // stratum or a fault.
    QSet<QString> seriesNames;
    for (int s = 0; s < int(m_series.size()); ++s) {
        const QString name = m_series[size_t(s)].name.trimmed();
        if (name.isEmpty()) {
            tell(emptyText);
            return FocusName(m_seriesTable, shownSeries(s));
        }
        if (seriesNames.contains(name.toCaseFolded())) {
            tell(twiceText.arg(name));
            return FocusName(m_seriesTable, shownSeries(s));
        }
        seriesNames.insert(name.toCaseFolded());
    }
    // Strata and faults share one name space: the points on plans and
    // sections are kept under these names.
    QSet<QString> names;
    for (int s = 0; s < int(m_series.size()); ++s) {
        const auto& list = m_series[size_t(s)].strata;
        if (list.empty()) {
            tell(GmText("The series \"%1\" has no stratum.", "序列“%1”中没有地层。").arg(m_series[size_t(s)].name));
            return FocusName(m_seriesTable, shownSeries(s));
        }
        for (int i = 0; i < int(list.size()); ++i) {
            const QString name = list[size_t(i)].name.trimmed();
            if (name.isEmpty() || names.contains(name.toCaseFolded())) {
                tell(name.isEmpty() ? emptyText : twiceText.arg(name));
                // The strata table holds one series at a time, so the right one is shown before
                // its row can be chosen.
                SetCurrentSeries(s);
                return FocusName(m_strataTable, shownStratum(s, i));
            }
            names.insert(name.toCaseFolded());
        }
    }
    for (int f = 0; f < int(m_faults.size()); ++f) {
        const QString name = m_faults[size_t(f)].name.trimmed();
        if (name.isEmpty() || names.contains(name.toCaseFolded())) {
            tell(name.isEmpty() ? emptyText : twiceText.arg(name));
            return FocusName(m_faultTable, f);
        }
        names.insert(name.toCaseFolded());
    }

    // The new column.
    std::vector<strata::GMSeries> series;
    std::vector<strata::StrataParam> params;
    // Strata go in series by series, then the faults. A stratum is tied to its series by name, so
    // both get the trimmed form, and it repeats the onlap flag of the series. A fault uses the
    // same fields for its finite flag, no series and colour 0.
    for (const GmSeriesRow& s : m_series) {
        series.push_back({s.name.trimmed(), s.onlap});
        for (const GmStratumRow& st : s.strata)
            params.push_back({strata::kStrataKindStratum, st.name.trimmed(), s.name.trimmed(), s.onlap, st.colour});
    }
    for (const GmFaultRow& f : m_faults)
        params.push_back({strata::kStrataKindFault, f.name.trimmed(), QString(), f.finite, 0});

    // Fault relations follow their faults and series through renames and moves.
    std::vector<QString> oldFaults;
    // The relation table goes by position, a row for a fault and a column for a series. Faults are
    // counted apart from strata here, so a fault's row is not its place in Strata().
    for (const strata::StrataParam& p : m_model.Strata())
        if (p.kind == strata::kStrataKindFault)
            oldFaults.push_back(p.name);
    const auto& oldSeries = m_model.Series();
    const auto& oldOffsets = m_model.FaultOffsets();
    std::vector<std::vector<bool>> offsets(m_faults.size(), std::vector<bool>(m_series.size(), false));
    // Old positions are found through originalName: if a fault moved from place 1 to 0 and a
    // series from 0 to 2, offsets[0][2] takes the old value at [1][0], whatever they are called
    // now. New rows keep false.
    for (size_t f = 0; f < m_faults.size(); ++f) {
        const auto of = std::find(oldFaults.begin(), oldFaults.end(), m_faults[f].originalName);
        if (m_faults[f].originalName.isEmpty() || of == oldFaults.end())
            continue;
        const size_t oldF = size_t(of - oldFaults.begin());
        for (size_t s = 0; s < m_series.size(); ++s) {
            const auto os = std::find_if(oldSeries.begin(), oldSeries.end(), [&](const strata::GMSeries& x) {
                return !m_series[s].originalName.isEmpty() && x.name == m_series[s].originalName;
            });
            if (os == oldSeries.end())
                continue;
            const size_t oldS = size_t(os - oldSeries.begin());
            if (oldF < oldOffsets.size() && oldS < oldOffsets[oldF].size())
                offsets[f][s] = oldOffsets[oldF][oldS];
        }
    }

    // Compared by value, so an edit the user has undone by hand counts as no change.
    const bool columnChanged =
        series != m_model.Series() || params != m_model.Strata() || offsets != m_model.FaultOffsets();
    const bool bottomChanged = bottom != m_model.GetStrataIsBottom();
    // New colours alone keep the computed model, recoloured.
    const bool coloursOnly = columnChanged && series == m_model.Series() && offsets == m_model.FaultOffsets() &&
                             m_model.RecolourStrata(params);
    // RecolourStrata runs only when series and relations are the same, being last in the
    // condition. Its true result is taken to mean that the model has the new colours, since
    // nothing below writes params then; on false the full write follows.
    if (columnChanged && !coloursOnly) {
        // Points measured for a renamed stratum or fault go with the new name.
        std::vector<std::pair<QString, QString>> renames;
        // New rows have no old name and unchanged names need no move, so neither is listed. Strata
        // and faults share the list because a layer keeps their data in one map.
        for (const GmSeriesRow& s : m_series)
            for (const GmStratumRow& st : s.strata)
                if (!st.originalName.isEmpty() && st.originalName != st.name.trimmed())
                    renames.emplace_back(st.originalName, st.name.trimmed());
        for (const GmFaultRow& f : m_faults)
            if (!f.originalName.isEmpty() && f.originalName != f.name.trimmed())
                renames.emplace_back(f.originalName, f.name.trimmed());
        for (int l = 0; l < m_model.Get2DLayerCount(); ++l) {
            strata::C2DGMLayer* layer = m_model.Get2DLayer(l);
            if (!layer || renames.empty())
                continue;
            // The data is first taken out under the new names and then put back. In a swap of A
            // and B, moving directly would mix both sets under one name. The new names are unique
            // after the checks, so no entry here overwrites another.
            std::map<QString, strata::GMStrataData> moved;
            for (const auto& [from, to] : renames) {
                auto it = layer->strataData.find(from);
                if (it != layer->strataData.end()) {
                    moved[to] = std::move(it->second);
                    layer->strataData.erase(it);
                }
            }
            for (auto& [name, data] : moved) {
                strata::GMStrataData& target = layer->strataData[name];
                // A name swap or a rename onto a removed stratum's name keeps both sets.
                target.featureLines.insert(target.featureLines.end(), data.featureLines.begin(),
                                           data.featureLines.end());
                target.occurrences.insert(target.occurrences.end(), data.occurrences.begin(),
                                          data.occurrences.end());
            }
        }
        // oldSeries and oldOffsets refer to these members, so they are replaced only after the
        // relations are built and compared. InputsChanged comes when all three fit together again.
        m_model.Series() = std::move(series);
        m_model.Strata() = std::move(params);
        m_model.FaultOffsets() = std::move(offsets);
        m_model.InputsChanged();
    }
    if (bottomChanged)
        m_model.SetStrataIsBottom(bottom);
    m_changed = columnChanged || bottomChanged;
    accept();
    return true;
}

} // namespace zr::geomodel
