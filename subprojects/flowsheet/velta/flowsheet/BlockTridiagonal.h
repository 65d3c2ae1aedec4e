#pragma once
// A linear system whose matrix is block tridiagonal: block row j couples
// the unknowns of block j with those of blocks j - 1 and j + 1 only, as a
// cascade of stages does. Blocks are dense and may differ in size. solve()
// eliminates downwards (each diagonal block factorised with partial
// pivoting) and substitutes back, in time linear in the number of blocks.

#include <cstddef>
#include <vector>

class BlockTridiagonal {
public:
  // sizes: the number of unknowns (and equations) of each block.
  explicit BlockTridiagonal(std::vector<std::size_t> sizes);

  // The first unknown of a block in the whole vector.
  std::size_t offset(std::size_t block) const { return offsets_[block]; }
  std::size_t dimension() const { return offsets_.back(); }

  // Every entry 0.
  void clear();
  // The entry of equation row of block j and unknown column of block k,
  // k one of j - 1, j, j + 1.
  double &at(std::size_t j, std::size_t row, std::size_t k, std::size_t column);

  // Multiplies every entry of the column of block k by factor: the
  // unknown's own scale.
  void scaleColumn(std::size_t k, std::size_t column, double factor);
  // Solves the system for the right-hand side b in place; false where a
  // diagonal block is singular. Each row is first divided by its largest
  // entry, so that equations of very different scales (the balances of a
  // trace component beside a main one's) pivot alike. The matrix is
  // overwritten.
  bool solve(std::vector<double> &b);

private:
  // Divides each row of the matrix and of b by the row's largest entry.
  void equilibrate(std::vector<double> &b);

  // Rows of block j against the unknowns of block j - 1 (lower), j (diagonal)
  // and j + 1 (upper), row-major.
  std::vector<std::size_t> sizes_, offsets_;
  std::vector<std::vector<double>> lower_, diagonal_, upper_;
};
