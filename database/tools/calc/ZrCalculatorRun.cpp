/*
 * Runs one formula over the selected lines, giving each line a fresh token list that is checked,
 * loaded with that line's values and reduced to a single operand before it is written out. The
 * first line computed fixes the output channels, and later lines reuse the same indices. A scoped
 * run object spans the loop, so only the path that reaches Commit completes it; every other return
 * leaves it uncommitted.
 */
#include "database/tools/calc/ZrCalculatorRun.h"

#include <cmath>

#include "database/tools/calc/Calculator.h"
#include "database/tools/frame/ZrToolFrame.h"
#include "libs/linedb/ZrChannel.h"
#include "libs/linedb/ZrDataBase.h"
#include "libs/linedb/ZrLine.h"
#include "libs/linedb/ZrRecords.h"

namespace zrcalc {

void FillChannelWithValue(ZrChannel* channel, double value)
{
    if (!channel)
        return;
    const int count = channel->GetChannelPointCount();
    if (count <= 0)
        return;
    const double v = std::isfinite(value) ? value : ZR_NULL_VALUE;
    const std::vector<double> values(static_cast<size_t>(count), v);
    channel->SetChannelData(values.data(), count);
}

namespace {

// Frees a token list when the line is done with it, whichever way it ends.
class CalcRunTokens {
public:
    explicit CalcRunTokens(CalcToken* head) : m_head(head) {}
    ~CalcRunTokens() { Calculator::FreeTokens(m_head); }
    // A copy would own the same list, and both destructors would free it.
    CalcRunTokens(const CalcRunTokens&) = delete;
    CalcRunTokens& operator=(const CalcRunTokens&) = delete;
    // Returned by reference so that EvaluateFormula can repoint it at the result token, which the
    // destructor then frees.
    CalcToken*& Head() { return m_head; }
    // ValidateTokens frees a list it refuses.
    void Forget() { m_head = nullptr; }

private:
    CalcToken* m_head;
};

bool CalcRunIsOperand(const CalcToken* t)
{
    return t && (t->kind == CalcNumber || t->kind == CalcColumn || t->kind == CalcArray);
}

} // namespace

CalcRunResult ComputeSelectedLines(ZrDataBase& db, Calculator& calc, const QString& formula, const QString& output,
                                   zrtool::ZrStepper& stepper, const void* busyKey)
{
    CalcRunResult result;
    // Outputs already created stay listed in the result after a late failure, so the indices count
    // only when the status is Completed.
    const auto fail = [&](CalcRunStatus status) {
        result.status = status;
        if (status == CalcRunStatus::Failed)
            result.detail = calc.GetErrorText();
        return result;
    };
    zrtool::ZrToolRun run(db, busyKey);
    // The first step already lets events through: the document is busy by now.
    if (!stepper.Step(0, 100))
        return fail(CalcRunStatus::Cancelled);
    bool created = false;
    const int n = db.GetLineCount();
    for (int i = 0; i < n; ++i) {
        if (!db.GetLineSelect(i))
            continue;
        ZrLine* line = db.GetLine(i);
        if (!line)
            continue;
        // Evaluation consumes the list, so it cannot be carried over to the next line.
        CalcRunTokens tokens(calc.TokenizeFormula(formula));
        if (!tokens.Head())
            return fail(CalcRunStatus::Failed);
        if (!calc.ValidateTokens(tokens.Head())) {
            // Otherwise the destructor would free the list a second time.
            tokens.Forget();
            return fail(CalcRunStatus::Failed);
        }
        calc.LoadLineValues(line, tokens.Head());
        if (!calc.EvaluateFormula(tokens.Head()))
            return fail(CalcRunStatus::Failed);
        const CalcToken* value = tokens.Head();
        // The evaluation must leave exactly one operand.
        if (!CalcRunIsOperand(value) || value->next || value->prev)
            return fail(CalcRunStatus::Failed);

        if (!created) {
            if (value->kind == CalcArray) {
                std::vector<int> members;
                const int count = static_cast<int>(value->values.size());
                if (count <= 0 || !db.AddArrayChannel(output, count, 0, members, false) || members.empty())
                    return fail(CalcRunStatus::OutputRefused);
                result.outputs = members;
            } else {
                const int index = db.AddChannel(output, 0, 1);
                if (index < 0)
                    return fail(CalcRunStatus::OutputRefused);
                result.outputs = {index};
            }
            created = true;
        }

        for (size_t j = 0; j < result.outputs.size(); ++j) {
            ZrChannel* channel = line->GetChannel(result.outputs[j]);
            if (!channel)
                continue;
            // With three array members created, a later line yielding two values leaves the third
            // channel unwritten; a number instead fills every member.
            if (value->kind == CalcNumber)
                FillChannelWithValue(channel, value->number);
            else if (j < value->values.size())
                value->values[j].WriteChannel(channel);
        }

        if (!stepper.Step(i, n))
            return fail(CalcRunStatus::Cancelled);
    }
    run.Commit();
    return result;
}

} // namespace zrcalc
