#pragma once

#include <QLocale>
#include <QString>

// The number format of machine-readable numbers ("." as decimal separator, no grouping),
// independent of the user's locale. Set up once and only read afterwards.
const QLocale &MachineFormatSettings();

// The value with at most maxDigits significant digits and at most decimals decimals, in the
// process's number format (QLocale()): empty for NaN, "0" for zero; all integer digits of values
// below 10^10 are shown; larger values switch to the scientific form ("1.2E10").
QString FloatToStrPrec(int maxDigits, int decimals, double value);
// The same in the number format of locale, whatever the process's is: for files of a fixed format
// written while other threads show numbers.
QString FloatToStrPrec(int maxDigits, int decimals, double value, const QLocale &locale);
// The longest text FloatToMachineText writes: the fixed form of the largest double with 18 decimals.
inline constexpr int MachineTextSize = 352;
// FloatToStrPrec in the machine format ('.' and '-', ASCII digits) into out, which must have room for
// MachineTextSize characters; answers the end of the text (nothing for NaN). Files write numbers this
// way without going through a locale.
char *FloatToMachineText(int maxDigits, int decimals, double value, char *out);
// The same function under the name the chart and report code uses.
QString FloatToTextPrec(int maxDigits, int decimals, double value);

// The text read as a number with the process's number format; fallback when it is no number.
double TextToFloatDef(const QString &text, double fallback);
// The same with the given format (the registry passes MachineFormatSettings()).
double TextToFloatDefFmt(const QString &text, const QLocale &settings, double fallback);

// The text as a number in the machine format only (digits, one sign, '.', an exponent; no blanks,
// no "inf"): true with the value, else false and value unchanged. A file's numbers are read this
// way without a locale; what it refuses may still be a number for TextToFloatDefFmt.
bool MachineTextToFloat(QStringView text, double &value);

// exponent = floor(log10 |x|); returns the mantissa x / 10^exponent (1 <= |mantissa| < 10, with the
// sign of x). Zero gives mantissa 0 and exponent 0; NaN and infinity raise EInvalidOp.
double SplitDecimalExponent(double x, int &exponent);

// 0 for 0; else |x| rounded up to the next 1, 2, 5 or 10 times a power of ten, with the sign of x.
double RoundToStep125(double x);
