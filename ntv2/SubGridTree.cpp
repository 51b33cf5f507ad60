#include "SubGridTree.h"

#include <cstring>
#include <unordered_map>

namespace {
// The eight characters of a held name as one key.
std::uint64_t nameKey(const char* name) {
    std::uint64_t key;
    static_assert(sizeof key == kNameSize - 1);
    std::memcpy(&key, name, sizeof key);
    return key;
}
} // namespace

SubGridTree buildSubGridTree(const SubGridInfo* table, int count) {
    SubGridTree t;
    if (table == nullptr || count < 0)
        count = 0;
    const auto n = static_cast<std::size_t>(count);
    t.namedParent.assign(n, -1);
    t.parent.assign(n, -1);
    t.depth.assign(n, 0);
    t.place.assign(n, TreePlace::TopLevel);
    t.onCycle.assign(n, 0);

    std::unordered_map<std::uint64_t, int> firstNamed;
    firstNamed.reserve(n);
    for (int i = 0; i < count; ++i)
        firstNamed.emplace(nameKey(table[i].SUB_NAME), i); // keeps the first of a name
    for (int i = 0; i < count; ++i) {
        if (sameName(table[i].PARENT, kTopLevelParent)) {
            t.roots.push_back(i);
            continue;
        }
        auto found = firstNamed.find(nameKey(table[i].PARENT));
        if (found == firstNamed.end()) {
            t.place[i] = TreePlace::Orphan;
            t.roots.push_back(i);
        } else {
            t.namedParent[i] = found->second;
            t.place[i] = TreePlace::Child;
        }
    }

    // Children by PARENT name, in file order; the tree's are these less the cycles' roots.
    auto link = [&](const std::vector<int>& up) {
        t.m_childStart.assign(n + 1, 0);
        for (int i = 0; i < count; ++i)
            if (up[i] >= 0)
                ++t.m_childStart[static_cast<std::size_t>(up[i]) + 1];
        for (std::size_t i = 0; i < n; ++i)
            t.m_childStart[i + 1] += t.m_childStart[i];
        t.m_children.resize(static_cast<std::size_t>(t.m_childStart[n]));
        std::vector<int> at(t.m_childStart.begin(), t.m_childStart.end() - 1);
        for (int i = 0; i < count; ++i)
            if (up[i] >= 0)
                t.m_children[static_cast<std::size_t>(at[up[i]]++)] = i;
    };
    link(t.namedParent);

    // On a cycle: walks up the named parents, each sub-grid visited once.
    {
        std::vector<char> state(n, 0); // 0 new, 1 on the current path, 2 done
        std::vector<int> path;
        for (int start = 0; start < count; ++start) {
            path.clear();
            int x = start;
            while (x >= 0 && state[x] == 0) {
                state[x] = 1;
                path.push_back(x);
                x = t.namedParent[x];
            }
            if (x >= 0 && state[x] == 1)
                for (auto k = path.size(); k-- > 0;) {
                    t.onCycle[path[k]] = 1;
                    if (path[k] == x)
                        break;
                }
            for (int p : path)
                state[p] = 2;
        }
    }

    // Depth-first from each root; what no root reaches lies on or below a cycle, and the
    // first of it in file order becomes a root of its own.
    std::vector<char> placed(n, 0);
    t.order.reserve(n);
    std::vector<int> stack;
    auto walk = [&](int root) {
        stack.assign(1, root);
        placed[root] = 1;
        while (!stack.empty()) {
            const int x = stack.back();
            stack.pop_back();
            t.order.push_back(x);
            // Pushed last to first, so the first child comes off the stack first.
            for (int k = t.m_childStart[x + 1]; k-- > t.m_childStart[x];) {
                const int c = t.m_children[static_cast<std::size_t>(k)];
                if (placed[c])
                    continue;
                placed[c] = 1;
                t.parent[c] = x;
                t.depth[c] = t.depth[x] + 1;
                stack.push_back(c);
            }
        }
    };
    const std::size_t firstRoots = t.roots.size();
    for (std::size_t r = 0; r < firstRoots; ++r)
        walk(t.roots[r]);
    for (int i = 0; i < count; ++i)
        if (!placed[i]) {
            t.place[i] = TreePlace::Cycle;
            t.roots.push_back(i);
            walk(i);
        }
    if (t.roots.size() > firstRoots)
        link(t.parent);
    return t;
}
