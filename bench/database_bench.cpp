// How quickly a database window shows a big line.
//
// Writes a database with one line of 1,000,000 points x 100 channels (10^8
// values, 800 MB; a tenth of the points with --small) to a temporary folder,
// then measures, on Qt's offscreen platform:
//   open:  creating the spreadsheet view, loading the database and showing
//          the line until the cells of the visible rows have been read;
//   jump:  scrolling to the last row and reading the cells now visible;
//   raw:   opening the file with the engine alone and reading all 100
//          channels of the line (the floor a view that read everything would
//          pay).
// The files are in the page cache when measured (they were just written).
//
// The last line printed is
//   open_ms=A jump_ms=B raw_ms=C
#include <QApplication>
#include <QDir>
#include <QHeaderView>
#include <QScrollBar>
#include <QTableView>
#include <QVBoxLayout>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <clocale>
#include <cstdio>
#include <cstring>
#include <vector>

#include "database/CDlgGridView.h"
#include "database/spreadsheet/ZoralGrid.h"
#include "database/spreadsheet/ZrGridModel.h"
#include "libs/linedb/ZrChannel.h"
#include "libs/linedb/ZrDataBase.h"
#include "libs/linedb/ZrLine.h"
#include "platform/ui/ZrUiSeams.h"

namespace {

using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point t0) { return std::chrono::duration<double, std::milli>(Clock::now() - t0).count(); }

// Reads every visible cell the way painting does; returns how many.
long readVisible(ZoralGrid& grid)
{
    const QRect vp = grid.viewport()->rect();
    ZrGridModel* model = grid.GridModel();
    int top = grid.rowAt(vp.top());
    int bottom = grid.rowAt(vp.bottom());
    int left = grid.columnAt(vp.left());
    int right = grid.columnAt(vp.right());
    if (bottom < 0)
        bottom = model->rowCount() - 1;
    if (right < 0)
        right = model->columnCount() - 1;
    long cells = 0;
    for (int r = std::max(0, top); r <= bottom; ++r) {
        model->headerData(r, Qt::Vertical);
        for (int c = std::max(0, left); c <= right; ++c) {
            if (!model->data(model->index(r, c)).toString().isEmpty())
                ++cells;
        }
    }
    return cells;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    zr::ZrUiScript::SetScripted(true);
    bool small = false;
    QString folder;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--small") == 0)
            small = true;
        else if (std::strcmp(argv[i], "--dir") == 0 && i + 1 < argc)
            folder = QString::fromLocal8Bit(argv[++i]);
    }
    const int channels = 100;
    const int points = small ? 100000 : 1000000;
    QTemporaryDir temp(folder.isEmpty() ? QDir::tempPath() + QStringLiteral("/database_bench-XXXXXX")
                                        : folder + QStringLiteral("/database_bench-XXXXXX"));
    if (!temp.isValid()) {
        std::fprintf(stderr, "no temporary folder\n");
        return 1;
    }
    const QString path = temp.filePath(QStringLiteral("big.zdb"));

    {
        const auto t0 = Clock::now();
        ZrDataBase db;
        db.SetDbPath(path);
        for (int c = 0; c < channels; ++c)
            db.AddChannel(QStringLiteral("C%1").arg(c + 1), ZR_STYLE_NUMERIC);
        if (db.AddLine(0, QStringLiteral("Line"), QStringLiteral("1")) != 0) {
            std::fprintf(stderr, "cannot add the line: %s\n", qPrintable(db.GetLastError()));
            return 1;
        }
        std::vector<double> values(static_cast<size_t>(points));
        ZrLine* line = db.GetLine(0);
        for (int c = 0; c < channels; ++c) {
            for (int i = 0; i < points; ++i)
                values[size_t(i)] = c * 1000.0 + i * 0.25;
            line->GetChannel(c)->SetChannelData(values.data(), points);
        }
        db.SetIndex(0);
        if (!db.SaveFile()) {
            std::fprintf(stderr, "cannot save: %s\n", qPrintable(db.GetLastError()));
            return 1;
        }
        std::printf("write %d x %d values: %.0f ms\n", points, channels, msSince(t0));
    }

    double openMs = 0;
    double jumpMs = 0;
    // A database window opens inside the running program's main window, whose
    // fonts, style, database code and window surface are warm: the view is
    // measured as a child of a shown window that showed a small database first.
    QWidget host;
    host.resize(1280, 800);
    auto* layout = new QVBoxLayout(&host);
    layout->setContentsMargins(0, 0, 0, 0);
    {
        const QString warmPath = temp.filePath(QStringLiteral("warm.zdb"));
        ZrDataBase db;
        db.SetDbPath(warmPath);
        db.AddChannel(QStringLiteral("A"), ZR_STYLE_NUMERIC);
        db.AddLine(10, QStringLiteral("Line"), QStringLiteral("1"));
        db.GetLine(0)->GetChannel(0)->SetValue(0, 1.0);
        db.SaveFile();
        CDlgGridView warm;
        warm.SetLayoutScreenSize(1920, 1080);
        warm.SetDatabaseFile(warmPath, QStringLiteral("warm.zdb"), false);
        warm.OnInitialUpdate();
        layout->addWidget(&warm);
        host.show();
        QCoreApplication::processEvents();
        readVisible(*warm.GetGrid());
    }
    {
        const auto t0 = Clock::now();
        CDlgGridView view;
        view.SetLayoutScreenSize(1920, 1080);
        view.SetDatabaseFile(path, QStringLiteral("big.zdb"), false);
        view.OnInitialUpdate();
        if (!view.GetDataBase()) {
            std::fprintf(stderr, "the view could not open the database\n");
            return 1;
        }
        const double loadMs = msSince(t0);
        layout->addWidget(&view);
        view.show();
        QCoreApplication::processEvents();
        const long first = readVisible(*view.GetGrid());
        openMs = msSince(t0);
        std::printf("open: %ld cells shown, %d rows, %.1f ms (database loaded and grid laid out after %.1f ms)\n", first,
                    view.GetGrid()->GridModel()->DataRows(), openMs, loadMs);

        const auto t1 = Clock::now();
        view.GetGrid()->scrollToBottom();
        QCoreApplication::processEvents();
        const long last = readVisible(*view.GetGrid());
        jumpMs = msSince(t1);
        std::printf("jump to row %d: %ld cells shown, %.1f ms\n",
                    view.GetGrid()->rowAt(view.GetGrid()->viewport()->height() - 1), last, jumpMs);
    }

    double rawMs = 0;
    {
        const auto t0 = Clock::now();
        ZrDataBase db;
        if (!db.ReadFile(path)) {
            std::fprintf(stderr, "cannot read: %s\n", qPrintable(db.GetLastError()));
            return 1;
        }
        std::vector<double> buffer(static_cast<size_t>(points));
        double sum = 0;
        ZrLine* line = db.GetLine(0);
        for (int c = 0; c < channels; ++c) {
            const int n = line->GetChannel(c)->GetChannelData(buffer.data(), points);
            if (n > 0)
                sum += buffer[size_t(n - 1)];
        }
        rawMs = msSince(t0);
        std::printf("raw read of %d channels: %.1f ms (checksum %.1f)\n", channels, rawMs, sum);
    }
    std::printf("open_ms=%.0f jump_ms=%.0f raw_ms=%.0f\n", openMs, jumpMs, rawMs);
    return 0;
}
