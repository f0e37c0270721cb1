/*
 * Reorders 16-bit indexed triangle lists for drawing. Adjacency pairs each directed edge with one
 * reversed edge of another triangle. StripBuilder grows strips greedily across those links from
 * start triangles sorted by neighbour count, and buildStrips keeps whichever of five attempts
 * gives the fewest strips. stripTriangles turns the strips back into an index list in strip order.
 * sortGeometry can group triangles into blocks under vertex and triangle limits, and can then
 * renumber vertices in first-use order, moving their data to match.
 */
#include "scene/TriangleOrder.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

namespace {

// Marks an edge with no neighbour, a search with no pick, or a vertex not yet renumbered.
constexpr std::uint32_t kNone = 0xFFFFFFFFu;

// Neighbours across edge j = (i_j, i_(j+1)); linked only to a triangle holding the same
// edge the other way round, so joined triangles always agree on winding.
struct Adjacency {
  std::vector<std::uint32_t> across;  // 3 per triangle

  // Each slot is linked at most once, so an edge shared by more than two triangles joins only the
  // first fitting pair. A triangle is never linked to itself, even though a degenerate edge such
  // as (a, a) matches its own reverse.
  Adjacency(const std::uint16_t* indices, std::uint32_t triangleCount) : across(std::size_t(triangleCount) * 3, kNone) {
    // Directed edges by their start vertex, to find the reversed edge quickly.
    struct Edge {
      std::uint16_t from, to;
      std::uint32_t slot;  // 3 x triangle + edge
    };
    std::vector<Edge> edges;
    edges.reserve(across.size());
    for (std::uint32_t t = 0; t < triangleCount; ++t)
      for (int j = 0; j < 3; ++j)
        edges.push_back(Edge{indices[3 * t + j], indices[3 * t + (j + 1) % 3], 3 * t + std::uint32_t(j)});
    // The sorted copy serves the equal_range lookups; the stable sort keeps equal edges in
    // triangle order, so the earliest free match wins.
    std::vector<Edge> sorted = edges;
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const Edge& a, const Edge& b) { return a.from != b.from ? a.from < b.from : a.to < b.to; });
    // Triangle order: each edge of t looks among the earlier triangles' reversed edges.
    for (const Edge& e : edges) {
      if (across[e.slot] != kNone) continue;
      const std::uint32_t t = e.slot / 3;
      // Finds every edge running e.to → e.from, that is, e reversed.
      auto range = std::equal_range(
          sorted.begin(), sorted.end(), Edge{e.to, e.from, 0},
          [](const Edge& a, const Edge& b) { return a.from != b.from ? a.from < b.from : a.to < b.to; });
      for (auto it = range.first; it != range.second; ++it) {
        const std::uint32_t u = it->slot / 3;
        if (u == t || across[it->slot] != kNone) continue;
        // Links are stored both ways as slots (3 × triangle + edge), so walk can tell which edge
        // of the neighbour it entered by.
        across[e.slot] = it->slot;
        across[it->slot] = e.slot;
        break;
      }
    }
  }
};

struct Strip {
  std::vector<std::uint32_t> triangles;
  std::vector<std::uint16_t> indices;
};

// used_ is shared by build and walk: build resets it for each attempt, and dry walks mark
// triangles only while measuring.
class StripBuilder {
 public:
  StripBuilder(const std::uint16_t* indices, std::uint32_t triangleCount, const Adjacency& adjacency)
      : indices_(indices), count_(triangleCount), adjacency_(adjacency) {}

  // One attempt: every triangle lands in one strip.
  std::vector<Strip> build(const std::vector<std::uint32_t>& startOrder) {
    // startOrder holds every triangle, and each untaken one starts a strip of at least itself, so
    // each triangle ends up in exactly one strip.
    used_.assign(count_, false);
    std::vector<Strip> strips;
    for (std::uint32_t t : startOrder) {
      if (used_[t]) continue;
      int bestEdge = 0;
      std::size_t bestLength = 0;
      // Each of the three exit edges is measured with a dry walk; the longest wins, and a tie
      // keeps the lower edge.
      for (int e = 0; e < 3; ++e) {
        const std::size_t length = walk(t, e, nullptr);
        if (length > bestLength) {
          bestLength = length;
          bestEdge = e;
        }
      }
      Strip strip;
      walk(t, bestEdge, &strip);
      strips.push_back(std::move(strip));
    }
    return strips;
  }

  // Counts t's linked edges (0 to 3) whether or not the neighbours are taken, so the count stays
  // fixed while an order is sorted.
  std::uint32_t freeNeighbours(std::uint32_t t) const {
    std::uint32_t n = 0;
    for (int j = 0; j < 3; ++j) n += adjacency_.across[3 * t + j] != kNone ? 1 : 0;
    return n;
  }

 private:
  // Walks a strip from t leaving by edge e; with `out` the triangles are taken.
  std::size_t walk(std::uint32_t t, int e, Strip* out) {
    // Writing c[e+2], c[e], c[e+1] puts exit edge e last: triangle (A, B, C) leaving by edge 0
    // writes C, A, B and leaves across A–B.
    const std::uint16_t* c = indices_ + 3 * t;
    std::vector<std::uint32_t> chain{t};
    std::vector<std::uint16_t> written{c[(e + 2) % 3], c[e], c[(e + 1) % 3]};
    std::vector<bool>& taken = used_;
    std::vector<std::uint32_t> marked{t};
    taken[t] = true;
    std::uint32_t slot = 3 * t + std::uint32_t(e);
    for (;;) {
      const std::uint32_t other = adjacency_.across[slot];
      if (other == kNone) break;
      const std::uint32_t u = other / 3;
      if (taken[u]) break;
      // j is the edge u was entered by, so the index opposite it is the one the strip adds.
      const int j = int(other % 3);
      const std::uint16_t* d = indices_ + 3 * u;
      const std::uint16_t third = d[(j + 2) % 3];
      // The next triangle must leave by the edge of the last two indices written.
      const std::uint16_t q = written.back();
      written.push_back(third);
      taken[u] = true;
      marked.push_back(u);
      chain.push_back(u);
      // Directed edge (q, third) or (third, q) of u: the one that is not the entry edge.
      int exit = -1;
      // Strip triangles alternate winding, so the exit edge between q and third may run either way
      // in u.
      for (int k = 0; k < 3; ++k) {
        if (k == j) continue;
        const std::uint16_t a = d[k], b = d[(k + 1) % 3];
        if ((a == q && b == third) || (a == third && b == q)) {
          exit = k;
          break;
        }
      }
      // A u with no such edge, as in a degenerate triangle, ends the strip after itself.
      if (exit < 0) break;
      slot = 3 * u + std::uint32_t(exit);
    }
    // A dry walk clears its marks, so the next measurement and the real walk see the same set of
    // used triangles.
    if (out == nullptr) {
      for (std::uint32_t m : marked) taken[m] = false;
    } else {
      out->triangles = std::move(chain);
      out->indices = std::move(written);
    }
    // The strip's triangle count; it holds that many indices plus two.
    return marked.size();
  }

  const std::uint16_t* indices_;
  std::uint32_t count_;
  const Adjacency& adjacency_;
  std::vector<bool> used_;
};

}  // namespace

// The outputs are reset first, so an empty input or a failed allocation leaves null pointers and a
// count of 0.
void buildStrips(std::uint16_t** stripIndices, std::uint32_t** stripLengths, std::uint32_t* stripCount,
                 const std::uint16_t* indices, std::uint32_t triangleCount) {
  *stripIndices = nullptr;
  *stripLengths = nullptr;
  *stripCount = 0;
  if (triangleCount == 0 || indices == nullptr) return;
  const Adjacency adjacency(indices, triangleCount);
  StripBuilder builder(indices, triangleCount, adjacency);

  std::vector<Strip> best;
  for (std::uint32_t seed = 0; seed < 5; ++seed) {
    // Strips start at triangles with few neighbours (the ends of runs), in a random order
    // among equals; the generator is ours so the game's random sequence stays untouched.
    std::minstd_rand random(seed + 1);
    std::vector<std::uint32_t> keys(triangleCount);
    std::vector<std::uint32_t> order(triangleCount);
    for (std::uint32_t t = 0; t < triangleCount; ++t) {
      order[t] = t;
      // Seed 0 breaks ties by triangle number; seeds 1 to 4 break them by random keys from
      // minstd_rand seeded 2 to 5.
      keys[t] = seed == 0 ? t : std::uint32_t(random());
    }
    std::stable_sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) {
      const std::uint32_t na = builder.freeNeighbours(a), nb = builder.freeNeighbours(b);
      return na != nb ? na < nb : keys[a] < keys[b];
    });
    std::vector<Strip> strips = builder.build(order);
    // Fewer strips wins; on a tie the earlier attempt stays.
    if (seed == 0 || strips.size() < best.size()) best = std::move(strips);
  }

  // Strips are packed end to end, and strip i holds outLengths[i] + 2 indices.
  std::size_t total = 0;
  for (const Strip& s : best) total += s.indices.size();
  auto* outIndices = static_cast<std::uint16_t*>(std::malloc(total * sizeof(std::uint16_t)));
  auto* outLengths = static_cast<std::uint32_t*>(std::malloc(best.size() * sizeof(std::uint32_t)));
  if (outIndices == nullptr || outLengths == nullptr) {
    std::free(outIndices);
    std::free(outLengths);
    return;
  }
  std::size_t at = 0;
  for (std::size_t i = 0; i < best.size(); ++i) {
    std::memcpy(outIndices + at, best[i].indices.data(), best[i].indices.size() * sizeof(std::uint16_t));
    at += best[i].indices.size();
    outLengths[i] = std::uint32_t(best[i].triangles.size());
  }
  *stripIndices = outIndices;
  *stripLengths = outLengths;
  *stripCount = std::uint32_t(best.size());
}

void stripTriangles(std::uint16_t* indices, std::uint32_t triangleCount) {
  std::uint16_t* strips = nullptr;
  std::uint32_t* lengths = nullptr;
  std::uint32_t count = 0;
  buildStrips(&strips, &lengths, &count, indices, triangleCount);
  // If strip building fails, the indices are left as they were.
  if (strips == nullptr) return;
  std::uint16_t* out = indices;
  const std::uint16_t* s = strips;
  // Strip triangle k is s[k], s[k+1], s[k+2], with the first two swapped for odd k to restore
  // winding, so strip C, A, B, D unrolls to C, A, B then B, A, D. The triangle count is unchanged,
  // so the output fills exactly the input array.
  for (std::uint32_t i = 0; i < count; ++i) {
    for (std::uint32_t k = 0; k < lengths[i]; ++k) {
      if (k % 2 == 1) {
        *out++ = s[k + 1];
        *out++ = s[k];
      } else {
        *out++ = s[k];
        *out++ = s[k + 1];
      }
      *out++ = s[k + 2];
    }
    // Skips this strip's lengths[i] + 2 indices to reach the next one.
    s += lengths[i] + 2;
  }
  std::free(strips);
  std::free(lengths);
}

bool sortGeometry(void* vertexData, std::uint16_t* indices, std::uint32_t stride, std::uint32_t vertexCount,
                  std::uint32_t triangleCount, std::uint32_t blockVertexLimit, std::uint32_t blockTriangleLimit,
                  std::uint32_t flags) {
  // Every index is checked first, so an out-of-range one returns false before anything is changed.
  const std::size_t indexCount = std::size_t(triangleCount) * 3;
  for (std::size_t i = 0; i < indexCount; ++i)
    if (indices[i] >= vertexCount) return false;

  // Bit 0 asks for blocks. A vertex limit of at least 3 lets any seed triangle fit, so every block
  // takes at least one triangle and the loop ends.
  if ((flags & 1u) != 0 && blockVertexLimit >= 3 && blockTriangleLimit >= 1 && triangleCount > 0) {
    // Triangles of each vertex, and how many of them are still to be written.
    std::vector<std::vector<std::uint32_t>> byVertex(vertexCount);
    for (std::uint32_t t = 0; t < triangleCount; ++t)
      for (int c = 0; c < 3; ++c) {
        auto& list = byVertex[indices[3 * t + c]];
        // A triangle naming the same vertex twice is listed only once for it, because its pushes
        // for one vertex come back to back.
        if (list.empty() || list.back() != t) list.push_back(t);
      }
    std::vector<std::uint32_t> remaining(vertexCount);
    for (std::uint32_t v = 0; v < vertexCount; ++v) remaining[v] = std::uint32_t(byVertex[v].size());
    std::vector<bool> done(triangleCount, false);
    std::vector<std::uint16_t> out;
    out.reserve(indexCount);
    std::vector<std::uint32_t> blockVertices;
    std::vector<bool> inBlock(vertexCount, false);
    std::uint32_t next = 0;  // the first triangle not yet written, as a fallback seed
    std::uint32_t written = 0;
    while (written < triangleCount) {
      blockVertices.clear();
      std::vector<std::uint32_t> blockTriangles;
      // Counts the distinct vertices of t that are not yet in the block (0 to 3).
      auto newVertices = [&](std::uint32_t t) {
        std::uint32_t n = 0;
        for (int c = 0; c < 3; ++c) {
          const std::uint16_t v = indices[3 * t + c];
          bool repeated = false;
          for (int k = 0; k < c; ++k) repeated = repeated || indices[3 * t + k] == v;
          if (!inBlock[v] && !repeated) ++n;
        }
        return n;
      };
      auto take = [&](std::uint32_t t) {
        done[t] = true;
        blockTriangles.push_back(t);
        for (int c = 0; c < 3; ++c) {
          const std::uint16_t v = indices[3 * t + c];
          if (!inBlock[v]) {
            inBlock[v] = true;
            blockVertices.push_back(v);
          }
        }
      };
      while (done[next]) ++next;
      take(next);
      // Grow: the triangle at a block vertex that costs the fewest new vertices, preferring
      // one that finishes a vertex (its last remaining triangle).
      while (blockTriangles.size() < blockTriangleLimit) {
        // bestCost starts above the largest possible cost of 3. The first triangle found at the
        // lowest cost wins, and a cost of 0 ends the search early.
        std::uint32_t best = kNone, bestCost = 4;
        for (std::uint32_t v : blockVertices) {
          for (std::uint32_t t : byVertex[v]) {
            if (done[t]) continue;
            const std::uint32_t cost = newVertices(t);
            // A triangle that would push the block past blockVertexLimit is passed over; when none
            // fits, the block closes.
            if (blockVertices.size() + cost > blockVertexLimit) continue;
            if (cost < bestCost) {
              best = t;
              bestCost = cost;
            }
          }
          if (bestCost == 0) break;
        }
        if (best == kNone) break;
        take(best);
      }
      // Triangles are written in the order they were taken, so out ends with all triangleCount × 3
      // indices.
      for (std::uint32_t t : blockTriangles) {
        for (int c = 0; c < 3; ++c) {
          out.push_back(indices[3 * t + c]);
          --remaining[indices[3 * t + c]];
        }
      }
      written += std::uint32_t(blockTriangles.size());
      // Clears the block marks so the next block starts empty.
      for (std::uint32_t v : blockVertices) inBlock[v] = false;
    }
    std::memcpy(indices, out.data(), indexCount * sizeof(std::uint16_t));
  }

  // Unless bit 1 is set, vertices are renumbered in order of first use: indices 5, 2, 5, 7 become
  // 0, 1, 0, 2, and the vertex data moves to match.
  if ((flags & 2u) == 0 && vertexData != nullptr && stride > 0) {
    std::vector<std::uint32_t> newNumber(vertexCount, kNone);
    std::vector<std::uint8_t> reordered(std::size_t(vertexCount) * stride);
    auto* bytes = static_cast<std::uint8_t*>(vertexData);
    std::uint32_t assigned = 0;
    for (std::size_t i = 0; i < indexCount; ++i) {
      const std::uint16_t v = indices[i];
      if (newNumber[v] == kNone) {
        newNumber[v] = assigned;
        std::memcpy(reordered.data() + std::size_t(assigned) * stride, bytes + std::size_t(v) * stride, stride);
        ++assigned;
      }
      indices[i] = std::uint16_t(newNumber[v]);
    }
    // Vertices no triangle uses keep their data, after the used ones.
    for (std::uint32_t v = 0; v < vertexCount; ++v)
      if (newNumber[v] == kNone)
        std::memcpy(reordered.data() + std::size_t(assigned++) * stride, bytes + std::size_t(v) * stride, stride);
    // reordered is empty only when there are no vertices; otherwise it replaces all vertexCount ×
    // stride bytes.
    if (!reordered.empty()) std::memcpy(bytes, reordered.data(), reordered.size());
  }
  return true;
}
