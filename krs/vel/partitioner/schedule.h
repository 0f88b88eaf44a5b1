// Lays the subtrees of a partition out in the batches and waves that a traversal works through.
#pragma once

#include "partitioner/level_finder.h"
#include "vel_scalable_traversal_sys.h"

#include <atomic>
#include <ranges>
#include <span>
#include <vector>

// A schedule in the making: for each wave, runs of edges that do not depend on each other.
using VEL_EDGE_RUN = std::span<const VEL_EDGE_ID>;
using VEL_RUNS_BY_WAVE = std::vector<std::vector<VEL_EDGE_RUN>>;

// Copies the runs, and joins those that are not worth a task each.
VEL_TRAVERSAL_SCHEDULE vel_pack_schedule(const VEL_RUNS_BY_WAVE& runs_by_wave);

template <VEL_SIDE SIDE, VEL_NETLIST_MODE MODE>
class VEL_SCHEDULE_BUILDER {
public:
    VEL_SCHEDULE_BUILDER(const VEL_NETLIST<MODE>& netlist, const VEL_NETLIST_PARTITIONS& partitions,
                         const VEL_PARTITION_TRAVERSAL_RESULT& walks)
        : m_traversal(netlist, partitions), m_root_bitset(partitions.m_root_bitset), m_walks(walks),
          m_edges(netlist.get_num_edges().value())
    {}

    VEL_TRAVERSAL_SCHEDULE build()
    {
        const VEL_REGION_SCALE scale = choose_scale();
        const auto num_regions = VEL_POSITION::narrow(num_nodes() / VEL_NODES_PER_REGION[scale] + 1);
        VEL_ID_VEC<VEL_POSITION, std::vector<RUN>> runs_by_region(num_regions);
        vel_parallel_for_tasks(num_regions, [&](VEL_POSITION region) {
            runs_by_region[region] = walk_subtrees(list_roots(region, scale));
        });

        VEL_RUNS_BY_WAVE runs_by_wave(count_waves(scale));
        for (const auto& [wave, edges] : runs_by_region | std::views::join) {
            runs_by_wave[wave].push_back(edges);
        }
        return vel_pack_schedule(runs_by_wave);
    }

private:
    struct ROOT {
        unsigned m_wave;
        unsigned m_level;
        VEL_NODE_ID m_node;
    };

    struct RUN {
        unsigned m_wave;
        VEL_EDGE_RUN m_edges;
    };

    std::size_t num_nodes() const { return m_root_bitset.size().value(); }

    unsigned count_waves(VEL_REGION_SCALE scale) const
    {
        const auto waves_up_to = [&](VEL_NODE_ID node) {
            return m_root_bitset.test(node) ? m_walks.m_node_waves[node][scale] + 1 : 0;
        };
        return vel_parallel_reduce(m_root_bitset.size(), 0U, waves_up_to, std::ranges::max);
    }

    // Large regions, if their average wave has as many nodes as several of them.
    VEL_REGION_SCALE choose_scale() const
    {
        constexpr std::size_t ENOUGH_NODES = std::size_t{4} * VEL_NODES_PER_REGION[VEL_LARGE_REGIONS];
        return num_nodes() >= count_waves(VEL_LARGE_REGIONS) * ENOUGH_NODES ? VEL_LARGE_REGIONS : VEL_SMALL_REGIONS;
    }

    // By wave, and within a wave by level.
    std::vector<ROOT> list_roots(VEL_POSITION region, VEL_REGION_SCALE scale) const
    {
        const std::size_t first = std::size_t{region.value()} * VEL_NODES_PER_REGION[scale];
        const std::size_t last = std::min(first + VEL_NODES_PER_REGION[scale], num_nodes());
        std::vector<ROOT> roots;
        for (const VEL_NODE_ID node : VEL_ID_RANGE(VEL_NODE_ID::narrow(first), VEL_NODE_ID::narrow(last))) {
            if (m_root_bitset.test(node)) {
                roots.push_back({m_walks.m_node_waves[node][scale], m_walks.m_node_dep_level[node].value(), node});
            }
        }
        std::ranges::stable_sort(roots, {}, [](const ROOT& root) { return std::pair(root.m_wave, root.m_level); });
        return roots;
    }

    // One run for each wave.
    [[gnu::flatten]] std::vector<RUN> walk_subtrees(const std::vector<ROOT>& roots)
    {
        std::vector<RUN> runs;
        std::vector<VEL_EDGE_ID> edges;
        for (std::size_t i = 0; i < roots.size(); ++i) {
            m_traversal.run(roots[i].m_node, edges);
            if (i + 1 == roots.size() || roots[i + 1].m_wave != roots[i].m_wave) {
                runs.push_back({roots[i].m_wave, keep(edges)});
                edges.clear();
            }
        }
        return runs;
    }

    // An edge is in one subtree at the most, so there is room for all.
    VEL_EDGE_RUN keep(VEL_EDGE_RUN edges)
    {
        const std::size_t first = m_num_kept.fetch_add(edges.size());
        VEL_CHECK(first + edges.size() <= m_edges.size());
        std::ranges::copy(edges, m_edges.data() + first);
        return {m_edges.data() + first, edges.size()};
    }

    VEL_SCALABLE_TRAVERSAL<SIDE, MODE> m_traversal;
    const VEL_ATOMIC_BITSET<VEL_NODE_ID>& m_root_bitset;
    const VEL_PARTITION_TRAVERSAL_RESULT& m_walks;
    VEL_TABLE<VEL_EDGE_ID> m_edges;
    std::atomic<std::size_t> m_num_kept = 0;
};

// The partition's schedule for a traversal of a part of the netlist. FILTER has:
//
//   accept_root(node)  whether to walk that subtree at all
//   follow_edge(edge)  whether to cross that edge
template <VEL_SIDE SIDE, VEL_NETLIST_MODE MODE, class FILTER>
VEL_TRAVERSAL_SCHEDULE vel_filter_schedule(const VEL_NETLIST<MODE>& netlist, const VEL_NETLIST_PARTITIONS& partitions,
                                           const FILTER& filter)
{
    const VEL_TRAVERSAL_SCHEDULE& whole = partitions.m_schedule;
    VEL_TABLE<VEL_EDGE_ID> kept(whole.m_edges.size());
    VEL_EDGE_ID* first_kept = kept.data() + kept.size();

    // Backwards, so that an edge comes right after the one that leads to it.
    const auto filter_batch = [&](VEL_EDGE_RUN edges) {
        const VEL_EDGE_ID* const end = first_kept;
        bool is_crossed = false;
        for (const VEL_EDGE_ID edge : edges | std::views::reverse) {
            const auto is_reached = [&](VEL_NODE_ID parent) {
                return partitions.m_root_bitset.test(parent) ? filter.accept_root(parent) : is_crossed;
            };
            is_crossed = filter.follow_edge(edge) && is_reached(vel_far_node<vel_opposite(SIDE)>(netlist, edge));
            if (is_crossed) {
                *--first_kept = edge;
            }
        }
        return VEL_EDGE_RUN(first_kept, end);
    };

    VEL_RUNS_BY_WAVE runs_by_wave;
    for (std::size_t batch = 0; const std::size_t wave_end : whole.m_wave_ends) {
        std::vector<VEL_EDGE_RUN>& runs = runs_by_wave.emplace_back();
        for (; batch < wave_end; ++batch) {
            runs.push_back(filter_batch(whole.get_batch(batch)));
        }
    }
    return vel_pack_schedule(runs_by_wave);
}
