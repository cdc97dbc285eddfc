#include "tools/song/synth_math.h"

#include <cmath>

namespace song {

double sine(double radians) {
  // Reduce to [-pi, pi], then fold into [-pi/2, pi/2] where the Taylor
  // series to x^17 stays within 1e-12.
  double x = radians - kTwoPi * std::round(radians / kTwoPi);
  if (x > kPi / 2) x = kPi - x;
  if (x < -kPi / 2) x = -kPi - x;
  const double x2 = x * x;
  double term = x;
  double sum = x;
  for (int n = 2; n <= 16; n += 2) {
    term *= -x2 / (n * (n + 1));
    sum += term;
  }
  return sum;
}

double exponential(double x) {
  // e^x = (e^(x / 2^k))^(2^k) with |x / 2^k| below 1/2 for the series.
  int halvings = 0;
  while (std::fabs(x) > 0.5) {
    x /= 2;
    ++halvings;
  }
  double term = 1.0;
  double sum = 1.0;
  for (int n = 1; n <= 14; ++n) {
    term *= x / n;
    sum += term;
  }
  for (int i = 0; i < halvings; ++i) sum *= sum;
  return sum;
}

double hyperbolic_tangent(double x) {
  if (x > 20) return 1.0;
  if (x < -20) return -1.0;
  const double e2x = exponential(2 * x);
  return (e2x - 1) / (e2x + 1);
}

}  // namespace song
