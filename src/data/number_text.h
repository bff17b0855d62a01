// Numbers written as text the way the backend's own forms and the screens
// that echo them expect: the shortest decimal digits that read back as the
// same double, laid out by the ECMAScript rule (plain from 1e-6 up to below
// 1e21, an exponent form with a signed, unpadded exponent outside: "1e-7",
// "1.5e+22"). std::to_chars and QString::number pad or switch to the
// exponent form elsewhere ("1e-07", "1e-05"), which the backend reads as a
// different text than the one the forms show.
#pragma once

#include <QString>

// The ECMAScript number-to-string text: 5 is "5", 0.25 is "0.25", -0 is "0",
// 1e21 is "1e+21", 1e-7 is "1e-7"; "NaN", "Infinity" and "-Infinity".
QString ecmaNumberText(double value);

// The same, with a whole value in plain form ending in ".0": 5 is "5.0",
// 0.25 is "0.25", 1e21 is "1e+21", 1e-7 is "1e-7". The sign of a negative
// zero is kept ("-0.0"), so that the text reads back as the same value.
QString decimalNumberText(double value);
