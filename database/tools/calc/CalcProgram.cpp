#include "database/tools/calc/CalcProgram.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace zrcalc {

namespace {

constexpr double kCalcNull = CALC_NULL;
constexpr double kCalcPi = 3.141592653589793;
// Values per block: the buffers of a whole program stay in the first cache
// levels, while the per-block cost of walking the steps stays negligible.
constexpr int kCalcBlock = 1024;

inline double calcClamp(double v) { return (v <= 1e15 && v >= -1e15) ? v : kCalcNull; }

// The stored value is kept when the new one lies within 1e-8 of it.
inline double calcKeepNear(double stored, double v) { return std::fabs(stored - v) < 1e-8 ? stored : v; }

} // namespace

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
    case BinOp::Ne: return a != b ? 1.0 : N;
    case BinOp::Eq: return a == b ? 1.0 : N;
    case BinOp::And: return (a != N && a > 0 && b != N && b > 0) ? 1.0 : N;
    case BinOp::Or: return ((a != N && a > 0) || (b != N && b > 0)) ? 1.0 : N;
    case BinOp::Min: return (a == N || b == N) ? N : (a < b ? a : b);
    case BinOp::Max: return (a == N || b == N) ? N : (a > b ? a : b);
    case BinOp::Pow: return (a == N || b == N) ? N : std::pow(a, b);
    }
    return N;
}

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
    case UnFn::Round: return std::floor(x + 0.5);
    case UnFn::Sign: return x > 0 ? 1.0 : (x < 0 ? -1.0 : 0.0);
    case UnFn::Sqrt: return x < 0 ? N : std::sqrt(x);
    case UnFn::Exp: return std::exp(x);
    }
    return N;
}

bool UnaryNullsNull(UnFn fn)
{
    return fn == UnFn::Sqrt || fn == UnFn::Ln || fn == UnFn::Log;
}

enum class CalcNodeKind { Leaf, Binary, Unary, Conditional, NullOf };

struct Program::Node {
    CalcNodeKind kind = CalcNodeKind::Leaf;
    BinOp op = BinOp::Add;
    UnFn fn = UnFn::Sin;
    Operand a; // Binary: left; Unary, Conditional, NullOf: x
    Operand b; // Binary: right; Conditional: value if true
    Operand c; // Conditional: value if false
    int leaf = -1;
    int style = 0;
};

Program::Program() = default;
Program::~Program() = default;

int Program::Leaf(CalcValue&& value, int channel)
{
    if (channel >= 0) {
        for (size_t i = 0; i < m_nodes.size(); ++i) {
            const Node& n = m_nodes[i];
            if (n.kind == CalcNodeKind::Leaf && n.a.node == channel)
                return int(i);
        }
    }
    Node n;
    n.kind = CalcNodeKind::Leaf;
    n.leaf = int(m_leaves.size());
    n.style = value.style != 0 ? 1 : 0;
    n.a.node = channel; // remembered for sharing only
    m_leaves.push_back(std::move(value));
    m_nodes.push_back(n);
    return int(m_nodes.size()) - 1;
}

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
void calcRunBinary(const double* a, double ca, const double* b, double cb, double* out, int n, F f)
{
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

void calcBinaryBlock(BinOp op, const double* a, double ca, const double* b, double cb, double* out, int n)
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
        calcRunBinary(a, ca, b, cb, out, n, [op](double x, double y) { return calcClamp(ApplyBinaryElement(op, x, y)); });
        break;
    }
}

template <class F>
void calcRunUnary(const double* x, double* out, int n, F f)
{
    const double N = kCalcNull;
    for (int i = 0; i < n; ++i) {
        const double v = x[i];
        out[i] = v == N ? N : calcKeepNear(v, calcClamp(f(v)));
    }
}

void calcUnaryBlock(UnFn fn, const double* x, double* out, int n)
{
    const double N = kCalcNull;
    switch (fn) {
    case UnFn::Abs: calcRunUnary(x, out, n, [](double v) { return std::fabs(v); }); break;
    case UnFn::Sqrt: calcRunUnary(x, out, n, [N](double v) { return v < 0 ? N : std::sqrt(v); }); break;
    case UnFn::Log: calcRunUnary(x, out, n, [N](double v) { return v <= 0 ? N : std::log10(v); }); break;
    case UnFn::Ln: calcRunUnary(x, out, n, [N](double v) { return v <= 0 ? N : std::log(v); }); break;
    default: calcRunUnary(x, out, n, [fn](double v) { return ApplyUnaryElement(fn, v); }); break;
    }
}

} // namespace

// Per-run state: the length and the current block of every node.
struct Program::Runner {
    Program& prog;
    std::vector<int64_t> length;
    std::vector<char> needed;
    std::vector<const double*> cur;
    std::vector<std::vector<double>> scratch;
    // Whole values of text nodes, and their numbers (ValueAt) for the others.
    std::vector<CalcValue> textValue;
    int block = kCalcBlock;

    explicit Runner(Program& p) : prog(p) {}

    const double* operandBlock(const Operand& o) const { return o.node >= 0 ? cur[size_t(o.node)] : nullptr; }
};

std::vector<CalcValue> Program::Run(const std::vector<int>& results)
{
    const size_t count = m_nodes.size();
    Runner r(*this);
    r.length.assign(count, 0);
    r.needed.assign(count, 0);
    r.cur.assign(count, nullptr);
    r.scratch.resize(count);
    r.textValue.resize(count);

    for (int res : results)
        if (res >= 0 && size_t(res) < count)
            r.needed[size_t(res)] = 1;
    // Operands are always made before their steps: walking back marks what is used.
    for (size_t k = count; k-- > 0;) {
        if (!r.needed[k])
            continue;
        const Node& n = m_nodes[k];
        for (const Operand* o : {&n.a, &n.b, &n.c})
            if (n.kind != CalcNodeKind::Leaf && o->node >= 0)
                r.needed[size_t(o->node)] = 1;
    }
    bool anyText = false;
    int64_t longest = 0;
    for (size_t k = 0; k < count; ++k) {
        const Node& n = m_nodes[k];
        switch (n.kind) {
        case CalcNodeKind::Leaf: r.length[k] = m_leaves[size_t(n.leaf)].Count(); break;
        case CalcNodeKind::Binary:
            r.length[k] = n.a.node >= 0 ? r.length[size_t(n.a.node)] : (n.b.node >= 0 ? r.length[size_t(n.b.node)] : 0);
            break;
        default: r.length[k] = r.length[size_t(n.a.node)]; break;
        }
        if (r.needed[k]) {
            longest = std::max(longest, r.length[k]);
            if (n.style != 0)
                anyText = true;
        }
    }
    // Text values are worked whole (they are rare and short); everything then
    // runs as one block.
    if (anyText)
        r.block = int(std::max<int64_t>(1, longest));
    const int B = r.block;
    for (size_t k = 0; k < count; ++k)
        if (r.needed[k])
            r.scratch[k].assign(size_t(B), kCalcNull);

    std::vector<CalcValue> out(results.size());
    for (size_t j = 0; j < results.size(); ++j) {
        const int res = results[j];
        if (res < 0 || size_t(res) >= count)
            continue;
        const Node& n = m_nodes[size_t(res)];
        if (n.style != 0)
            continue; // filled from the text value below
        out[j].style = 0;
        out[j].numbers.resize(size_t(r.length[size_t(res)]));
    }

    for (int64_t base = 0; base < std::max<int64_t>(longest, 1); base += B) {
        for (size_t k = 0; k < count; ++k) {
            if (!r.needed[k])
                continue;
            const Node& n = m_nodes[k];
            double* buf = r.scratch[k].data();
            const int64_t len = r.length[k];
            const int valid = int(std::clamp<int64_t>(len - base, 0, B));
            switch (n.kind) {
            case CalcNodeKind::Leaf: {
                const CalcValue& v = m_leaves[size_t(n.leaf)];
                if (v.style == 0 && valid == B) {
                    r.cur[k] = v.numbers.data() + base;
                    continue;
                }
                for (int i = 0; i < valid; ++i)
                    buf[i] = v.style == 0 ? v.numbers[size_t(base + i)] : v.ValueAt(int(base + i));
                if (v.style != 0)
                    r.textValue[k] = v;
                break;
            }
            case CalcNodeKind::NullOf: std::fill(buf, buf + valid, kCalcNull); break;
            case CalcNodeKind::Binary:
                calcBinaryBlock(n.op, r.operandBlock(n.a), n.a.number, r.operandBlock(n.b), n.b.number, buf, valid);
                break;
            case CalcNodeKind::Unary: {
                if (n.style == 0) {
                    calcUnaryBlock(n.fn, r.cur[size_t(n.a.node)], buf, valid);
                    break;
                }
                CalcValue v = r.textValue[size_t(n.a.node)];
                const bool nulls = UnaryNullsNull(n.fn);
                for (int i = 0; i < v.Count(); ++i) {
                    const double x = v.ValueAt(i);
                    if (x != kCalcNull)
                        v.SetValueAt(i, ApplyUnaryElement(n.fn, x));
                    else if (nulls)
                        v.SetValueAt(i, kCalcNull);
                }
                for (int i = 0; i < valid; ++i)
                    buf[i] = v.ValueAt(i);
                r.textValue[k] = std::move(v);
                break;
            }
            case CalcNodeKind::Conditional: {
                const double* x = r.cur[size_t(n.a.node)];
                const double* t = r.operandBlock(n.b);
                const double* f = r.operandBlock(n.c);
                if (n.style == 0) {
                    for (int i = 0; i < valid; ++i) {
                        const bool yes = x[i] != kCalcNull && x[i] > 0;
                        const double v = yes ? (t ? t[i] : n.b.number) : (f ? f[i] : n.c.number);
                        buf[i] = calcKeepNear(x[i], calcClamp(v));
                    }
                    break;
                }
                CalcValue v = r.textValue[size_t(n.a.node)];
                for (int i = 0; i < v.Count(); ++i) {
                    const bool yes = x[i] != kCalcNull && x[i] > 0;
                    v.SetValueAt(i, yes ? (t ? t[i] : n.b.number) : (f ? f[i] : n.c.number));
                }
                for (int i = 0; i < valid; ++i)
                    buf[i] = v.ValueAt(i);
                r.textValue[k] = std::move(v);
                break;
            }
            }
            // Past its end a node reads as nulls, as a shorter column does.
            std::fill(buf + valid, buf + B, kCalcNull);
            r.cur[k] = buf;
        }
        for (size_t j = 0; j < results.size(); ++j) {
            const int res = results[j];
            if (res < 0 || size_t(res) >= count || m_nodes[size_t(res)].style != 0)
                continue;
            const int valid = int(std::clamp<int64_t>(r.length[size_t(res)] - base, 0, B));
            if (valid > 0)
                std::memcpy(out[j].numbers.data() + base, r.cur[size_t(res)], size_t(valid) * sizeof(double));
        }
    }
    for (size_t j = 0; j < results.size(); ++j) {
        const int res = results[j];
        if (res >= 0 && size_t(res) < count && m_nodes[size_t(res)].style != 0) {
            const Node& n = m_nodes[size_t(res)];
            out[j] = n.kind == CalcNodeKind::Leaf ? m_leaves[size_t(n.leaf)] : r.textValue[size_t(res)];
        }
    }
    return out;
}

} // namespace zrcalc
