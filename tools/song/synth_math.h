// Elementary functions for the song synthesiser, built only from IEEE
// additions, multiplications and divisions, so that the generated samples
// come out byte for byte the same with any compiler and C library.
#pragma once

namespace song {

inline constexpr double kPi = 3.14159265358979323846;
inline constexpr double kTwoPi = 2.0 * kPi;

double sine(double radians);
double exponential(double x);
double hyperbolic_tangent(double x);

}  // namespace song
