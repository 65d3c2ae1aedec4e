/*
 * Solves a linear system whose matrix has nonzero blocks only on the diagonal and next to it, by
 * block elimination from the first block row down and back substitution up. Coefficients are
 * written through at, optionally rescaled by column, and solve then overwrites b with the
 * solution. Each diagonal block is factorised densely, with row exchanges kept inside the block.
 * solve also overwrites the stored blocks, so another system needs clear and a fresh assembly
 * first.
 */
#include "velta/flowsheet/BlockTridiagonal.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

// LU factors of the n x n row-major matrix a in place, with partial
// pivoting; false where a pivot is zero or not a number.
bool factorise(std::vector<double> &a, std::size_t n, std::vector<std::size_t> &pivots) {
  pivots.resize(n);
  for (std::size_t k = 0; k < n; ++k) {
    std::size_t p = k;
    for (std::size_t i = k + 1; i < n; ++i)
      if (std::fabs(a[i * n + k]) > std::fabs(a[p * n + k]))
        p = i;
    pivots[k] = p;
    // Written as a negated comparison so that a NaN pivot fails too; a NaN already on the diagonal
    // stays the candidate, since comparisons with it are false.
    if (!(std::fabs(a[p * n + k]) > 0.0))
      return false;
    // Whole rows are exchanged, including the factors stored left of column k, so substitute can
    // apply every exchange to b before its forward sweep.
    if (p != k)
      for (std::size_t c = 0; c < n; ++c)
        std::swap(a[k * n + c], a[p * n + c]);
    const double pivot = a[k * n + k];
    for (std::size_t i = k + 1; i < n; ++i) {
      const double factor = a[i * n + k] / pivot;
      a[i * n + k] = factor;
      if (factor != 0.0)
        for (std::size_t c = k + 1; c < n; ++c)
          a[i * n + c] -= factor * a[k * n + c];
    }
  }
  return true;
}

// Solves with the factors for the m columns of the n x m row-major b.
void substitute(const std::vector<double> &lu, std::size_t n,
                const std::vector<std::size_t> &pivots, double *b, std::size_t m) {
  for (std::size_t k = 0; k < n; ++k)
    if (pivots[k] != k)
      for (std::size_t c = 0; c < m; ++c)
        std::swap(b[k * m + c], b[pivots[k] * m + c]);
  for (std::size_t i = 1; i < n; ++i)
    for (std::size_t k = 0; k < i; ++k)
      if (const double f = lu[i * n + k]; f != 0.0)
        for (std::size_t c = 0; c < m; ++c)
          b[i * m + c] -= f * b[k * m + c];
  for (std::size_t i = n; i-- > 0;) {
    for (std::size_t k = i + 1; k < n; ++k)
      if (const double f = lu[i * n + k]; f != 0.0)
        for (std::size_t c = 0; c < m; ++c)
          b[i * m + c] -= f * b[k * m + c];
    for (std::size_t c = 0; c < m; ++c)
      b[i * m + c] /= lu[i * n + i];
  }
}

} // namespace

BlockTridiagonal::BlockTridiagonal(std::vector<std::size_t> sizes) : sizes_(std::move(sizes)) {
  const std::size_t n = sizes_.size();
  // Block sizes 2, 3, 2 give offsets 0, 2, 5, 7: where each block starts in b, then the total.
  offsets_.assign(n + 1, 0);
  for (std::size_t j = 0; j < n; ++j)
    offsets_[j + 1] = offsets_[j] + sizes_[j];
  lower_.resize(n);
  diagonal_.resize(n);
  upper_.resize(n);
  clear();
}

void BlockTridiagonal::clear() {
  const std::size_t n = sizes_.size();
  for (std::size_t j = 0; j < n; ++j) {
    diagonal_[j].assign(sizes_[j] * sizes_[j], 0.0);
    lower_[j].assign(j > 0 ? sizes_[j] * sizes_[j - 1] : 0, 0.0);
    upper_[j].assign(j + 1 < n ? sizes_[j] * sizes_[j + 1] : 0, 0.0);
  }
}

// k must be j - 1, j or j + 1; whatever is neither of the first two is looked up in the upper
// block.
double &BlockTridiagonal::at(std::size_t j, std::size_t row, std::size_t k, std::size_t column) {
  if (k == j)
    return diagonal_[j][row * sizes_[j] + column];
  if (k + 1 == j)
    return lower_[j][row * sizes_[k] + column];
  return upper_[j][row * sizes_[k] + column];
}

// Block column k also appears in the rows above and below it, so all three blocks are scaled. The
// solution for this unknown then comes out divided by factor.
void BlockTridiagonal::scaleColumn(std::size_t k, std::size_t column, double factor) {
  const std::size_t n = sizes_.size();
  for (std::size_t r = 0; r < sizes_[k]; ++r)
    diagonal_[k][r * sizes_[k] + column] *= factor;
  if (k > 0)
    for (std::size_t r = 0; r < sizes_[k - 1]; ++r)
      upper_[k - 1][r * sizes_[k] + column] *= factor;
  if (k + 1 < n)
    for (std::size_t r = 0; r < sizes_[k + 1]; ++r)
      lower_[k + 1][r * sizes_[k] + column] *= factor;
}

// Dividing a row and its right side by the row's largest coefficient keeps the solution and makes
// pivot sizes comparable: 2, -8 with right side 4 becomes 0.25, -1 with 0.5.
void BlockTridiagonal::equilibrate(std::vector<double> &b) {
  const std::size_t n = sizes_.size();
  for (std::size_t j = 0; j < n; ++j) {
    const std::size_t m = sizes_[j];
    for (std::size_t r = 0; r < m; ++r) {
      double largest = 0.0;
      const auto scan = [&](const std::vector<double> &block, std::size_t columns) {
        for (std::size_t c = 0; c < columns; ++c)
          largest = std::max(largest, std::fabs(block[r * columns + c]));
      };
      scan(diagonal_[j], m);
      if (j > 0)
        scan(lower_[j], sizes_[j - 1]);
      if (j + 1 < n)
        scan(upper_[j], sizes_[j + 1]);
      if (!(largest > 0.0) || !std::isfinite(largest))
        continue;
      const auto divide = [&](std::vector<double> &block, std::size_t columns) {
        for (std::size_t c = 0; c < columns; ++c)
          block[r * columns + c] /= largest;
      };
      divide(diagonal_[j], m);
      if (j > 0)
        divide(lower_[j], sizes_[j - 1]);
      if (j + 1 < n)
        divide(upper_[j], sizes_[j + 1]);
      b[offsets_[j] + r] /= largest;
    }
  }
}

bool BlockTridiagonal::solve(std::vector<double> &b) {
  const std::size_t n = sizes_.size();
  equilibrate(b);
  std::vector<std::size_t> pivots;
  // After block j is eliminated, upper_[j] holds D_j^-1 C_j and b of the
  // block D_j^-1 b_j.
  for (std::size_t j = 0; j < n; ++j) {
    const std::size_t m = sizes_[j];
    double *bj = b.data() + offsets_[j];
    // Eliminates the lower block using the reduced row above. With 1 x 1 blocks, lower 1, diagonal
    // 1, b 1.5 and, above, upper 0.5 and b 2, the diagonal becomes 0.5 and b -0.5.
    if (j > 0) {
      const std::size_t p = sizes_[j - 1];
      const std::vector<double> &x = upper_[j - 1];
      const double *y = b.data() + offsets_[j - 1];
      for (std::size_t r = 0; r < m; ++r)
        for (std::size_t k = 0; k < p; ++k)
          if (const double a = lower_[j][r * p + k]; a != 0.0) {
            for (std::size_t c = 0; c < m; ++c)
              diagonal_[j][r * m + c] -= a * x[k * m + c];
            bj[r] -= a * y[k];
          }
    }
    // A singular reduced diagonal block ends the solve even if the whole matrix is regular; b is
    // then left partly reduced.
    if (!factorise(diagonal_[j], m, pivots))
      return false;
    if (j + 1 < n)
      substitute(diagonal_[j], m, pivots, upper_[j].data(), sizes_[j + 1]);
    substitute(diagonal_[j], m, pivots, bj, 1);
  }
  // The last block of b is already solved. In the example above it is -1, so the block before it
  // becomes 2 - 0.5 * -1 = 2.5.
  for (std::size_t j = n - 1; j-- > 0;) {
    const std::size_t m = sizes_[j], q = sizes_[j + 1];
    double *bj = b.data() + offsets_[j];
    const double *next = b.data() + offsets_[j + 1];
    for (std::size_t r = 0; r < m; ++r)
      for (std::size_t c = 0; c < q; ++c)
        bj[r] -= upper_[j][r * q + c] * next[c];
  }
  // Nonzero pivots do not rule out overflow or a NaN from the input, so the result itself is
  // tested.
  for (double v : b)
    if (!std::isfinite(v))
      return false;
  return true;
}
