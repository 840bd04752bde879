// Permutations, and the level structures of a matrix's graph from which orderings and partitions are made.
// A permutation p sends index i to p[i].
#pragma once

#include <algorithm>
#include <span>

#include "runtime/solvers/ilu/csr.hpp"

namespace qel {

void RPERM(ConstCsr a, Csr result, std::span<const int> rowPermutation);
// The result may be A itself.
void CPERM(ConstCsr a, Csr result, std::span<const int> columnPermutation);
// The columns follow the rows unless they have a permutation of their own.
void DPERM(ConstCsr a, Csr result, std::span<const int> rowPermutation, std::span<const int> columnPermutation = {});

// In place. The permutation serves as work space and is restored.
void DVPERM(std::span<double> x, std::span<int> permutation);
void IVPERM(std::span<int> x, std::span<int> permutation);

inline void RVERSP(std::span<int> order) { std::ranges::reverse(order); }

// The nodes i of a matrix's graph whose mask[i] is the value. Searches change the mask, and restore it.
struct Subgraph {
  ConstCsr structure;
  std::span<int> mask;
  int maskValue = 1;

  bool contains(int node) const { return mask[node] == maskValue; }
};

// Level l is the nodes from order[starts[l]] up to order[starts[l + 1]]. A path of n nodes needs n + 1 starts.
struct Levels {
  std::span<int> order;
  std::span<int> starts;
};

// Breadth-first search from the first firstCount nodes of the order; returns the number of levels. When a connected
// part is exhausted it goes on with the first unvisited node of restartOrder, or of the natural order if that is empty.
int BFS(const Subgraph& graph, int firstCount, std::span<const int> restartOrder, const Levels& levels);

// Appends to the order the neighbours of its nodes from begin up to end, takes them out of the mask and returns the
// order's new end.
int ADD_LVST(int begin, int end, std::span<int> order, const Subgraph& graph);

// The number of the node's neighbours in the subgraph.
int MASKDEG(const Subgraph& graph, int node);

// Searches for a pseudo-peripheral node, one that is nearly as far from another as any. Leaves its levels, so that it
// is the first of the order, and returns their number.
int PERPHN(const Subgraph& graph, int firstGuess, const Levels& levels);

// Joins neighbouring levels into at most maxStripes stripes of about equal size and returns their number.
int STRIPES(int levelCount, const Levels& levels, int maxStripes, const Levels& stripes);

// Cuts the graph into at most outerStripes stripes, each of those into at most innerStripes, and returns the number of
// these domains. The search starts as in BFS, or from a pseudo-peripheral node if firstCount is 0. The mask and the
// levels are work space, and so are the outerStripes + 1 outerStarts.
int DBLSTR(ConstCsr structure, int outerStripes, int innerStripes, int firstCount, const Levels& domains,
           std::span<int> mask, const Levels& levels, std::span<int> outerStarts);

}  // namespace qel
