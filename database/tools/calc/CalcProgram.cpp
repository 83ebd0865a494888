/*
 * Evaluates a formula over whole columns of numbers. The formula is first built as a list of nodes
 * through Leaf, Binary, Unary, Conditional and NullOf, each returning an index that later nodes
 * use as an operand, so operands stand before the nodes that use them. Run then marks the nodes
 * the results need, works out their lengths and lets a Runner compute them block by block in list
 * order. Long numeric runs are split between threads that share the nodes and lengths but have
 * their own buffers; a run with text values is done as one block on one thread.
 */
#include "database/tools/calc/CalcProgram.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <new>
#include <thread>

#include "libs/linedb/ZrChannel.h"

namespace zrcalc {

namespace {

// Nulls are found with == throughout, so this value must be an ordinary number and not a NaN.
constexpr double kCalcNull = CALC_NULL;
constexpr double kCalcPi = 3.141592653589793;
// Values per block: the buffers of a whole program stay in the first cache
// levels, while the per-block cost of walking the steps stays negligible.
constexpr int kCalcBlock = 1000;
// Values read from a database column at once: a multiple of the block and of
// the 8000-value chunks the database stores, so that no chunk is read twice.
constexpr int kCalcSegment = 64000;
// Threads of one run over a long line.
constexpr int64_t kCalcMaxThreads = 4;

// The kernels are built for the wide vector units too and picked at run time.
// Not under the sanitizers: the dynamic loader picks the version before their
// runtime is set up, and the instrumented picker then crashes at start.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__) && !defined(__SANITIZE_THREAD__) && \
    !defined(__SANITIZE_ADDRESS__)
#define CALC_WIDE_KERNEL __attribute__((target_clones("arch=x86-64-v4","avx2","default")))
#else
#define CALC_WIDE_KERNEL
#endif

// Infinities and NaN fail the comparisons and become null along with results that are too large:
// 1e10 * 1e10 = 1e20 gives null, while 1e15 itself still passes. A null stays null whichever side
// of the test it falls on.
inline double calcClamp(double v) { return (v <= 1e15 && v >= -1e15) ? v : kCalcNull; }

// The stored value is kept when the new one lies within 1e-8 of it.
inline double calcKeepNear(double stored, double v) { return std::fabs(stored - v) < 1e-8 ? stored : v; }

} // namespace

// The rule for a single pair, without the limit on large results that the block kernels add.
// Arithmetic with a null operand gives null, and so does division or remainder by zero. A
// comparison that does not hold gives null, not 0: 3 > 2 is 1 and 2 > 3 is null.
double ApplyBinaryElement(BinOp op, double a, double b)
{
    const double N = kCalcNull;
    switch (op) {
    case BinOp::Add: return (a == N || b == N) ? N : a + b;
    case BinOp::Sub: return (a == N || b == N) ? N : a - b;
    case BinOp::Mul: return (a == N || b == N) ? N : a * b;
    case BinOp::Div: return (a == N || b == N || b == 0.0) ? N : a / b;
    case BinOp::Mod: return (a == N || b == N || b == 0.0) ? N : std::fmod(a, b);
    case BinOp::Gt: return (a != N && b != N && a > b) ? 1.0 : N;
    case BinOp::Ge: return (a != N && b != N && a >= b) ? 1.0 : N;
    case BinOp::Lt: return (a != N && b != N && a < b) ? 1.0 : N;
    case BinOp::Le: return (a != N && b != N && a <= b) ? 1.0 : N;
    // Ne and Eq treat null as a value like any other, so null == null gives 1 and null != 5 gives
    // 1; this is how a formula can test for nulls.
    case BinOp::Ne: return a != b ? 1.0 : N;
    case BinOp::Eq: return a == b ? 1.0 : N;
    // A number counts as true when it is above zero, so 0 and -1 are false here just as null is.
    // Or needs only one true side and accepts a null on the other.
    case BinOp::And: return (a != N && a > 0 && b != N && b > 0) ? 1.0 : N;
    case BinOp::Or: return ((a != N && a > 0) || (b != N && b > 0)) ? 1.0 : N;
    case BinOp::Min: return (a == N || b == N) ? N : (a < b ? a : b);
    case BinOp::Max: return (a == N || b == N) ? N : (a > b ? a : b);
    case BinOp::Pow: return (a == N || b == N) ? N : std::pow(a, b);
    }
    return N;
}

// The caller must keep nulls out, as x is not tested for them here. Values outside the domain of
// asin, acos, ln, log and sqrt give null. The Deg forms convert the argument, or the result for
// the inverse functions: sin_deg of 30 computes sin(30 * pi / 180) = 0.5.
double ApplyUnaryElement(UnFn fn, double x)
{
    const double N = kCalcNull;
    const double toRad = kCalcPi / 180.0;
    const double toDeg = 180.0 / kCalcPi;
    switch (fn) {
    case UnFn::Sin: return std::sin(x);
    case UnFn::Cos: return std::cos(x);
    case UnFn::Tan: return std::tan(x);
    case UnFn::Asin: return (x < -1 || x > 1) ? N : std::asin(x);
    case UnFn::Acos: return (x < -1 || x > 1) ? N : std::acos(x);
    case UnFn::Atan: return std::atan(x);
    case UnFn::Sinh: return std::sinh(x);
    case UnFn::Cosh: return std::cosh(x);
    case UnFn::Tanh: return std::tanh(x);
    case UnFn::SinDeg: return std::sin(x * toRad);
    case UnFn::CosDeg: return std::cos(x * toRad);
    case UnFn::TanDeg: return std::tan(x * toRad);
    case UnFn::AsinDeg: return (x < -1 || x > 1) ? N : std::asin(x) * toDeg;
    case UnFn::AcosDeg: return (x < -1 || x > 1) ? N : std::acos(x) * toDeg;
    case UnFn::AtanDeg: return std::atan(x) * toDeg;
    case UnFn::SinhDeg: return std::sinh(x * toRad);
    case UnFn::CoshDeg: return std::cosh(x * toRad);
    case UnFn::TanhDeg: return std::tanh(x * toRad);
    case UnFn::Ln: return x <= 0 ? N : std::log(x);
    case UnFn::Log: return x <= 0 ? N : std::log10(x);
    case UnFn::Abs: return std::fabs(x);
    case UnFn::Floor: return std::floor(x);
    case UnFn::Ceil: return std::ceil(x);
    // Halves go up, also below zero: 2.5 gives 3 and -2.5 gives -2.
    case UnFn::Round: return std::floor(x + 0.5);
    case UnFn::Sign: return x > 0 ? 1.0 : (x < 0 ? -1.0 : 0.0);
    case UnFn::Sqrt: return x < 0 ? N : std::sqrt(x);
    case UnFn::Exp: return std::exp(x);
    }
    return N;
}

// Used for text values only: for these functions an element that reads as null is written back as
// null, while for the others it is left as it stands.
bool UnaryNullsNull(UnFn fn)
{
    return fn == UnFn::Sqrt || fn == UnFn::Ln || fn == UnFn::Log;
}

enum class CalcNodeKind { Leaf, Binary, Unary, Conditional, NullOf };

// One step of the formula. An operand with node >= 0 refers to an earlier entry of m_nodes,
// otherwise its number is used as a constant. A style other than 0 marks a text value, which is
// carried along whole beside its numbers.
struct Program::Node {
    CalcNodeKind kind = CalcNodeKind::Leaf;
    BinOp op = BinOp::Add;
    UnFn fn = UnFn::Sin;
    Operand a; // Binary: left; Unary, Conditional, NullOf: x
    Operand b; // Binary: right; Conditional: value if true
    Operand c; // Conditional: value if false
    int leaf = -1;
    int channel = -1; // Leaf: the database column, for sharing
    int style = 0;
};

Program::Program() = default;
Program::~Program() = default;

// Adds an input and returns its node index. A database column is added once: if 'A' + 'A' asks
// twice for channel 3, both operands get the same node and the column is read once. In that case
// the value passed in is not taken over. A negative channel is never shared.
int Program::Leaf(CalcValue&& value, int channel)
{
    if (channel >= 0) {
        for (size_t i = 0; i < m_nodes.size(); ++i) {
            const Node& n = m_nodes[i];
            if (n.kind == CalcNodeKind::Leaf && n.channel == channel)
                return int(i);
        }
    }
    Node n;
    n.kind = CalcNodeKind::Leaf;
    n.leaf = int(m_leaves.size());
    n.style = value.style != 0 ? 1 : 0;
    n.channel = channel;
    m_leaves.push_back(std::move(value));
    m_nodes.push_back(n);
    return int(m_nodes.size()) - 1;
}

// The style stays 0, so the result is numeric even if an operand is text; the numbers read from
// the text are used. At least one operand should be a node, since the length of the result comes
// from a node.
int Program::Binary(BinOp op, Operand a, Operand b)
{
    Node n;
    n.kind = CalcNodeKind::Binary;
    n.op = op;
    n.a = a;
    n.b = b;
    m_nodes.push_back(n);
    return int(m_nodes.size()) - 1;
}

// x must be the index of a node already added, because its style is read here; a function of a
// text value is again a text value.
int Program::Unary(UnFn fn, int x)
{
    Node n;
    n.kind = CalcNodeKind::Unary;
    n.fn = fn;
    n.a = Operand::Node(x);
    n.style = m_nodes[size_t(x)].style;
    m_nodes.push_back(n);
    return int(m_nodes.size()) - 1;
}

// The condition decides the length and style of the result, not the two values to choose from.
int Program::Conditional(int x, Operand whenTrue, Operand whenFalse)
{
    Node n;
    n.kind = CalcNodeKind::Conditional;
    n.a = Operand::Node(x);
    n.b = whenTrue;
    n.c = whenFalse;
    n.style = m_nodes[size_t(x)].style;
    m_nodes.push_back(n);
    return int(m_nodes.size()) - 1;
}

// Gives a column of nulls as long as x. The result is numeric even when x is text, and x serves
// only for its length.
int Program::NullOf(int x)
{
    Node n;
    n.kind = CalcNodeKind::NullOf;
    n.a = Operand::Node(x);
    m_nodes.push_back(n);
    return int(m_nodes.size()) - 1;
}

namespace {

// Two-operand kernels: one loop per operand shape, the element rule inlined.
template <class F>
[[gnu::always_inline]] inline void calcRunBinary(const double* a, double ca, const double* b, double cb, double* out, int n, F f)
{
    // A null pointer means that the side is a constant, taken from ca or cb. With two constants
    // nothing is written, which fits the length 0 that Run gives such a node.
    if (a && b) {
        for (int i = 0; i < n; ++i)
            out[i] = f(a[i], b[i]);
    } else if (a) {
        for (int i = 0; i < n; ++i)
            out[i] = f(a[i], cb);
    } else if (b) {
        for (int i = 0; i < n; ++i)
            out[i] = f(ca, b[i]);
    }
}

// The compiler may build this function once per vector level, and calcRunBinary is forced inline
// so that its loops become part of each build. The four arithmetic rules are written out for the
// sake of those loops; they must agree with ApplyBinaryElement except for the added clamp.
CALC_WIDE_KERNEL void calcBinaryBlock(BinOp op, const double* a, double ca, const double* b, double cb, double* out, int n)
{
    const double N = kCalcNull;
    switch (op) {
    case BinOp::Add:
        calcRunBinary(a, ca, b, cb, out, n, [N](double x, double y) { return (x == N || y == N) ? N : calcClamp(x + y); });
        break;
    case BinOp::Sub:
        calcRunBinary(a, ca, b, cb, out, n, [N](double x, double y) { return (x == N || y == N) ? N : calcClamp(x - y); });
        break;
    case BinOp::Mul:
        calcRunBinary(a, ca, b, cb, out, n, [N](double x, double y) { return (x == N || y == N) ? N : calcClamp(x * y); });
        break;
    case BinOp::Div:
        calcRunBinary(a, ca, b, cb, out, n,
                      [N](double x, double y) { return (x == N || y == N || y == 0.0) ? N : calcClamp(x / y); });
        break;
    default:
        // For the remaining operators the clamp matters only to Mod, Min, Max and Pow, as
        // comparisons and logic give 1 or null. For example pow(10, 16) becomes null.
        calcRunBinary(a, ca, b, cb, out, n, [op](double x, double y) { return calcClamp(ApplyBinaryElement(op, x, y)); });
        break;
    }
}

// One-argument kernels in three passes, so that the library call runs in a
// tight loop of its own: inputs outside the function's domain (and nulls) are
// replaced by a harmless value, the function is applied, and the null, domain,
// clamp and 1e-8 rules are applied to the results in a vectorised pass.
template <class Domain, class F>
[[gnu::always_inline]] inline void calcRunUnary(const double* x, double* out, int n, Domain inDomain, F f)
{
    const double N = kCalcNull;
    double safe[kCalcBlock];
    // A text run can hand over more than kCalcBlock values at once, so the input is cut to the
    // size of the buffer on the stack.
    for (int start = 0; start < n; start += kCalcBlock) {
        const int m = std::min(kCalcBlock, n - start);
        const double* xs = x + start;
        double* os = out + start;
        // 0.5 lies inside the domain of every function used here, asin, log and sqrt included, so
        // the call never meets a bad argument. What it returns for such a slot is thrown away in
        // the last pass.
        for (int i = 0; i < m; ++i)
            safe[i] = inDomain(xs[i]) ? xs[i] : 0.5;
        for (int i = 0; i < m; ++i)
            os[i] = f(safe[i]);
        // The input is read again after out has been written, so the two must not overlap. The
        // 1e-8 rule compares the result with the input: round of 4.000000001 is 4, only 1e-9 away,
        // so 4.000000001 stays.
        for (int i = 0; i < m; ++i) {
            const double v = xs[i];
            const double r = inDomain(v) ? os[i] : N;
            os[i] = v == N ? N : calcKeepNear(v, calcClamp(r));
        }
    }
}

CALC_WIDE_KERNEL void calcUnaryBlock(UnFn fn, const double* x, double* out, int n)
{
    const double N = kCalcNull;
    auto any = [N](double v) { return v != N; };
    // The single & evaluates both tests without a branch, which suits the vectorised pass. The
    // unit test needs no check for null, because the last pass turns a null input into null
    // whatever the domain says.
    auto positive = [N](double v) { return (v > 0) & (v != N); };
    auto unit = [](double v) { return (v >= -1) & (v <= 1); };
    const double toRad = kCalcPi / 180.0;
    const double toDeg = 180.0 / kCalcPi;
    switch (fn) {
    case UnFn::Sin: calcRunUnary(x, out, n, any, [](double v) { return std::sin(v); }); break;
    case UnFn::Cos: calcRunUnary(x, out, n, any, [](double v) { return std::cos(v); }); break;
    case UnFn::Tan: calcRunUnary(x, out, n, any, [](double v) { return std::tan(v); }); break;
    case UnFn::Asin: calcRunUnary(x, out, n, unit, [](double v) { return std::asin(v); }); break;
    case UnFn::Acos: calcRunUnary(x, out, n, unit, [](double v) { return std::acos(v); }); break;
    case UnFn::Atan: calcRunUnary(x, out, n, any, [](double v) { return std::atan(v); }); break;
    case UnFn::Sinh: calcRunUnary(x, out, n, any, [](double v) { return std::sinh(v); }); break;
    case UnFn::Cosh: calcRunUnary(x, out, n, any, [](double v) { return std::cosh(v); }); break;
    case UnFn::Tanh: calcRunUnary(x, out, n, any, [](double v) { return std::tanh(v); }); break;
    case UnFn::SinDeg: calcRunUnary(x, out, n, any, [toRad](double v) { return std::sin(v * toRad); }); break;
    case UnFn::CosDeg: calcRunUnary(x, out, n, any, [toRad](double v) { return std::cos(v * toRad); }); break;
    case UnFn::TanDeg: calcRunUnary(x, out, n, any, [toRad](double v) { return std::tan(v * toRad); }); break;
    case UnFn::AsinDeg: calcRunUnary(x, out, n, unit, [toDeg](double v) { return std::asin(v) * toDeg; }); break;
    case UnFn::AcosDeg: calcRunUnary(x, out, n, unit, [toDeg](double v) { return std::acos(v) * toDeg; }); break;
    case UnFn::AtanDeg: calcRunUnary(x, out, n, any, [toDeg](double v) { return std::atan(v) * toDeg; }); break;
    case UnFn::SinhDeg: calcRunUnary(x, out, n, any, [toRad](double v) { return std::sinh(v * toRad); }); break;
    case UnFn::CoshDeg: calcRunUnary(x, out, n, any, [toRad](double v) { return std::cosh(v * toRad); }); break;
    case UnFn::TanhDeg: calcRunUnary(x, out, n, any, [toRad](double v) { return std::tanh(v * toRad); }); break;
    case UnFn::Ln: calcRunUnary(x, out, n, positive, [](double v) { return std::log(v); }); break;
    case UnFn::Log: calcRunUnary(x, out, n, positive, [](double v) { return std::log10(v); }); break;
    case UnFn::Abs: calcRunUnary(x, out, n, any, [](double v) { return std::fabs(v); }); break;
    case UnFn::Floor: calcRunUnary(x, out, n, any, [](double v) { return std::floor(v); }); break;
    case UnFn::Ceil: calcRunUnary(x, out, n, any, [](double v) { return std::ceil(v); }); break;
    case UnFn::Round: calcRunUnary(x, out, n, any, [](double v) { return std::floor(v + 0.5); }); break;
    case UnFn::Sign:
        calcRunUnary(x, out, n, any, [](double v) { return v > 0 ? 1.0 : (v < 0 ? -1.0 : 0.0); });
        break;
    case UnFn::Sqrt:
        calcRunUnary(x, out, n, [N](double v) { return (v >= 0) & (v != N); }, [](double v) { return std::sqrt(v); });
        break;
    case UnFn::Exp: calcRunUnary(x, out, n, any, [](double v) { return std::exp(v); }); break;
    }
}

} // namespace

// What a run shares between its threads: the length of every node and which
// nodes the results need.
struct Program::Shared {
    // Run fills these before any Runner starts; afterwards they are only read, so the threads need
    // no lock for them.
    std::vector<int64_t> length;
    std::vector<char> needed;
    int block = kCalcBlock;
};

// One thread's buffers: the current block of every node, and the segment of
// every database column it reads.
struct Program::Runner {
    const Program& prog;
    const Shared& shared;
    // Points at each node's current block, which may lie in scratch, in segment, in a leaf's own
    // numbers or in the result. The pointers hold only until the next call of block.
    std::vector<const double*> cur;
    std::vector<std::vector<double>> scratch;
    // Whole values of text nodes (single-block runs only).
    std::vector<CalcValue> textValue;
    std::vector<std::vector<double>> segment;
    std::vector<int64_t> segmentBase;
    std::vector<int64_t> segmentFill;
    // Result nodes computed straight into the result's values (full blocks).
    std::vector<double*> direct;

    Runner(const Program& p, const Shared& s) : prog(p), shared(s)
    {
        const size_t count = p.m_nodes.size();
        cur.assign(count, nullptr);
        scratch.resize(count);
        textValue.resize(count);
        segment.resize(count);
        // -1 means that no segment has been read yet.
        segmentBase.assign(count, -1);
        segmentFill.assign(count, 0);
        direct.assign(count, nullptr);
        // Buffers are made only for the nodes the results need; block skips the others and never
        // touches their empty vectors.
        for (size_t k = 0; k < count; ++k)
            if (s.needed[k])
                scratch[k].assign(size_t(s.block), kCalcNull);
    }

    const double* operandBlock(const Operand& o) const { return o.node >= 0 ? cur[size_t(o.node)] : nullptr; }

    // Computes every needed node over the block starting at `base`.
    void block(int64_t base);
};

// Walks the nodes in list order, so that the blocks of a node's operands are ready when its turn
// comes.
void Program::Runner::block(int64_t base)
{
    const int B = shared.block;
    const size_t count = prog.m_nodes.size();
    for (size_t k = 0; k < count; ++k) {
        if (!shared.needed[k])
            continue;
        const Node& n = prog.m_nodes[k];
        const int64_t len = shared.length[k];
        // The number of slots that hold real values: with a length of 2500 and blocks of 1000, the
        // block at 2000 has 500.
        const int valid = int(std::clamp<int64_t>(len - base, 0, B));
        // Only a full block may go straight into the result, since all B slots are written below
        // and a partial one would run past the result's end. Partial blocks use scratch and are
        // copied by Run.
        double* buf = (direct[k] && valid == B) ? direct[k] + base : scratch[k].data();
        switch (n.kind) {
        case CalcNodeKind::Leaf: {
            const CalcValue& v = prog.m_leaves[size_t(n.leaf)];
            if (v.source && B <= kCalcSegment) {
                // Straight from the database, a segment at a time (no more than
                // the column holds); slots past the column's end read as nulls.
                if (base >= len) {
                    std::fill(buf, buf + B, kCalcNull);
                    break;
                }
                std::vector<double>& seg = segment[k];
                int64_t& segBase = segmentBase[k];
                // Read again only when the block is not wholly inside the segment held. The amount
                // is the rest of the column rounded up to whole blocks, at most kCalcSegment: with
                // 2500 values left and blocks of 1000 it is 3000, so the last block is complete
                // too.
                if (segBase < 0 || base < segBase || base + B > segBase + segmentFill[k]) {
                    const int64_t want = std::min<int64_t>(kCalcSegment, (len - base + B - 1) / B * B);
                    if (seg.size() < size_t(want))
                        seg.resize(size_t(want));
                    segBase = base;
                    segmentFill[k] = want;
                    v.source->GetValueRange(int(base), int(want), seg.data());
                }
                cur[k] = seg.data() + (base - segBase);
                continue;
            }
            // Reached when a text run has a block longer than a segment; the column is then read
            // in one go into scratch.
            if (v.source) {
                v.source->GetValueRange(int(base), B, buf);
                cur[k] = buf;
                continue;
            }
            // Numbers already in memory are used in place. The continue matters, as the code after
            // the switch would point cur back at buf.
            if (v.style == 0 && valid == B) {
                cur[k] = v.numbers.data() + base;
                continue;
            }
            for (int i = 0; i < valid; ++i)
                buf[i] = v.style == 0 ? v.numbers[size_t(base + i)] : v.ValueAt(int(base + i));
            // Functions and conditionals on text start from this whole value, while numeric steps
            // use the numbers in buf.
            if (v.style != 0)
                textValue[k] = v;
            break;
        }
        case CalcNodeKind::NullOf: std::fill(buf, buf + valid, kCalcNull); break;
        case CalcNodeKind::Binary:
            calcBinaryBlock(n.op, operandBlock(n.a), n.a.number, operandBlock(n.b), n.b.number, buf, valid);
            break;
        case CalcNodeKind::Unary: {
            if (n.style == 0) {
                calcUnaryBlock(n.fn, cur[size_t(n.a.node)], buf, valid);
                break;
            }
            // Works on a copy, because another node may still need the operand's text unchanged.
            CalcValue v = textValue[size_t(n.a.node)];
            const bool nulls = UnaryNullsNull(n.fn);
            for (int i = 0; i < v.Count(); ++i) {
                const double x = v.ValueAt(i);
                if (x != kCalcNull)
                    v.SetValueAt(i, ApplyUnaryElement(n.fn, x));
                else if (nulls)
                    v.SetValueAt(i, kCalcNull);
            }
            // Read back from the text value, so that later numeric steps see the same values the
            // text holds.
            for (int i = 0; i < valid; ++i)
                buf[i] = v.ValueAt(i);
            textValue[k] = std::move(v);
            break;
        }
        case CalcNodeKind::Conditional: {
            const double* x = cur[size_t(n.a.node)];
            const double* t = operandBlock(n.b);
            const double* f = operandBlock(n.c);
            if (n.style == 0) {
                for (int i = 0; i < valid; ++i) {
                    // A null condition counts as false, which fits comparisons that give null when
                    // they do not hold. In (a>b)?(1):(2) with a = 3 and b = 5 the condition is
                    // null and the result is 2.
                    const bool yes = (x[i] != kCalcNull) & (x[i] > 0);
                    const double v = yes ? (t ? t[i] : n.b.number) : (f ? f[i] : n.c.number);
                    buf[i] = calcKeepNear(x[i], calcClamp(v));
                }
                break;
            }
            CalcValue v = textValue[size_t(n.a.node)];
            for (int i = 0; i < v.Count(); ++i) {
                const bool yes = x[i] != kCalcNull && x[i] > 0;
                v.SetValueAt(i, yes ? (t ? t[i] : n.b.number) : (f ? f[i] : n.c.number));
            }
            for (int i = 0; i < valid; ++i)
                buf[i] = v.ValueAt(i);
            textValue[k] = std::move(v);
            break;
        }
        }
        // Past its end a node reads as nulls, as a shorter column does.
        std::fill(buf + valid, buf + B, kCalcNull);
        cur[k] = buf;
    }
}

// Computes the nodes listed in results into out, one entry per index and in the same order. An
// index outside the node list leaves its entry as created. When memory runs out, out is emptied
// and false is returned.
bool Program::Run(const std::vector<int>& results, std::vector<CalcValue>& out)
{
    out.clear();
    const size_t count = m_nodes.size();
    Shared sh;
    sh.length.assign(count, 0);
    sh.needed.assign(count, 0);
    for (int res : results)
        if (res >= 0 && size_t(res) < count)
            sh.needed[size_t(res)] = 1;
    // Operands are always made before their steps: walking back marks what is used.
    for (size_t k = count; k-- > 0;) {
        if (!sh.needed[k])
            continue;
        const Node& n = m_nodes[k];
        for (const Operand* o : {&n.a, &n.b, &n.c})
            if (o->node >= 0)
                sh.needed[size_t(o->node)] = 1;
    }
    bool anyText = false;
    int64_t longest = 0;
    // Goes forward, as a length is taken from operands that come earlier. A binary node follows
    // its left node, or the right one if the left is a constant: with 5 values on the left and 3
    // on the right the result has 5, and the last two are computed with nulls.
    for (size_t k = 0; k < count; ++k) {
        const Node& n = m_nodes[k];
        switch (n.kind) {
        case CalcNodeKind::Leaf: sh.length[k] = m_leaves[size_t(n.leaf)].Count(); break;
        case CalcNodeKind::Binary:
            sh.length[k] = n.a.node >= 0 ? sh.length[size_t(n.a.node)] : (n.b.node >= 0 ? sh.length[size_t(n.b.node)] : 0);
            break;
        default: sh.length[k] = sh.length[size_t(n.a.node)]; break;
        }
        if (sh.needed[k]) {
            longest = std::max(longest, sh.length[k]);
            if (n.style != 0)
                anyText = true;
        }
    }
    // Text values are worked whole (they are rare and short); everything then
    // runs as one block.
    if (anyText)
        sh.block = int(std::max<int64_t>(1, longest));

    try {
        // The results get their final size before any computing, because Runners keep pointers
        // into them; resizing later would leave those pointers dangling.
        out.resize(results.size());
        for (size_t j = 0; j < results.size(); ++j) {
            const int res = results[j];
            if (res < 0 || size_t(res) >= count || m_nodes[size_t(res)].style != 0)
                continue; // text results are taken from their text value below
            out[j].style = 0;
            out[j].numbers.resize(size_t(sh.length[size_t(res)]));
        }
        auto storeBlock = [&](const Runner& r, int64_t base) {
            for (size_t j = 0; j < results.size(); ++j) {
                const int res = results[j];
                if (res < 0 || size_t(res) >= count || m_nodes[size_t(res)].style != 0)
                    continue;
                const int valid = int(std::clamp<int64_t>(sh.length[size_t(res)] - base, 0, sh.block));
                // Equal addresses mean that the block was computed in place and needs no copy.
                if (valid > 0 && r.cur[size_t(res)] != out[j].numbers.data() + base)
                    std::memcpy(out[j].numbers.data() + base, r.cur[size_t(res)], size_t(valid) * sizeof(double));
            }
        };

        // Rounded up: 130000 values make 3 segments, which on a machine with 8 hardware threads
        // means 3 threads. Up to 64000 values stay on the calling thread, and so does any text
        // run, whose text values exist in a single Runner.
        const int64_t segments = (longest + kCalcSegment - 1) / kCalcSegment;
        const unsigned hardware = std::max(1u, std::thread::hardware_concurrency());
        const int threads = anyText ? 1 : int(std::min<int64_t>({int64_t(hardware), kCalcMaxThreads, segments}));
        // Lets a numeric step write straight into its result. Leaves are left out, since their
        // blocks may stay in a segment or in the leaf itself. If the same node is asked for twice,
        // the first entry is the target and storeBlock copies it to the second.
        auto aim = [&](Runner& r) {
            for (size_t j = 0; j < results.size(); ++j) {
                const int res = results[j];
                if (res >= 0 && size_t(res) < count && m_nodes[size_t(res)].style == 0
                    && m_nodes[size_t(res)].kind != CalcNodeKind::Leaf && !r.direct[size_t(res)])
                    r.direct[size_t(res)] = out[j].numbers.data();
            }
        };
        if (threads <= 1) {
            Runner r(*this, sh);
            aim(r);
            // Even with a length of 0 one block is run, so that an empty text result still gets
            // its text value.
            for (int64_t base = 0; base < std::max<int64_t>(longest, 1); base += sh.block) {
                r.block(base);
                storeBlock(r, base);
            }
            for (size_t j = 0; j < results.size(); ++j) {
                const int res = results[j];
                if (res >= 0 && size_t(res) < count && m_nodes[size_t(res)].style != 0) {
                    const Node& n = m_nodes[size_t(res)];
                    out[j] = n.kind == CalcNodeKind::Leaf ? m_leaves[size_t(n.leaf)] : r.textValue[size_t(res)];
                    out[j].Materialize();
                }
            }
            return true;
        }
        // Long lines: segments are shared out between threads, each with its
        // own buffers. Blocks never depend on each other; the database reads
        // take the database's lock and overlap with the other threads' work.
        std::atomic<int64_t> next{0};
        // Set by a thread that fails; the others see it before taking their next segment and stop.
        std::atomic<bool> failed{false};
        auto work = [&] {
            try {
                Runner r(*this, sh);
                aim(r);
                // The counter gives each segment to exactly one thread. Segments are whole
                // multiples of the block here, so the threads write to separate parts of the
                // results.
                for (int64_t s = next++; s < segments && !failed; s = next++) {
                    const int64_t from = s * kCalcSegment;
                    const int64_t to = std::min(longest, from + kCalcSegment);
                    for (int64_t base = from; base < to; base += sh.block) {
                        r.block(base);
                        storeBlock(r, base);
                    }
                }
            } catch (...) {
                // An exception that left a thread's function would end the program, so it is
                // turned into a flag that is read after the join.
                failed = true;
            }
        };
        std::vector<std::thread> pool;
        for (int t = 1; t < threads; ++t)
            pool.emplace_back(work);
        // The calling thread takes its share too, which is why the pool starts at 1. All threads
        // must be joined before failed is judged and out is cleared, as they write into it.
        work();
        for (std::thread& t : pool)
            t.join();
        if (failed) {
            out.clear();
            return false;
        }
        return true;
    } catch (const std::bad_alloc&) {
        out.clear();
        return false;
    }
}

} // namespace zrcalc
