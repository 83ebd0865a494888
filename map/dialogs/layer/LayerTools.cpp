/*
 * Runs three layer commands of the map window: moving a layer or view by an offset, converting a
 * layer's coordinates between lon/lat and projected X/Y, and summing a layer's polygon area. The
 * install function at the end ties each command to a modal dialog, which works on the active
 * view's document. Both editing paths check everything first, then open a MapEditScope, record in
 * the page's history, change the features and mark the document modified. Dialogs list layers as
 * "view/layer" entries, and the part after the last slash finds the layer again by name.
 */
#include "map/dialogs/layer/LayerTools.h"

#include "map/dialogs/MapDialogSettings.h"
#include "app/CMainFrame.h"
#include "app/progress/ZrBusyGuard.h"
#include "coords/chooser/ZrCoordSystemChooser.h"
#include "libs/geodesy/CProj4ParamAnalysis.h"
#include "libs/geodesy/ZrTransform.h"
#include "map/dialogs/open/ZrMapOpeners.h"
#include "map/model/CBaseGroup.h"
#include "map/model/Feature.h"
#include "map/model/Geometry.h"
#include "map/model/ZrBase.h"
#include "map/model/ZrBasemap.h"
#include "map/model/ZrHtyStack.h"
#include "map/view/CDlgMapView.h"
#include "map/view/CMapDoc.h"
#include "map/view/MapEditScope.h"
#include "platform/ui/ZrUiSeams.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <climits>
#include <cmath>
#include <cstddef>
#include <memory>
#include <utility>

namespace zr::layer {

namespace {

// Every coordinate pair of one feature kind, gathered so the library
// converts them in one call, then written back in the same order.
class PairBatch {
public:
    // Appending to both vectors together keeps them equally long, so index i is one pair in X()
    // and Y() and Convert can pass a single count.
    void Add(double x, double y)
    {
        m_x.push_back(x);
        m_y.push_back(y);
    }
    // Pairs that did not convert (all of them when there are more than one
    // call can take).
    long long Convert(ZrTransform& transform)
    {
        if (m_x.empty())
            return 0;
        // The transform takes its count as an int, so a larger batch would be cut by the cast. It
        // is reported as failed in full instead, with the stored values untouched, and the caller
        // then rolls the layer back.
        if (m_x.size() > static_cast<std::size_t>(INT_MAX))
            return static_cast<long long>(m_x.size());
        // The arrays are converted in place: afterwards X() and Y() give the new coordinates at
        // the old indices. The third coordinate array is null because only plane pairs are
        // gathered.
        return transform.ExecTransform(m_x.data(), m_y.data(), nullptr, static_cast<int>(m_x.size()));
    }
    double X(std::size_t i) const { return m_x[i]; }
    double Y(std::size_t i) const { return m_y[i]; }

private:
    std::vector<double> m_x;
    std::vector<double> m_y;
};

// Visits the vertices line by line in index order, passing over null lines and null points. The
// order depends only on the geometry's structure, so two passes over unchanged lines meet the same
// vertices, which ConvertFeatures relies on.
template <class Fn>
void ForEachVertex(std::vector<std::unique_ptr<model::D2Polyline>>& lines, Fn&& fn)
{
    for (auto& line : lines) {
        if (!line)
            continue;
        const int count = line->GetCount();
        for (int i = 0; i < count; ++i)
            if (model::D2DPoint* v = line->GetPoint(i))
                fn(*v);
        // The callback may have written through the vertex reference, which the line cannot notice
        // by itself. The gathering pass marks lines dirty too, although it only reads.
        line->MarkDirty();
    }
}

// Converts every coordinate pair of one kind of feature in one call: `pairs`
// hands each pair of a feature to its callback, in the same order twice.
template <typename Feature, typename At, typename Pairs>
long long ConvertFeatures(int count, At at, Pairs pairs, ZrTransform& transform)
{
    // The first pass only gathers. With two curves of 3 and 2 vertices the batch holds indices 0
    // to 2 for the first and 3 to 4 for the second.
    PairBatch batch;
    for (int i = 0; i < count; ++i)
        if (Feature* f = at(i))
            pairs(*f, [&](double& x, double& y) { batch.Add(x, y); });
    const long long failed = batch.Convert(transform);
    // One counter runs on across all features, so it must advance exactly as the first pass
    // appended. If `pairs` skipped or reordered a vertex in one pass only, every later vertex
    // would get another one's coordinates.
    std::size_t k = 0;
    for (int i = 0; i < count; ++i)
        if (Feature* f = at(i)) {
            // Values are written back even when some pairs failed. The features are then unfit for
            // use until the caller undoes the whole change.
            pairs(*f, [&](double& x, double& y) {
                x = batch.X(k);
                y = batch.Y(k);
                ++k;
            });
            // The feature's box was measured from the old coordinates, so it is reset once all its
            // pairs are replaced.
            f->ResetBoundRect();
        }
    return failed;
}

// Converts the layer's pairs in place, one call per feature kind; the
// number of pairs that failed.
long long ConvertGroup(model::CBaseGroup& g, ZrTransform& transform)
{
    // Points and labels have a single position each, so one generic lambda serves both. It hands
    // on references to x and y, which lets the second pass write to the feature itself.
    const auto position = [](auto& f, auto&& pair) { pair(f.x, f.y); };
    // A failure in one kind does not stop the others: the counts are added up, so the number told
    // to the user covers the whole layer.
    long long failed = ConvertFeatures<model::D2CurveFeature>(
        g.GetCurveCount(), [&](int i) { return g.GetCurve(i); },
        [](model::D2CurveFeature& c, auto&& pair) {
            ForEachVertex(c.parts, [&](model::D2DPoint& v) { pair(v.x, v.y); });
        },
        transform);
    failed += ConvertFeatures<model::D2PointFeature>(g.GetPointCount(), [&](int i) { return g.GetPoint(i); },
                                                     position, transform);
    failed += ConvertFeatures<model::D2PolygonFeature>(
        g.GetPolygonCount(), [&](int i) { return g.GetPolygon(i); },
        [](model::D2PolygonFeature& p, auto&& pair) {
            ForEachVertex(p.rings, [&](model::D2DPoint& v) { pair(v.x, v.y); });
        },
        transform);
    failed += ConvertFeatures<model::D2AnnoteFeature>(g.GetAnnoteCount(), [&](int i) { return g.GetAnnote(i); },
                                                      position, transform);
    // The group's own extents still describe the old coordinate system. Both are emptied after the
    // features have changed, so lon/lat data is not framed by a box in projected units, or the
    // other way round.
    g.FeaturesChanged();
    g.pageExtent.SetEmpty();
    model::D2DBox empty;
    empty.SetEmpty();
    g.SetDataExtent(empty);
    return failed;
}

// The edit starts at "0", so pressing Move with both offsets untouched ends in the zero test of
// OnMove and changes nothing.
QLineEdit* RealEdit(QWidget* parent)
{
    auto* edit = new QLineEdit(QStringLiteral("0"), parent);
    return edit;
}

} // namespace

// Converts the named layer as a whole or leaves it as it was. The projection, the layer and the
// transform are all checked before the edit scope opens, so a refusal there touches neither page
// nor history.
ConvertOutcome ConvertLayerCoordinates(CMapDoc& doc, const QString& layerName, const QString& proj4,
                                       ConvertDirection direction)
{
    ConvertOutcome out;
    CProj4ParamAnalysis analysis;
    analysis.SetProj4String(proj4);
    if (analysis.GetProjMethod() < 2) {
        out.result = ConvertResult::NotProjected;
        out.message = QStringLiteral("Projection method parameters are not set");
        return out;
    }
    model::ZrBasemap* page = doc.GetBasemap();
    model::CBaseGroup* layer = page ? page->FindGroup(layerName) : nullptr;
    model::ZrHtyStack* history = page ? page->GetHistory() : nullptr;
    if (!layer || !history)
        return out;
    ZrTransform transform;
    // The flag gives the direction: 1 turns lon/lat into X/Y, 0 turns X/Y into lon/lat.
    if (!transform.SetProjSingle(proj4, direction == ConvertDirection::LonLatToXY ? 1 : 0)) {
        out.result = ConvertResult::NotProjected;
        out.message = QStringLiteral("Projection method parameters are not set");
        return out;
    }
    MapEditScope scope(&doc);
    // Taken before the record is made, so that a failed conversion can cut the history back to
    // exactly this point.
    const int recordAt = history->GetPosition();
    if (!history->RecordModifyGroup(layer))
        return out;
    // The layer is looked up again by name because recording the modification can put another
    // object in its place on the page. Converting through the earlier `layer` pointer could change
    // the copy kept for undo.
    model::CBaseGroup* clone = page->FindGroup(layerName);
    if (!clone)
        return out;
    out.failedPairs = ConvertGroup(*clone, transform);
    if (out.failedPairs > 0) {
        // A layer half in one system and half in the null value is worth
        // nothing: the original goes back and the record with it.
        history->Undo();
        // Undo alone would leave the failed conversion available for redo. It has to come first,
        // since it needs the record that is dropped here.
        history->DiscardFrom(recordAt);
        out.result = ConvertResult::Failed;
        out.message = QStringLiteral("%1 coordinate pairs of the layer could not be converted; "
                                     "the layer is left as it was.")
                          .arg(out.failedPairs);
        return out;
    }
    doc.SetModifiedFlag(true);
    out.result = ConvertResult::Converted;
    return out;
}

// "Data/Wells" gives "Wells". Without a slash lastIndexOf returns -1 and the whole entry is taken
// as the layer name.
QString LayerNameOfEntry(const QString& entry)
{
    const qsizetype slash = entry.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? entry : entry.mid(slash + 1);
}

// A name that is not on the page gives 0.0, so the result alone does not tell a missing layer from
// one with no area.
double PolygonAreaOfEntry(const model::ZrBase& page, const QString& entry)
{
    const model::CBaseGroup* g = page.FindGroup(LayerNameOfEntry(entry));
    return g ? g->GetTotalPolygonArea() : 0.0;
}

// The area is written in fixed notation with six decimals: 12.5 for "Lake" reads "The area of
// <Lake> is 12.500000".
QString PolygonAreaMessage(const QString& layerName, double area)
{
    return QStringLiteral("The area of <%1> is %2").arg(layerName).arg(area, 0, 'f', 6);
}

// Null groups are passed over, so an entry's position in the list need not be the group's index on
// the page. The dialogs therefore go back to a layer by its name.
QStringList LayerEntries(const model::ZrBase& page)
{
    QStringList entries;
    for (int i = 0; i < page.GetGroupCount(); ++i)
        if (const model::CBaseGroup* g = page.GetGroupAt(i))
            entries << QStringLiteral("%1/%2").arg(g->GetViewName(), g->GetName());
    return entries;
}

// ---- Move Layer ----

namespace {

// The plan view's side of "Move Layer": layers and views by name.
class PlanMoveTarget final : public MoveLayerTarget {
public:
    explicit PlanMoveTarget(CDlgMapView* view) : m_view(view) {}

    // The current layer wins over the current view; the view is taken only when no layer is
    // current. False means there is nothing to move, and `out` is then left as it was.
    bool Current(Selection& out) const override
    {
        if (!m_view)
            return false;
        if (const model::CBaseGroup* g = m_view->GetCurrentGroup()) {
            out.isLayer = true;
            out.name = g->GetName();
            return true;
        }
        if (m_view->GetCurrentViewName().isEmpty())
            return false;
        out.isLayer = false;
        out.name = m_view->GetCurrentViewName();
        return true;
    }

    // Serves both Move and Undo, which differ only in the sign of the offsets. The target is found
    // by name on each call, so a layer that has gone since gives false and no edit scope is opened
    // for it.
    bool Move(const Selection& what, double dx, double dy) override
    {
        CMapDoc* doc = m_view ? m_view->GetMapDoc() : nullptr;
        model::ZrBasemap* page = doc ? doc->GetBasemap() : nullptr;
        model::ZrHtyStack* history = page ? page->GetHistory() : nullptr;
        if (!page || !history)
            return false;
        if (what.isLayer) {
            model::CBaseGroup* g = page->FindGroup(what.name);
            if (!g)
                return false;
            MapEditScope scope(doc);
            // The record gets the same offsets as the move that follows, since the page's undo has
            // to reverse exactly this shift.
            history->RecordMoveGroup(g, dx, dy);
            g->Offset(dx, dy, true);
        } else {
            MapEditScope scope(doc);
            history->RecordMoveView(what.name, dx, dy);
            page->OffsetView(what.name, dx, dy);
        }
        doc->SetModifiedFlag(true); // leaving the scope renders the views once
        return true;
    }

private:
    // Not owned: the view must outlive the dialog that holds this target.
    CDlgMapView* m_view;
};

} // namespace

CDlgMoveViewGroup::CDlgMoveViewGroup(CDlgMapView* view, QWidget* parent)
    : CZoralDialogEx(parent), m_target(std::make_unique<PlanMoveTarget>(view))
{
    Build();
}

CDlgMoveViewGroup::CDlgMoveViewGroup(std::unique_ptr<MoveLayerTarget> target, QWidget* parent)
    : CZoralDialogEx(parent), m_target(std::move(target))
{
    Build();
}

CDlgMoveViewGroup::~CDlgMoveViewGroup() = default;

void CDlgMoveViewGroup::Build()
{
    setWindowTitle(QStringLiteral("Move Layer"));
    auto* form = new QFormLayout;
    m_xEdit = RealEdit(this);
    m_yEdit = RealEdit(this);
    SetControlId(m_xEdit, 1110);
    SetControlId(m_yEdit, 1203);
    form->addRow(QStringLiteral("X Offset"), m_xEdit);
    form->addRow(QStringLiteral("Y Offset"), m_yEdit);
    // Registers both edits as real numbers; the checks themselves run when OnMove asks for them.
    AddCheckEditBox(m_xEdit, kReal, true, QStringLiteral("X Offset"));
    AddCheckEditBox(m_yEdit, kReal, true, QStringLiteral("Y Offset"));
    auto* move = new QPushButton(QStringLiteral("Move"), this);
    auto* undo = new QPushButton(QStringLiteral("Undo"), this);
    SetControlId(move, 1897);
    SetControlId(undo, 1895);
    connect(move, &QPushButton::clicked, this, [this] { OnMove(); });
    connect(undo, &QPushButton::clicked, this, [this] { OnUndo(); });
    // Each Move has already changed the page when it is pressed. These buttons are wired only to
    // close the dialog, so Cancel does not take earlier moves back.
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* row = new QHBoxLayout;
    row->addWidget(move);
    row->addWidget(undo);
    row->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(row);
    layout->addWidget(buttons);
}

// The sign is 1.0 to do a move and -1.0 to reverse it: a move of 100, -50 is undone by one of
// -100, 50.
bool CDlgMoveViewGroup::Apply(const Move& move, double sign)
{
    return m_target && m_target->Move(move.what, sign * move.dx, sign * move.dy);
}

bool CDlgMoveViewGroup::OnMove()
{
    if (FirstFailedCheck() && !CheckControlSet())
        return false;
    const double dx = m_xEdit->text().trimmed().toDouble();
    const double dy = m_yEdit->text().trimmed().toDouble();
    // Refuses infinite or NaN offsets, which would spoil every coordinate they are added to, and a
    // move where both offsets are below 1e-7. One real offset is enough: 0 and 5 passes.
    if (!std::isfinite(dx) || !std::isfinite(dy) || (std::fabs(dx) < 1e-7 && std::fabs(dy) < 1e-7) || !m_target)
        return false;
    Move move;
    move.dx = dx;
    move.dy = dy;
    // The selection is stored with the move, so Undo later shifts this same layer or view even if
    // another one has become current.
    if (!m_target->Current(move.what))
        return false;
    if (!Apply(move, 1.0))
        return false;
    // Only a move that took effect is remembered; otherwise Undo would shift a layer that had not
    // moved.
    m_history.push_back(move);
    return true;
}

// Reverses the moves of this dialog, newest first. With the plan view's target each reversal is a
// new move with its own history record, not a step back in the page's history.
bool CDlgMoveViewGroup::OnUndo()
{
    if (m_history.empty() || !Apply(m_history.back(), -1.0))
        return false;
    // Removed only after the reverse move worked, so a failed Undo keeps its entry and can be
    // tried again.
    m_history.pop_back();
    return true;
}

// ---- Layer Data Conversion ----

CDlgGroupDataProjTrans::CDlgGroupDataProjTrans(CMapDoc* doc, QWidget* parent)
    : CZoralDialogEx(parent), m_doc(doc)
{
    setWindowTitle(QStringLiteral("Layer Data Conversion"));
    m_layers = new QComboBox(this);
    m_methods = new QComboBox(this);
    SetControlId(m_layers, 2367);
    SetControlId(m_methods, 1016);
    if (m_doc && m_doc->GetBasemap())
        m_layers->addItems(LayerEntries(*m_doc->GetBasemap()));
    // The order matters: OnOK reads index 1 as lon/lat to X/Y, and the stored "TransformMode" is
    // an index into this list.
    m_methods->addItems({QStringLiteral("X/Y -> lon/lat"), QStringLiteral("lon/lat -> X/Y")});
    // Without a document or page the list stays empty, and this check then makes OnOK refuse.
    AddCheckComboBox(m_layers, kTextNotEmpty, true, QStringLiteral("Layer Selection"));
    // Shows only the system's name and is read-only, so it cannot drift from the projection text
    // kept in m_projText, which is what the conversion uses.
    m_systemShown = new QLineEdit(this);
    m_systemShown->setReadOnly(true);
    auto* choose = new QPushButton(QStringLiteral("Coordinate System Settings"), this);
    SetControlId(choose, 1033);
    connect(choose, &QPushButton::clicked, this, [this] { OnChooseSystem(); });
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Layer Selection"), m_layers);
    form->addRow(QStringLiteral("Transformation Method"), m_methods);
    form->addRow(m_systemShown, choose);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);
}

void CDlgGroupDataProjTrans::SetSettingsFile(const QString& iniPath, const QString& projectFolder)
{
    m_settings = mapdlg::MapDialogSettings(iniPath, QStringLiteral("GroupDataProjTrans"), projectFolder);
    // A stored index outside the lists (the page changed since) is ignored.
    const auto applyIndex = [this](QComboBox* list, const QString& key) {
        // A missing or non-numeric setting leaves `ok` false and the list's present choice stands.
        // The lists must be filled before this runs, which the constructor does.
        bool ok = false;
        const int index = m_settings.Text(key).toInt(&ok);
        if (ok && index >= 0 && index < list->count())
            list->setCurrentIndex(index);
    };
    applyIndex(m_layers, QStringLiteral("GroupSelect"));
    applyIndex(m_methods, QStringLiteral("TransformMode"));
    const QString name = m_settings.Text(QStringLiteral("ProjName"));
    const QString text = m_settings.Text(QStringLiteral("ProjParam"));
    // Name and text fall back to the present values one by one, so an empty setting does not wipe
    // out a system already set.
    SetSystem(name.isEmpty() ? m_projName : name, text.isEmpty() ? m_projText : text);
}

void CDlgGroupDataProjTrans::SetSystem(const QString& name, const QString& proj4)
{
    m_projName = name;
    m_projText = proj4;
    m_systemShown->setText(name);
}

void CDlgGroupDataProjTrans::OnChooseSystem()
{
    CoordSystemChooserOptions options;
    options.projectedOnly = true;
    // Cancelling the chooser gives no value, and the current system stays.
    if (auto chosen = ChooseCoordinateSystem({m_projName, m_projText}, options, this))
        SetSystem(chosen->name, chosen->proj4);
}

bool CDlgGroupDataProjTrans::OnOK()
{
    // Cleared first, so that a refused check does not leave the result of an earlier attempt to be
    // read.
    m_outcome = {};
    if (!CheckControlSet() || !m_doc)
        return false;
    const QString name = LayerNameOfEntry(m_layers->currentText());
    const auto direction = m_methods->currentIndex() == 1 ? ConvertDirection::LonLatToXY : ConvertDirection::XYToLonLat;
    m_outcome = ConvertLayerCoordinates(*m_doc, name, m_projText, direction);
    if (!m_outcome.message.isEmpty())
        ZrMessageBox::Info(m_outcome.message, QStringLiteral("Tip!"), this);
    // Any result but a full conversion returns before the settings are written, so the stored
    // choices are those of the last conversion that worked.
    if (m_outcome.result != ConvertResult::Converted)
        return false;
    m_settings.SetText(QStringLiteral("GroupSelect"), QString::number(m_layers->currentIndex()));
    m_settings.SetText(QStringLiteral("TransformMode"), QString::number(m_methods->currentIndex()));
    m_settings.SetText(QStringLiteral("ProjName"), m_projName);
    m_settings.SetText(QStringLiteral("ProjParam"), m_projText);
    m_settings.Write();
    return true;
}

// The dialog closes only after a successful conversion; otherwise it stays open for another layer
// or system.
void CDlgGroupDataProjTrans::accept()
{
    if (OnOK())
        QDialog::accept();
}

// ---- Polygon area ----

CDlgCalcAreaOfClosedPolygon::CDlgCalcAreaOfClosedPolygon(const model::ZrBase* page, QWidget* parent)
    : CZoralDialogEx(parent), m_page(page)
{
    setWindowTitle(QStringLiteral("Calculate the Area of Polygon"));
    m_layers = new QComboBox(this);
    SetControlId(m_layers, 1882);
    if (m_page)
        m_layers->addItems(LayerEntries(*m_page));
    AddCheckComboBox(m_layers, kTextNotEmpty, true, QStringLiteral("Select a Layer"));
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Select a Layer"), m_layers);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);
}

// Returns the text it showed, or an empty string when no layer is chosen. Without a page the area
// is given as 0.
QString CDlgCalcAreaOfClosedPolygon::OnOK()
{
    if (!CheckControlSet())
        return {};
    const QString entry = m_layers->currentText();
    const double area = m_page ? PolygonAreaOfEntry(*m_page, entry) : 0.0;
    const QString text = PolygonAreaMessage(LayerNameOfEntry(entry), area);
    ZrMessageBox::Info(text, CMainFrame::AppTitle(), this);
    return text;
}

void CDlgCalcAreaOfClosedPolygon::accept()
{
    OnOK(); // the dialog stays open for the next layer
}

// ---- Commands ----

void InstallLayerCommands(CMainFrame& frame)
{
    CMainFrame* main = &frame;
    // Gives a view only when its document and page exist too, so callers may use both without
    // testing them. It is asked again at each run and each enabled test, because the active window
    // can change between them.
    auto activeView = [main]() -> CDlgMapView* {
        CDlgMapView* view = GetActiveMapView(*main);
        CMapDoc* doc = view ? view->GetMapDoc() : nullptr;
        return doc && doc->GetBasemap() ? view : nullptr;
    };
    auto move = [main, activeView] {
        CDlgMapView* view = activeView();
        // The busy check comes before the dialog is made, so no move can start on a document that
        // is refused as busy.
        if (!view || ZrBusyGuard::RefuseIfBusy(view->GetMapDoc(), main))
            return;
        CDlgMoveViewGroup dlg(view, main);
        ZrModalDialog::Run(dlg);
    };
    auto enabled = [activeView] { return activeView() != nullptr; };
    frame.RegisterCommand(kCmdMoveLayer, move, enabled);
    frame.RegisterCommand(kCmdMoveLayerFull, move, enabled);
    frame.RegisterCommand(
        kCmdLayerDataConversion,
        [main, activeView] {
            CDlgMapView* view = activeView();
            if (!view || ZrBusyGuard::RefuseIfBusy(view->GetMapDoc(), main))
                return;
            CDlgGroupDataProjTrans dlg(view->GetMapDoc(), main);
            // With no settings file the dialog opens with its default choices and no stored
            // system.
            if (const auto place = mapdlg::ProjectMapSettings(main); !place.ini.isEmpty())
                dlg.SetSettingsFile(place.ini, place.folder);
            ZrModalDialog::Run(dlg);
        },
        enabled);
    frame.RegisterCommand(
        kCmdPolygonArea,
        [main, activeView] {
            CDlgMapView* view = activeView();
            if (!view)
                return;
            // The dialog takes the page as const and only reads its areas. Neither pointer needs a
            // test here, as activeView has already checked them.
            CDlgCalcAreaOfClosedPolygon dlg(view->GetMapDoc()->GetBasemap(), main);
            ZrModalDialog::Run(dlg);
        },
        enabled);
}

} // namespace zr::layer
