#pragma once
// Deterministic lattice noise with smoothing, linear interpolation and 8-octave sums.
// No state and no seed: the same inputs always give the same values.
namespace DREV {

class ValueNoise {
 public:
  // Lattice value of n, in (-1, 1].
  static float Noise1D(int n);
  // Lattice value of x + 57 y.
  static float Noise2D(int x, int y);
  // Lattice value weighted with its two neighbours.
  static float SmoothNoise1D(int x);
  // Lattice value weighted with its eight neighbours.
  static float SmoothNoise2D(int x, int y);
  // Linear blend of the smoothed values around fx (integer part by truncation).
  static float InterpolatedNoise1D(float fx);
  // Bilinear blend of the smoothed values around (fx, fy) (integer parts by truncation).
  static float InterpolatedNoise2D(float fx, float fy);
  // p^0 + ... + p^7: the largest magnitude of an 8-octave sum with persistence p.
  static float PersistenceTotal(float p);
  // Eight octaves, each at twice the frequency and p times the weight of the one before,
  // shifted by a further offset.
  static float FractalSum2D(float p, float frequency, float offset, float x, float y);
  // The flicker sum of beams: 0.65 k weights over the frequencies 2k * 0.05.
  static float BeamSum1D(float x);
  // The two-dimensional form of BeamSum1D.
  static float BeamSum2D(float x, float y);
};

}  // namespace DREV
