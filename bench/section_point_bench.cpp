// Single-sounding editor benchmark, in one run on a database it writes (one
// line of 20,000 soundings with a 40-element "Time" array and a 40-element
// "Rho" array), the editor and its chart shown at 1200 x 800 beside the
// database window's spreadsheet:
//  (a) one "Next Point" step: the next sounding's 40-gate curve loaded, the
//      chart rendered and the window repainted; median over 1,000 steps;
//  (b) one frame of a vertex drag: a pointer move delivered to the chart, the
//      dragged value updated and the chart repainted; median over 500 moves;
//  (c) "Sync to Database" of 1,000 edited cached curves, up to the refreshed
//      spreadsheet painted again.
// Parts named on the command line ("ab") run alone. Milliseconds; the last
// line is the summary the tooling reads.
#include "bench/map_view_bench.h"

#include "database/CDlgGridView.h"
#include "libs/linedb/ZrChannel.h"
#include "libs/linedb/ZrDataBase.h"
#include "libs/linedb/ZrLine.h"
#include "libs/linedb/ZrRecords.h"
#include "platform/text/ZrLanguage.h"
#include "platform/ui/ZrUiSeams.h"
#include "section/electrical/CDlgSectionPointEdit.h"
#include "section/electrical/CSecChartPointEdit.h"

#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QFileInfo>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPoint>
#include <QPointF>
#include <QString>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using zr::section::CDlgSectionPointEdit;
using zr::section::CSecChartPointEdit;

constexpr int kSoundings = 20000;
constexpr int kGates = 40;
// Stepping starts at sounding 0, so 1,000 steps stay well inside the 20,000 soundings and never
// meet the end of the line.
constexpr int kSteps = 1000;
constexpr int kMoves = 500;
constexpr int kSynced = 1000;

double MsSince(Clock::time_point t0) { return std::chrono::duration<double, std::milli>(Clock::now() - t0).count(); }

// Takes a copy because it sorts, leaving the caller's timings in order. With an even count it
// averages the two middle values, those at 499 and 500 for 1,000 steps. An empty list gives -1,
// the same value the parts return on failure.
double Median(std::vector<double> v)
{
    if (v.empty())
        return -1.0;
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 ? v[n / 2] : 0.5 * (v[n / 2 - 1] + v[n / 2]);
}

// An apparent-resistivity sounding over a layered ground: gate times evenly
// in their logarithm, the curve's level and shape drifting along the line.
double GateTime(int g) { return 0.01 * std::pow(1000.0, double(g) / double(kGates - 1)); }
double Resistivity(int sounding, int g)
{
    const double t = GateTime(g);
    // The level swings between 50 and 150 along the line, and the tanh factor below stays between
    // 0.2 and 1.8, so the values are always positive. Gate times run from 0.01 at gate 0 to 10 at
    // gate 39.
    const double level = 100.0 * (1.0 + 0.5 * std::sin(sounding * 0.0031));
    return level * (1.0 + 0.8 * std::tanh(std::log10(t) + 0.3 * std::cos(sounding * 0.017)));
}

QString WriteDatabase(const QString& folder)
{
    const QString path = folder + QStringLiteral("/soundings.zdb");
    // A file already in the folder is reused, so parts run one after another in the same folder
    // need it written only once. An empty string returned from this function means failure.
    if (QFileInfo::exists(path))
        return path;
    ZrDataBase db;
    db.SetDbPath(path);
    db.SetCreateDateTime();
    db.AddChannel(QStringLiteral("Station"), ZR_STYLE_NUMERIC);
    std::vector<int> time;
    std::vector<int> rho;
    db.AddArrayChannel(QStringLiteral("Time"), kGates, 0, time, true);
    db.AddArrayChannel(QStringLiteral("Rho"), kGates, 0, rho, true);
    ZrLine* line = db.GetLine(db.AddLine(kSoundings, QStringLiteral("Line"), QStringLiteral("1")));
    if (!line || int(time.size()) != kGates || int(rho.size()) != kGates)
        return QString();
    std::vector<double> v(kSoundings);
    for (int i = 0; i < kSoundings; ++i)
        v[std::size_t(i)] = 1000.0 + 25.0 * i;
    // Channel 0 is "Station", the first one added above. The array channels are reached through
    // the indices that AddArrayChannel filled in.
    line->GetChannel(0)->SetChannelData(v.data(), kSoundings);
    for (int g = 0; g < kGates; ++g) {
        // Every sounding has the same time at a given gate, so one value fills the whole channel.
        // The buffer is then reused for the resistivities, which differ by sounding.
        std::fill(v.begin(), v.end(), GateTime(g));
        line->GetChannel(time[std::size_t(g)])->SetChannelData(v.data(), kSoundings);
        for (int i = 0; i < kSoundings; ++i)
            v[std::size_t(i)] = Resistivity(i, g);
        line->GetChannel(rho[std::size_t(g)])->SetChannelData(v.data(), kSoundings);
    }
    db.SetIndex(0);
    return db.SaveFile() ? path : QString();
}

// The database window's spreadsheet and the editor on its database, both
// shown; the editor opened on the first sounding with "Time" against "Rho".
struct Session {
    // Declared before the editor and therefore destroyed after it. The editor works on the
    // database obtained from this view, and its callback holds a plain pointer to the view, so
    // this order matters.
    std::unique_ptr<CDlgGridView> view;
    std::unique_ptr<CDlgSectionPointEdit> editor;
    zr::ZrScriptedUi scripted;

    bool Open(const QString& folder)
    {
        zr::SetLanguage(1);
        const QString path = WriteDatabase(folder);
        if (path.isEmpty()) {
            std::fprintf(stderr, "section_point_bench: the database could not be written\n");
            return false;
        }
        view = std::make_unique<CDlgGridView>();
        view->resize(900, 400);
        view->SetDatabaseFile(path, QStringLiteral("soundings.zdb"), false);
        view->OnInitialUpdate();
        ZrDataBase* db = view->GetDataBase();
        // The database is only asked for after OnInitialUpdate. A null here ends the session
        // before the editor is given the pointer.
        if (!db) {
            std::fprintf(stderr, "section_point_bench: the database could not be opened\n");
            return false;
        }
        view->show();
        editor = std::make_unique<CDlgSectionPointEdit>(db);
        CDlgGridView* grid = view.get();
        editor->SetLinesWritten([grid, db](const std::vector<int>& lines) {
            // binary_search needs the line numbers in ascending order. The spreadsheet is
            // refreshed only when the line it shows is among those written, which puts the refresh
            // inside the time of the sync part.
            if (std::binary_search(lines.begin(), lines.end(), db->GetIndex()))
                grid->RefreshLineView(db->GetIndex(), true);
        });
        editor->OnInitDialog();
        editor->resize(1200, 800);
        editor->show();
        Settle();
        // The parts index the curves by gate and assume these two arrays, so a session that opens
        // on other channels, or without a curve, is rejected instead of being timed.
        if (editor->m_xList->currentText() != QStringLiteral("Time") ||
            editor->m_yList->currentText() != QStringLiteral("Rho") || !editor->m_chart->CurrentCurve()) {
            std::fprintf(stderr, "section_point_bench: the editor did not open on a curve\n");
            return false;
        }
        return true;
    }

    static void Settle()
    {
        // Handling events can post new ones, such as layout and paint requests after a show, so
        // several passes are made before anything is timed.
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
    }
};

double NextPointStep(const QString& folder)
{
    Session s;
    if (!s.Open(folder))
        return -1.0;
    std::vector<double> ms;
    ms.reserve(kSteps);
    for (int i = 0; i < kSteps; ++i) {
        const Clock::time_point t0 = Clock::now();
        s.editor->OnNextPoint();
        // repaint draws at once, whereas update would only schedule the drawing. The event pass
        // after it handles whatever else the step has posted, so the sample covers the whole step.
        s.editor->m_chart->repaint();
        QCoreApplication::processEvents();
        ms.push_back(MsSince(t0));
    }
    // From sounding 0, 1,000 steps must end at 1,000 with at least as many curves cached.
    // Otherwise some steps loaded nothing and the median would look too good.
    if (s.editor->m_nPoint != kSteps || s.editor->m_chart->m_vecCurves.size() < std::size_t(kSteps)) {
        std::fprintf(stderr, "section_point_bench: stepping ended at sounding %d\n", s.editor->m_nPoint);
        return -1.0;
    }
    std::printf("(a) Next Point over %d soundings: median %.3f ms, slowest %.3f ms\n", kSteps, Median(ms),
                *std::max_element(ms.begin(), ms.end()));
    return Median(ms);
}

void SendMouse(QWidget* to, QEvent::Type type, const QPoint& at, Qt::MouseButton button, Qt::MouseButtons held)
{
    // sendEvent delivers before it returns, so the event can live on the stack. For a move, the
    // changed button is NoButton while the held set still carries the left button, which is what
    // marks it as a drag.
    QMouseEvent e(type, QPointF(at), to->mapToGlobal(QPointF(at)), button, held, Qt::NoModifier);
    QCoreApplication::sendEvent(to, &e);
}

double DragFrame(const QString& folder)
{
    Session s;
    if (!s.Open(folder))
        return -1.0;
    CSecChartPointEdit* chart = s.editor->m_chart;
    const CSecChartPointEdit::PointCurve* curve = chart->CurrentCurve();
    // Gate 20 of 40, in the middle of the curve, so the vertex has neighbours on both sides.
    const std::size_t vertex = kGates / 2;
    QPointF pixel;
    if (!curve || !chart->ValueToPixel(curve->vecX[vertex], curve->vecY[vertex], pixel)) {
        std::fprintf(stderr, "section_point_bench: no vertex to drag\n");
        return -1.0;
    }
    // Copied as a number, because the drag changes the curve behind the pointer.
    const double before = curve->vecY[vertex];
    const QPoint start = pixel.toPoint();
    SendMouse(chart, QEvent::MouseButtonPress, start, Qt::LeftButton, Qt::LeftButton);
    std::vector<double> ms;
    ms.reserve(kMoves);
    for (int i = 1; i <= kMoves; ++i) {
        // Up and down over 100 pixels, a pixel a frame.
        const int dy = (i / 100) % 2 ? 100 - i % 100 : i % 100;
        // Screen y grows downwards, so subtracting dy moves up. The offset runs 1 to 99, reaches
        // 100 at i = 100, falls back to 0 at i = 200 and rises again, so successive moves differ
        // by exactly one pixel.
        const QPoint at(start.x(), start.y() - dy);
        const Clock::time_point t0 = Clock::now();
        SendMouse(chart, QEvent::MouseMove, at, Qt::NoButton, Qt::LeftButton);
        QCoreApplication::processEvents();
        ms.push_back(MsSince(t0));
    }
    // Ends at a fixed 40 pixels above the start, so the final value differs from the first
    // whatever offset the loop stopped at. This move and the release are not timed.
    const QPoint end(start.x(), start.y() - 40);
    SendMouse(chart, QEvent::MouseMove, end, Qt::NoButton, Qt::LeftButton);
    SendMouse(chart, QEvent::MouseButtonRelease, end, Qt::LeftButton, Qt::NoButton);
    QCoreApplication::processEvents();
    // The curve is looked up again after the events instead of relying on the pointer taken before
    // the drag.
    curve = chart->CurrentCurve();
    if (!curve || curve->vecY[vertex] == before) {
        std::fprintf(stderr, "section_point_bench: the drag changed no value\n");
        return -1.0;
    }
    std::printf("(b) vertex drag over %d moves: median %.3f ms, slowest %.3f ms\n", kMoves, Median(ms),
                *std::max_element(ms.begin(), ms.end()));
    return Median(ms);
}

double SyncCurves(const QString& folder)
{
    Session s;
    if (!s.Open(folder))
        return -1.0;
    ZrDataBase* db = s.view->GetDataBase();
    CSecChartPointEdit* chart = s.editor->m_chart;
    // 1,000 soundings spread over the line, each edited at every gate.
    chart->m_vecCurves.clear();
    // The cache has just been emptied, so no index into it is valid until the new curves are in
    // place.
    chart->m_nCurCurve = -1;
    ZrLine* line = db->GetLine(0);
    for (int k = 0; k < kSynced; ++k) {
        CSecChartPointEdit::PointCurve c;
        c.nLine = 0;
        // A stride of 20,000 / 1,000 = 20 puts the last curve at sounding 19,980, still inside the
        // line.
        c.nPoint = k * (kSoundings / kSynced);
        for (int x : chart->m_arrXChannel)
            c.vecX.push_back(line->GetChannel(x)->GetValue(c.nPoint));
        // One percent above the stored value, so the check after the sync can tell a written value
        // from an untouched one. The X values are passed back unchanged.
        for (int y : chart->m_arrYChannel)
            c.vecY.push_back(1.01 * line->GetChannel(y)->GetValue(c.nPoint));
        chart->m_vecCurves.push_back(std::move(c));
    }
    // A copy, so the check below does not depend on what the sync does to the chart's cache.
    const CSecChartPointEdit::PointCurve last = chart->m_vecCurves.back();
    // Queued before the click, so that the answer is ready when the sync raises its message and
    // the timing does not wait for a person.
    zr::ZrUiScript::PushMessageAnswer(QMessageBox::Ok);
    const Clock::time_point t0 = Clock::now();
    s.editor->OnBnClickedOk();
    s.view->repaint();
    QCoreApplication::processEvents();
    const double ms = MsSince(t0);
    // Samples one value, the last gate of the last curve. The comparison is exact, so it relies on
    // the channel returning the stored double unchanged.
    if (line->GetChannel(chart->m_arrYChannel.back())->GetValue(last.nPoint) != last.vecY.back()) {
        std::fprintf(stderr, "section_point_bench: the sync did not write the curves\n");
        return -1.0;
    }
    std::printf("(c) Sync to Database of %d curves x %zu values: %.3f ms\n", kSynced,
                chart->m_arrXChannel.size() + chart->m_arrYChannel.size(), ms);
    return ms;
}

} // namespace

// Each part opens its own Session, so cached curves and the dragged vertex in one editor do not
// carry over to the next part's editor.
int main(int argc, char** argv)
{
    return mapbench::RunBenchParts(argc, argv, {
        {'a', "point_step_ms", 3, NextPointStep},
        {'b', "drag_frame_ms", 3, DragFrame},
        {'c', "sync_1000_ms", 1, SyncCurves},
    });
}
