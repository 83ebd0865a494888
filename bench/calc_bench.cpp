// How fast the database calculator computes a formula over a long line.
//
// Writes a database with one line of 10^7 points and four numeric columns
// A, B, C, D to a temporary folder (bulk writes), opens it, and computes
//   (A + B*2.5) / sqrt(C*C + 1) - log(abs(D) + 1)
// ("log" is the formula language's base-10 logarithm) into a new column the
// way the calculator dialog does: syntax check, tokens, validation, loading
// the line's columns, evaluation, writing the result column. The floor is the
// same expression compiled into C++ over plain arrays already in memory.
// Both are timed in the same run, best of three.
//
// The last line printed is
//   calc_vs_native=R        (calculator time / floor time)
#include <QCoreApplication>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "database/tools/calc/Calculator.h"
#include "libs/linedb/ZrChannel.h"
#include "libs/linedb/ZrDataBase.h"
#include "libs/linedb/ZrLine.h"

namespace {

using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point t0) { return std::chrono::duration<double, std::milli>(Clock::now() - t0).count(); }

constexpr double kNull = 4294967295.0;

// The floor: one pass, the expression written out, nulls passed through.
__attribute__((noinline)) void nativeFormula(const double* a, const double* b, const double* c, const double* d,
                                             double* out, int n)
{
    for (int i = 0; i < n; ++i) {
        if (a[i] == kNull || b[i] == kNull || c[i] == kNull || d[i] == kNull) {
            out[i] = kNull;
            continue;
        }
        out[i] = (a[i] + b[i] * 2.5) / std::sqrt(c[i] * c[i] + 1) - std::log10(std::fabs(d[i]) + 1);
    }
}

struct CalcBenchTimes {
    double load = 0, eval = 0, write = 0, total = 0;
};

// One run of the calculator over every selected line, as its dialog computes.
bool runCalculator(ZrDataBase& db, const QString& text, const QString& output, CalcBenchTimes& t)
{
    const auto t0 = Clock::now();
    QString formula = text;
    Calculator calc(&db, formula);
    if (!calc.CheckFormulaSyntax(formula))
        return false;
    int outIndex = -1;
    for (int i = 0; i < db.GetLineCount(); ++i) {
        if (!db.GetLineSelect(i))
            continue;
        ZrLine* line = db.GetLine(i);
        CalcToken* head = calc.TokenizeFormula(formula);
        if (!head || !calc.ValidateTokens(head))
            return false;
        const auto tl = Clock::now();
        calc.LoadLineValues(line, head);
        t.load += msSince(tl);
        const auto te = Clock::now();
        if (!calc.EvaluateFormula(head) || head->kind != CalcColumn) {
            std::fprintf(stderr, "%s\n", qPrintable(calc.GetErrorText()));
            Calculator::FreeTokens(head);
            return false;
        }
        t.eval += msSince(te);
        const auto tw = Clock::now();
        if (outIndex < 0)
            outIndex = db.AddChannel(output, 0, 1);
        head->values[0].WriteChannel(line->GetChannel(outIndex));
        t.write += msSince(tw);
        Calculator::FreeTokens(head);
    }
    t.total = msSince(t0);
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    int points = 10000000;
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--small") == 0)
            points = 1000000;

    QTemporaryDir dir;
    if (!dir.isValid()) {
        std::fprintf(stderr, "no temporary folder\n");
        return 1;
    }
    const QString path = dir.filePath(QStringLiteral("calc.zdb"));
    std::vector<std::vector<double>> cols(4, std::vector<double>(size_t(points)));
    for (int i = 0; i < points; ++i) {
        cols[0][size_t(i)] = std::sin(i * 1e-3) * 100;
        cols[1][size_t(i)] = (i % 1000) * 0.25 - 100;
        cols[2][size_t(i)] = std::cos(i * 7e-4) * 30;
        cols[3][size_t(i)] = (i % 977 == 0) ? kNull : (i % 313) - 150.5;
    }
    {
        ZrDataBase db;
        db.SetDbPath(path);
        db.SetCreateDateTime();
        const char* names[] = {"A", "B", "C", "D"};
        for (const char* n : names)
            db.AddChannel(QString::fromLatin1(n), 0);
        const int index = db.AddLine(points, QStringLiteral("Line"), QStringLiteral("1"));
        ZrLine* line = db.GetLine(index);
        for (int c = 0; c < 4; ++c)
            line->GetChannel(c)->SetChannelData(cols[size_t(c)].data(), points);
        db.SelectLine(index, true);
        if (!db.SaveFile()) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
            return 1;
        }
    }

    ZrDataBase db;
    if (!db.ReadFile(path)) {
        std::fprintf(stderr, "cannot open %s\n", qPrintable(path));
        return 1;
    }
    const QString formula = QStringLiteral("(A + B*2.5) / sqrt(C*C + 1) - log(abs(D) + 1)");

    std::vector<double> nativeOut(static_cast<size_t>(points));
    double bestNative = 1e300;
    double bestCalc = 1e300;
    CalcBenchTimes best;
    for (int round = 0; round < 3; ++round) {
        const auto tn = Clock::now();
        nativeFormula(cols[0].data(), cols[1].data(), cols[2].data(), cols[3].data(), nativeOut.data(), points);
        bestNative = std::min(bestNative, msSince(tn));

        CalcBenchTimes t;
        if (!runCalculator(db, formula, QStringLiteral("Result"), t)) {
            std::fprintf(stderr, "the calculator refused the formula\n");
            return 1;
        }
        if (t.total < bestCalc) {
            bestCalc = t.total;
            best = t;
        }
    }

    // The calculator's column must hold what the floor computed.
    ZrLine* line = db.GetLine(0);
    const std::vector<double> written = line->GetChannel(db.GetChannelIndex(QStringLiteral("Result")))->GetChannelValues();
    size_t differ = 0;
    for (size_t i = 0; i < size_t(points); ++i) {
        const double w = i < written.size() ? written[i] : kNull;
        if (!(std::fabs(w - nativeOut[i]) <= 1e-9 * std::max(1.0, std::fabs(nativeOut[i]))))
            ++differ;
    }
    std::printf("points=%d\n", points);
    std::printf("calculator_ms=%.1f (load %.1f, evaluate %.1f, write %.1f)\n", bestCalc, best.load, best.eval,
                best.write);
    std::printf("native_ms=%.1f\n", bestNative);
    std::printf("differing_values=%zu\n", differ);
    std::printf("calc_vs_native=%.2f\n", bestCalc / bestNative);
    return differ == 0 ? 0 : 2;
}
