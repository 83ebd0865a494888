/*
 * Sizes the flat arrays of one transfer function and maps frequency, row and column to a position
 * in them, using the counts SetUp stored.
 */
#include "libs/processing/em/EdiRecords.h"

void EdiTransferFunction::SetUp(const std::string& slotName, const std::string& kind, int frequencies, int outputs)
{
    name = slotName;
    outputKind = kind;
    // Clamped before the cast below, where a negative count would wrap to a huge size.
    frequencyCount = frequencies > 0 ? frequencies : 0;
    inputCount = 2;
    outputCount = outputs > 0 ? outputs : 0;
    const std::size_t n = static_cast<std::size_t>(frequencyCount);
    const std::size_t cells = n * static_cast<std::size_t>(outputCount) * 2;
    // Starting at 1 keeps an unfilled cell from passing for a measured zero.
    missing.assign(cells, 1);
    rotation.assign(n, 0.0);
    values.assign(cells, EdiComplex());
    variances.assign(cells, 0.0);
    inputPower.assign(n * 4, EdiComplex());
    noisePower.assign(n * static_cast<std::size_t>(outputCount) * static_cast<std::size_t>(outputCount), EdiComplex());
    hasRotation = false;
    fromSpectra = false;
}

std::size_t EdiTransferFunction::Cell(int f, int out, int in) const
{
    // Input varies fastest: with 2 outputs, (1, 1, 0) gives (1 * 2 + 1) * 2 + 0 = 6.
    return (static_cast<std::size_t>(f) * static_cast<std::size_t>(outputCount) + static_cast<std::size_t>(out)) *
               static_cast<std::size_t>(inputCount) +
           static_cast<std::size_t>(in);
}

std::size_t EdiTransferFunction::InCell(int f, int r, int c) const
{
    return (static_cast<std::size_t>(f) * 2 + static_cast<std::size_t>(r)) * 2 + static_cast<std::size_t>(c);
}

std::size_t EdiTransferFunction::OutCell(int f, int r, int c) const
{
    const std::size_t n = static_cast<std::size_t>(outputCount);
    // With one output this is simply f.
    return (static_cast<std::size_t>(f) * n + static_cast<std::size_t>(r)) * n + static_cast<std::size_t>(c);
}
