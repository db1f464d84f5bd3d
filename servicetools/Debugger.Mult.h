#pragma once

#include <QString>

#include <cstdint>
#include <vector>

// The box firmware's multiplication routines and the results they must give, for checking them from
// the debugger: the box is asked for a product with the routine's code as memory code, the first factor
// as address and the second as length.

struct TMultFunction
{
    QString Name;
    int Code = 0;
};

// The routines in the order the debugger lists them.
const std::vector<TMultFunction> &MultFunctions();

// The product the routine of code must give for factor1 (32 bits) and factor2 (16 bits): formed in
// 64 bits from the parts of the factors the routine takes, divided as a signed number (toward zero),
// and cut to its low 32 bits. An unknown code raises EMorvellant.
std::int32_t MultReference(int code, std::uint32_t factor1, std::uint16_t factor2);
