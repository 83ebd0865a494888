#pragma once
// One token of a tokenized formula: a node of a doubly linked list owned by
// the caller of Calculator::TokenizeFormula and freed by Calculator::FreeTokens.
#include <QString>
#include <cstdint>
#include <vector>

#include "database/tools/calc/CalcValue.h"

enum CalcTokenKind : uint32_t {
    CalcArithmetic = 0,  // + - * / %  (opChar)
    CalcComparison = 1,  // == != >= > < <= && ||  (text)
    CalcPunctuation = 2, // ? : ,  (opChar)
    CalcNumber = 3,      // number: `number`
    CalcColumn = 4,      // column: `values` holds one CalcValue
    CalcArray = 5,       // array column: one CalcValue per member
    CalcFunction = 6,    // function name (text)
};

struct CalcToken {
    uint32_t kind = CalcNumber;
    int32_t priority = 0;
    char opChar = ' ';
    QString text;
    double number = 0.0;
    std::vector<CalcValue> values;
    CalcToken* prev = nullptr;
    CalcToken* next = nullptr;
    // Where the token starts in the formula text (0-based), for messages.
    int position = 0;
    // Database column index of a column token, member indices of an array
    // token; set by Calculator::LoadLineValues.
    std::vector<int> channels;
};
