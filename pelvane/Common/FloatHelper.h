#pragma once
// Float comparisons with a tolerance and decimal rounding.

/// |a - b| in float, compared in double against 0.2.
bool IsNearlyEqual(float a, float b);
bool IsNearlyEqual(float a, float b, float tolerance);
/// |a - b| in double against 0.2 or the tolerance.
bool IsNearlyEqual(float a, double b);
bool IsNearlyEqual(float a, double b, float tolerance);
bool IsNearlyEqual(double a, double b, double tolerance);

/// (p * x + 0.5) / p with p = 10^digits, in float: 3 digits give x + 0.0005
/// without truncation, as project files and comparisons expect.
float RoundToDecimals(float x, int digits);
/// floor(p * x + 0.5) / p with p = 10^digits, in float: x rounded to that
/// many decimals, as the print job's header records sizes and positions.
float RoundToNearestDecimals(float x, int digits);
