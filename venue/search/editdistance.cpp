// SPDX-License-Identifier: MIT
#include "venue/search/editdistance.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace qvn {

// Fills the edit-distance table row by row and keeps just three rows, because a swap of neighbours
// looks back two rows and the other edits one.
int boundedEditDistance(std::string_view a, std::string_view b, int k)
{
    const int la = int(a.size());
    const int lb = int(b.size());
    if (std::abs(la - lb) > k)
        return k + 1;
    if (la == 0 || lb == 0)
        return std::max(la, lb);

    constexpr int kStackRow = 64;
    int stack[3 * kStackRow];
    std::vector<int> heap;
    int *base = stack;
    if (lb + 1 > kStackRow) {
        heap.resize(size_t(3 * (lb + 1)));
        base = heap.data();
    }
    int *p = base; // row i - 2
    int *q = base + (lb + 1); // row i - 1
    int *r = base + 2 * (lb + 1); // row i
    for (int j = 0; j <= lb; ++j) {
        // Not read in the first pass, since a swap needs i > 1; after that p holds row 0.
        p[j] = 0;
        q[j] = j;
    }
    for (int i = 1; i <= la; ++i) {
        r[0] = i;
        int rowMin = r[0];
        const char ai = a[size_t(i - 1)];
        for (int j = 1; j <= lb; ++j) {
            const char bj = b[size_t(j - 1)];
            int v = std::min({ r[j - 1] + 1, q[j] + 1, q[j - 1] + (ai == bj ? 0 : 1) });
            if (i > 1 && j > 1 && ai == b[size_t(j - 2)] && a[size_t(i - 2)] == bj)
                v = std::min(v, p[j - 2] + 1);
            r[j] = v;
            rowMin = std::min(rowMin, v);
        }
        // A swap can skip over this row, but a p[j - 2] below k would already have given this row
        // a value of at most k by substitution, so no later row can get back to k.
        if (rowMin > k)
            return k + 1;
        int *old = p;
        p = q;
        q = r;
        r = old;
    }
    // The rotation after the last pass left the finished row in q.
    const int d = q[lb];
    return d > k ? k + 1 : d;
}

} // namespace qvn
