/*
 * Applies permutations to sparse matrices and vectors, and cuts a matrix's graph into levels and
 * stripes. BFS is the base of the graph part: it calls ADD_LVST for one level after another,
 * PERPHN repeats it from ever better starting nodes, and DBLSTR groups the resulting levels with
 * STRIPES, first for the whole graph and then within each stripe. The searches share the mask,
 * which BFS puts back before it returns, so that the next search sees the same subgraph.
 */
#include "runtime/solvers/ilu/reordering.hpp"

#include <numeric>
#include <utility>

namespace qel {
namespace {

// Follows each cycle once, marking the indices that it has passed by their complement.
template <class T>
void Permute(std::span<T> x, std::span<int> permutation) {
  // For x = a, b, c and the permutation 2, 0, 1, a goes to 2, c to 1 and b to 0, which leaves b,
  // c, a. The complement is negative even for index 0, so a finished cycle is not entered again.
  // Each index must occur exactly once, or elements are lost.
  for (int first = 0; first < std::ssize(permutation); ++first) {
    T carried = x[first];
    for (int i = first; permutation[i] >= 0;) {
      const int destination = permutation[i];
      permutation[i] = ~destination;
      std::swap(carried, x[destination]);
      i = destination;
    }
  }
  for (int& destination : permutation) destination = ~destination;
}

void TakeOut(const Subgraph& graph, int node) { graph.mask[node] = ~graph.maskValue; }

std::span<int> NodesOf(const Levels& levels, int level) {
  return levels.order.subspan(levels.starts[level], levels.starts[level + 1] - levels.starts[level]);
}

}  // namespace

void RPERM(ConstCsr a, Csr result, std::span<const int> rowPermutation) {
  result.rowStarts[0] = 0;
  // Each row's length is put one place after its new number, so that the running sum turns lengths
  // into starts. Lengths 2, 1, 3 with the permutation 2, 0, 1 give 0, 1, 4, 6. The result must not
  // share storage with A, whose starts are still being read.
  for (int i = 0; i < a.rows(); ++i) result.rowStarts[rowPermutation[i] + 1] = a.rowStarts[i + 1] - a.rowStarts[i];
  std::partial_sum(result.rowStarts.begin(), result.rowStarts.end(), result.rowStarts.begin());
  for (int i = 0; i < a.rows(); ++i) {
    int next = result.rowStarts[rowPermutation[i]];
    for (const int k : a.positions(i)) result.Put(next++, a.columns[k], a.ValueAt(k));
  }
}

void CPERM(ConstCsr a, Csr result, std::span<const int> columnPermutation) {
  for (int k = 0; k < a.nonzeros(); ++k) result.Put(k, columnPermutation[a.columns[k]], a.ValueAt(k));
  for (int i = 0; i <= a.rows(); ++i) result.rowStarts[i] = a.rowStarts[i];
}

void DPERM(ConstCsr a, Csr result, std::span<const int> rowPermutation, std::span<const int> columnPermutation) {
  RPERM(a, result, rowPermutation);
  CPERM(result, result, columnPermutation.empty() ? rowPermutation : columnPermutation);
}

void DVPERM(std::span<double> x, std::span<int> permutation) { Permute(x, permutation); }

void IVPERM(std::span<int> x, std::span<int> permutation) { Permute(x, permutation); }

int ADD_LVST(int begin, int end, std::span<int> order, const Subgraph& graph) {
  int next = end;
  for (const int node : order.subspan(begin, end - begin)) {
    for (const int k : graph.structure.positions(node)) {
      const int neighbour = graph.structure.columns[k];
      if (!graph.contains(neighbour)) continue;
      // Taking the node out at once keeps it from being added again through a second neighbour.
      TakeOut(graph, neighbour);
      order[next++] = neighbour;
    }
  }
  return next;
}

int BFS(const Subgraph& graph, int firstCount, std::span<const int> restartOrder, const Levels& levels) {
  // These nodes must belong to the subgraph, since the end of the search gives them the mask value
  // regardless.
  for (const int node : levels.order.first(firstCount)) TakeOut(graph, node);
  int count = 0;
  int begin = 0;
  int end = firstCount;
  for (int candidate = 0;;) {
    // Runs only when the last level added nothing. The candidate is not set back, so each node is
    // tried at most once as a restart, and the new part's levels follow on from the old ones.
    for (; begin == end && candidate < graph.structure.rows(); ++candidate) {
      const int node = restartOrder.empty() ? candidate : restartOrder[candidate];
      if (!graph.contains(node)) continue;
      TakeOut(graph, node);
      levels.order[end++] = node;
    }
    // Also written when no nodes are left, which closes the last level: a path of three nodes
    // searched from its end gives 0, 1, 2, 3.
    levels.starts[count] = begin;
    if (begin == end) break;
    ++count;
    begin = std::exchange(end, ADD_LVST(begin, end, levels.order, graph));
  }
  for (const int node : levels.order.first(end)) graph.mask[node] = graph.maskValue;
  return count;
}

int MASKDEG(const Subgraph& graph, int node) {
  return static_cast<int>(std::ranges::count_if(graph.structure.positions(node),
                                                [&](int k) { return graph.contains(graph.structure.columns[k]); }));
}

int PERPHN(const Subgraph& graph, int firstGuess, const Levels& levels) {
  levels.order[0] = firstGuess;
  for (int deepest = 0;;) {
    const int count = BFS(graph, 1, {}, levels);
    // Going on only while the depth grows makes the loop end. On the path 0-1-2-3-4, node 2 gives
    // 3 levels and node 0 gives 5; node 4 gives 5 again, and its levels are the ones left.
    if (count <= deepest) return count;
    deepest = count;
    levels.order[0] = std::ranges::min(NodesOf(levels, count - 1), {}, [&](int node) { return MASKDEG(graph, node); });
  }
}

int STRIPES(int levelCount, const Levels& levels, int maxStripes, const Levels& stripes) {
  const int total = levels.starts[levelCount];
  std::ranges::copy(levels.order.first(total), stripes.order.begin());
  int count = 0;
  stripes.starts[0] = 0;
  for (const int end : levels.starts.subspan(1, levelCount)) {
    // A stripe is full when it has its share of the nodes that the earlier ones left.
    const int begin = stripes.starts[count];
    // Levels of 1, 2, 3, 2 and 1 nodes in at most 3 stripes end stripes at 3, 6 and 9. The last
    // permitted stripe has all remaining nodes as its share, so it closes only at the last level
    // and the divisor does not reach 0.
    const int share = (total - begin) / (maxStripes - count);
    if (end - begin >= share) stripes.starts[++count] = end;
  }
  return count;
}

int DBLSTR(ConstCsr structure, int outerStripes, int innerStripes, int firstCount, const Levels& domains,
           std::span<int> mask, const Levels& levels, std::span<int> outerStarts) {
  const Subgraph graph{structure, mask};
  const Levels outer{domains.order, outerStarts};
  std::ranges::fill(mask, graph.maskValue);
  const int levelCount = firstCount > 0 ? BFS(graph, firstCount, {}, levels) : PERPHN(graph, 0, levels);
  const int outerCount = STRIPES(levelCount, levels, outerStripes, outer);

  int count = 0;
  for (int stripe = 0; stripe < outerCount; ++stripe) {
    // The inner stripes reorder only their own part of the domain order. Their first start falls
    // on the closing start of the domains before, which has the same value once the offset is
    // added: local starts 0, 2, 4 in a stripe from 6 become 6, 8, 10.
    const Levels inner{NodesOf(outer, stripe), domains.starts.subspan(count)};
    std::ranges::fill(mask, ~graph.maskValue);
    for (const int node : inner.order) mask[node] = graph.maskValue;
    const int innerCount = STRIPES(PERPHN(graph, inner.order.front(), levels), levels, innerStripes, inner);
    for (int& start : inner.starts.first(innerCount + 1)) start += outerStarts[stripe];
    count += innerCount;
  }
  return count;
}

}  // namespace qel
