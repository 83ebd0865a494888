#pragma once
// The compiled form of a formula: element-wise steps over column values, run
// over a line in blocks of values that stay in cache. Built by the evaluator
// from the reduction of a token list; numbers are folded before they get here.
#include <memory>
#include <vector>

#include "database/tools/calc/CalcValue.h"

namespace zrcalc {

// Two-operand operations, with the element rules of the calculator.
enum class BinOp { Add, Sub, Mul, Div, Mod, Gt, Ge, Lt, Le, Ne, Eq, And, Or, Min, Max, Pow };

// One-argument functions, in the order of the function table.
enum class UnFn {
    Sin, Cos, Tan, Asin, Acos, Atan, Sinh, Cosh, Tanh,
    SinDeg, CosDeg, TanDeg, AsinDeg, AcosDeg, AtanDeg, SinhDeg, CoshDeg, TanhDeg,
    Ln, Log, Abs, Floor, Ceil, Round, Sign, Sqrt, Exp,
};

// A column operand of a step (node >= 0), or a number broadcast to every
// element (node < 0).
struct Operand {
    int node = -1;
    double number = 0.0;
    static Operand Node(int n) { return {n, 0.0}; }
    static Operand Number(double v) { return {-1, v}; }
};

// Element rules of one step on plain numbers (also used to fold numbers).
double ApplyBinaryElement(BinOp op, double a, double b);
// The value a one-argument function gives for a non-null element, with the
// domain rules (null outside it); not clamped.
double ApplyUnaryElement(UnFn fn, double x);
// True when the function stores the null for a null element ("sqrt", "ln",
// "log"): a text that is no number then becomes the empty text.
bool UnaryNullsNull(UnFn fn);

class Program {
public:
    Program();
    ~Program();
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    // A column read from the line. Leaves of the same database column share
    // one copy (`channel` >= 0).
    int Leaf(CalcValue&& value, int channel);
    int Binary(BinOp op, Operand a, Operand b);
    int Unary(UnFn fn, int x);
    // Element i: the chosen operand where x[i] is true (not null, > 0), the
    // other one elsewhere, stored into x's own value.
    int Conditional(int x, Operand whenTrue, Operand whenFalse);
    // As many nulls as x has values.
    int NullOf(int x);

    // Computes the nodes over the whole line, in one pass over the values.
    std::vector<CalcValue> Run(const std::vector<int>& nodes);

private:
    struct Node;
    struct Runner;
    std::vector<Node> m_nodes;
    std::vector<CalcValue> m_leaves;
};

} // namespace zrcalc
