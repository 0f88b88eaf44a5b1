#include "partitioner/subtree_collection.h"

#include "vel_utils.h"

#include <tbb/enumerable_thread_specific.h>

namespace {

using THREAD_SUBTREES = tbb::enumerable_thread_specific<VEL_SUBTREE_VEC>;

// One thread's finds, and where they go among those of all threads.
struct GATHERED_LIST {
    VEL_SUBTREE_VEC m_subtrees;
    VEL_SUBTREE_ID m_offset;
};

struct GATHERED_SUBTREES {
    std::vector<GATHERED_LIST> m_lists;
    VEL_SUBTREE_ID m_total{0};
};

THREAD_SUBTREES build_tls_subtree_vec(const VEL_PARTITION_TRAVERSAL_RESULT& result)
{
    VEL_PROFILE("build_tls_subtree_vec", VEL_STEP);
    const VEL_NODE_ID num_nodes = result.m_node_dep_level.size();
    const VEL_ATOMIC_BITSET<VEL_NODE_ID>& root_bitset = result.m_root_bitset;
    VEL_CHECK(num_nodes == root_bitset.size());

    THREAD_SUBTREES thread_subtrees;
    vel_parallel_for_with(thread_subtrees, num_nodes, [&](VEL_NODE_ID node, VEL_SUBTREE_VEC& subtrees) {
        if (root_bitset.test(node)) {
            const VEL_DEP_LEVEL dep = result.m_node_dep_level[node];
            VEL_CHECK(dep.is_valid());
            subtrees.push_back({dep, node});
        }
    });
    return thread_subtrees;
}

GATHERED_SUBTREES gather_tls_subtree_vecs(const VEL_PARTITION_TRAVERSAL_RESULT& result)
{
    GATHERED_SUBTREES gathered;
    for (VEL_SUBTREE_VEC& subtrees : build_tls_subtree_vec(result)) {
        const VEL_SUBTREE_ID offset = std::exchange(gathered.m_total, gathered.m_total + subtrees.size());
        gathered.m_lists.push_back({std::move(subtrees), offset});
    }
    return gathered;
}

// The sort removes every trace of which thread found which root.
VEL_SUBTREE_VEC build_subtree_vec(const VEL_PARTITION_TRAVERSAL_RESULT& result)
{
    VEL_PROFILE("build_subtree_vec", VEL_STEP);
    const GATHERED_SUBTREES gathered = gather_tls_subtree_vecs(result);
    VEL_SUBTREE_VEC subtree_vec = vel_make_large_vec<VEL_SUBTREE>(gathered.m_total);
    vel_parallel_for_tasks(VEL_POSITION::narrow(gathered.m_lists.size()), [&](VEL_POSITION position) {
        const GATHERED_LIST& list = gathered.m_lists[position.value()];
        std::ranges::copy(list.m_subtrees, subtree_vec.begin() + list.m_offset.value());
    });
    vel_parallel_sort(subtree_vec.container());
    return subtree_vec;
}

VEL_SUBTREE_RANGE make_subtree_range(const VEL_SUBTREE_VEC& subtree_vec, VEL_SUBTREE_ID ibegin, VEL_SUBTREE_ID iend)
{
    VEL_CHECK(ibegin.is_valid());
    VEL_CHECK(iend.is_valid());
    VEL_CHECK(ibegin < subtree_vec.size());
    VEL_CHECK(iend <= subtree_vec.size());
    VEL_CHECK(ibegin < iend);
    return {subtree_vec[ibegin].m_dep_level, ibegin, iend};
}

void verify_subtree_range_by_dependency(const VEL_SUBTREE_VEC& subtree_vec,
                                        const std::vector<VEL_SUBTREE_RANGE>& ranges)
{
    VEL_PROFILE("verify_subtree_range_by_dependency", VEL_STEP);
    VEL_DEP_LEVEL last_dep;
    VEL_SUBTREE_ID tree_count(0);
    for (const auto& [dep, ibegin, iend] : ranges) {
        VEL_CHECK(!last_dep.is_valid() || last_dep < dep);
        last_dep = dep;
        for (const VEL_SUBTREE_ID subtree : VEL_ID_RANGE(ibegin, iend)) {
            VEL_CHECK_MSG(subtree_vec[subtree].m_dep_level == dep, "Subtree is in the wrong dependency bucket");
            ++tree_count;
        }
    }
    VEL_CHECK(tree_count == subtree_vec.size());
}

VEL_SUBTREE_ID find_end_of_level(const VEL_SUBTREE_VEC& subtree_vec, VEL_SUBTREE_ID ibegin)
{
    const VEL_DEP_LEVEL level = subtree_vec[ibegin].m_dep_level;
    VEL_CHECK_MSG(ibegin == VEL_SUBTREE_ID(0) || subtree_vec[ibegin - VEL_SUBTREE_ID(1)].m_dep_level < level,
                  "Subtree range must begin at a new dependency level");
    for (const VEL_SUBTREE_ID subtree : VEL_ID_RANGE(ibegin, subtree_vec.size())) {
        if (subtree_vec[subtree].m_dep_level != level) {
            VEL_CHECK_MSG(subtree_vec[subtree].m_dep_level > level,
                          "Subtrees must follow non-decreasing dependency order in subtree_vec");
            return subtree;
        }
    }
    return subtree_vec.size();
}

std::vector<VEL_SUBTREE_RANGE> build_subtree_range_by_dependency(const VEL_SUBTREE_VEC& subtree_vec)
{
    VEL_PROFILE("build_subtree_range_by_dependency", VEL_STEP);
    std::vector<VEL_SUBTREE_RANGE> ranges;
    for (VEL_SUBTREE_ID ibegin(0); ibegin < subtree_vec.size(); ibegin = ranges.back().m_iend) {
        ranges.push_back(make_subtree_range(subtree_vec, ibegin, find_end_of_level(subtree_vec, ibegin)));
    }
    verify_subtree_range_by_dependency(subtree_vec, ranges);
    return ranges;
}

} // namespace

VEL_SUBTREE_TRAV_FINALIZER::VEL_SUBTREE_TRAV_FINALIZER(VEL_PARTITION_TRAVERSAL_RESULT result)
{
    VEL_PROFILE("VEL_SUBTREE_TRAV_FINALIZER constructor", VEL_PHASE);
    m_partitions.m_subtree_vec = build_subtree_vec(result);
    m_partitions.m_root_bitset = std::move(result.m_root_bitset);
    m_partitions.m_subtree_ranges = build_subtree_range_by_dependency(m_partitions.m_subtree_vec);
}

VEL_NETLIST_PARTITIONS VEL_SUBTREE_TRAV_FINALIZER::create_subtree_collection() &&
{
    VEL_PROFILE("create_subtree_collection", VEL_PHASE);
    return std::move(m_partitions);
}
