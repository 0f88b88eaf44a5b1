/*
 * Sorts the subtree roots found by the partition walks by level, and by node id within a level,
 * and then cuts the sorted table into one range per level. Sixteen tasks each list and count the
 * roots in their own stretch of ids. The counts become target places, and the tasks then copy
 * their lists there in parallel. The ranges are built from the sorted table and checked against
 * it. The root bitset is read during the sort, and so moves into the partitions only afterwards.
 */
#include "partitioner/subtree_collection.h"

#include "vel_utils.h"

namespace {

// The subtrees that one task has found in its stretch of node ids, by ascending root.
struct SUBTREE_LIST {
    // Points into the `room` of `build_subtree_vec` and is valid only as long as that table lives.
    std::span<const VEL_SUBTREE> m_subtrees;
    // Indexed by level, and only as long as this list's highest level needs. After
    // `gather_tls_subtree_vecs` it holds the next free place for each level instead of a count.
    std::vector<unsigned> m_count_per_level;
};

using SUBTREE_LISTS = VEL_ID_VEC<VEL_POSITION, SUBTREE_LIST>;

// `room` needs a place for each node of the stretch, as every one of them may be a root.
SUBTREE_LIST find_subtrees(const VEL_PARTITION_TRAVERSAL_RESULT& result, const VEL_ID_RANGE<VEL_NODE_ID>& nodes,
                           VEL_SUBTREE* room)
{
    SUBTREE_LIST list;
    std::size_t count = 0;
    vel_for_each(nodes, [&](VEL_NODE_ID node) {
        if (result.m_root_bitset.test(node)) {
            const VEL_DEP_LEVEL dep = result.m_node_dep_level[node];
            VEL_CHECK(dep.is_valid());
            room[count++] = {dep, node};
            // Grows but never shrinks: after a root of level 3 the size is 4, and a later one of
            // level 1 leaves it so.
            list.m_count_per_level.resize(std::max<std::size_t>(list.m_count_per_level.size(), dep.value() + 1));
            ++list.m_count_per_level[dep.value()];
        }
    });
    list.m_subtrees = {room, count};
    return list;
}

// The lists lie in `room`, which has a place for each node.
SUBTREE_LISTS build_tls_subtree_vec(const VEL_PARTITION_TRAVERSAL_RESULT& result, VEL_SUBTREE* room)
{
    VEL_PROFILE("build_tls_subtree_vec", VEL_STEP);
    const VEL_NODE_ID num_nodes = result.m_node_dep_level.size();
    const VEL_ATOMIC_BITSET<VEL_NODE_ID>& root_bitset = result.m_root_bitset;
    VEL_CHECK(num_nodes == root_bitset.size());

    constexpr std::size_t NUM_LISTS = 16;
    SUBTREE_LISTS lists{VEL_POSITION(NUM_LISTS)};
    vel_parallel_for_tasks(lists.size(), [&](VEL_POSITION i) {
        const VEL_ID_RANGE nodes = vel_ids_below(num_nodes).get_piece(i.value(), NUM_LISTS);
        // Each list starts at the place numbered like its first node. The stretches do not
        // overlap, so neither do the lists, and the tasks need no lock.
        lists[i] = find_subtrees(result, nodes, room + (*nodes.begin()).value());
    });
    return lists;
}

// Turns each count into the place where those subtrees go among all, and returns how many there are.
VEL_SUBTREE_ID gather_tls_subtree_vecs(SUBTREE_LISTS& lists)
{
    unsigned total = 0;
    // Level outside, list inside: this order makes the places ascend by level and then by node id.
    // Counts of {0, 2, 1} and {0, 1} become {0, 0, 3} and {0, 2}, with a total of 4. The number of
    // levels is final after the first round, which visits all the lists.
    for (std::size_t level = 0, num_levels = 1; level < num_levels; ++level) {
        for (SUBTREE_LIST& list : lists) {
            num_levels = std::max(num_levels, list.m_count_per_level.size());
            if (level < list.m_count_per_level.size()) {
                total += std::exchange(list.m_count_per_level[level], total);
            }
        }
    }
    return VEL_SUBTREE_ID(total);
}

// A counting sort by level, which keeps the roots of each level ascending.
VEL_SUBTREE_VEC build_subtree_vec(const VEL_PARTITION_TRAVERSAL_RESULT& result)
{
    VEL_PROFILE("build_subtree_vec", VEL_STEP);
    VEL_TABLE<VEL_SUBTREE> room(result.m_node_dep_level.size().value());
    SUBTREE_LISTS lists = build_tls_subtree_vec(result, room.data());
    VEL_SUBTREE_VEC subtree_vec = vel_make_large_vec<VEL_SUBTREE>(gather_tls_subtree_vecs(lists));
    vel_parallel_for_tasks(lists.size(), [&](VEL_POSITION i) {
        auto& [subtrees, next_place_per_level] = lists[i];
        for (const VEL_SUBTREE& subtree : subtrees) {
            // No two lists share a place, so the tasks can write to the one table at once.
            subtree_vec[VEL_SUBTREE_ID(next_place_per_level[subtree.m_dep_level.value()]++)] = subtree;
        }
    });
    return subtree_vec;
}

// The range is half open and never empty, so `iend` may equal the table's size but `ibegin` may
// not.
VEL_SUBTREE_RANGE make_subtree_range(const VEL_SUBTREE_VEC& subtree_vec, VEL_SUBTREE_ID ibegin, VEL_SUBTREE_ID iend)
{
    VEL_CHECK(ibegin.is_valid());
    VEL_CHECK(iend.is_valid());
    VEL_CHECK(ibegin < subtree_vec.size());
    VEL_CHECK(iend <= subtree_vec.size());
    VEL_CHECK(ibegin < iend);
    return {subtree_vec[ibegin].m_dep_level, ibegin, iend};
}

// As the levels strictly rise from range to range and each subtree must match its range's level,
// none can be counted twice. A count equal to the table's size therefore means that all are
// covered. Levels may be skipped.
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

// For levels 1, 1, 1, 2 it returns 3 when started at 0, and the table's size, 4, when started at
// 3. Starting at 1 fails the check, as that is the middle of a level.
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
    // Each range is checked not to be empty, so the loop advances every time. An empty table gives
    // no ranges, and passes the verification.
    for (VEL_SUBTREE_ID ibegin(0); ibegin < subtree_vec.size(); ibegin = ranges.back().m_iend) {
        ranges.push_back(make_subtree_range(subtree_vec, ibegin, find_end_of_level(subtree_vec, ibegin)));
    }
    verify_subtree_range_by_dependency(subtree_vec, ranges);
    return ranges;
}

} // namespace

VEL_SUBTREE_TRAV_FINALIZER::VEL_SUBTREE_TRAV_FINALIZER(VEL_PARTITION_TRAVERSAL_RESULT& result)
{
    VEL_PROFILE("VEL_SUBTREE_TRAV_FINALIZER constructor", VEL_PHASE);
    m_partitions.m_subtree_vec = build_subtree_vec(result);
    // Must follow the sort, which still tests the bits. From here on the bitset is to be read from
    // the partitions; the levels and waves stay in `result`.
    m_partitions.m_root_bitset = std::move(result.m_root_bitset);
    m_partitions.m_subtree_ranges = build_subtree_range_by_dependency(m_partitions.m_subtree_vec);
}

// Can be called only on an rvalue, as it moves the partitions out and leaves the finalizer spent.
// The schedule in them is not filled in by this class.
VEL_NETLIST_PARTITIONS VEL_SUBTREE_TRAV_FINALIZER::create_subtree_collection() &&
{
    VEL_PROFILE("create_subtree_collection", VEL_PHASE);
    return std::move(m_partitions);
}
