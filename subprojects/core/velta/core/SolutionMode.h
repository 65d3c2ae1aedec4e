#pragma once
// How a flowsheet calculates, passed down through go to its units and
// streams. The integer values are those the log lines print.

enum class SolutionMode : int {
  // simultaneous when the flowsheet supports it, else sequential
  automatic = 0,
  // passes over the units, converging the cuts and Assignments; a unit
  // solves its own equations
  sequential = 1,
  // Newton's method on the flowsheet's whole equation system; a unit only
  // writes its residuals at the current values of its unknowns
  simultaneous = 2,
  // one pass over the units without convergence, as residuals are
  // evaluated; the units run as in simultaneous
  onePass = 3,
};

// Whether a unit or stream is a step of the flowsheet's simultaneous
// solution (it writes residuals) rather than solving itself.
constexpr bool inSimultaneousSolution(SolutionMode mode) {
  return mode >= SolutionMode::simultaneous;
}

// The value printed in log lines and error texts.
constexpr int modeNumber(SolutionMode mode) { return static_cast<int>(mode); }
