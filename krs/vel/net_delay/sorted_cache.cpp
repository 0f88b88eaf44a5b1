/*
 * Copies constraints into plain vectors of ids and times and sorts them from the inside out:
 * edges, then paths, then whole constraints. The inner levels must be sorted first, because the
 * outer ones are compared by their contents. The constructor does all the reading from the host;
 * the cookies and dumps then use only the copies.
 */
#include "net_delay/sorted_cache.h"

#include "vel_cookie.h"
#include "vel_utils.h"

namespace {

// Shared by all caches in the process, so that successive dumps get new names:
// vel_net_delay.0.dump, then vel_net_delay.1.dump.
int g_dump_count = 0;

// The copies of all the items, sorted.
template <class ITEM, class COPY>
auto sorted_copies(std::span<ITEM> items, const COPY& copy, std::size_t grain = 1)
{
    // The call inside decltype is never evaluated, so an empty span is fine here. Sizing the
    // vector first lets each task fill its own slot.
    std::vector<decltype(copy(items.front()))> copies(items.size());
    const auto copy_item = [&](VEL_POSITION i) { copies[i.value()] = copy(items[i.value()]); };
    vel_parallel_for(VEL_POSITION::narrow(items.size()), copy_item, grain);
    vel_parallel_sort(copies);
    return copies;
}

// A null constraint or one with a negative edge count is read as empty. It still keeps an entry in
// the cache, and zero edges is a valid count.
bool is_readable(const STA_NET_DELAY* constraint)
{
    return constraint && constraint->get_number_of_edges() >= 0;
}

NET_DELAY_SORTED_CACHE::EDGE_SLACKS copy_edge_slacks(const STA_NET_DELAY* constraint)
{
    NET_DELAY_SORTED_CACHE::EDGE_SLACKS slacks;
    if (is_readable(constraint)) {
        slacks.reserve(constraint->get_number_of_edges());
        for (const auto& [edge, slack] : vel_edge_slacks_of(*constraint)) {
            if (edge) {
                slacks.emplace_back(edge->m_id, slack);
            }
        }
        // The hash yields its entries in no dependable order. The pairs sort by edge id, then by
        // slack.
        vel_parallel_sort(slacks);
    }
    return slacks;
}

NET_DELAY_SORTED_CACHE::PATH copy_path(const STA_NET_DELAY_PATH* path)
{
    VEL_CHECK(path);
    // A null edge is kept as TDB_NO_ID, whereas copy_edge_slacks drops it. Sorting by id gives up
    // the order of the edges along the path.
    const auto id_of = [](const TDB_EDGE* edge) { return edge ? edge->m_id : TDB_NO_ID; };
    return {{path->get_min_delay(), path->get_max_delay()}, sorted_copies(vel_edges_of(*path), id_of, VEL_LIGHT_GRAIN)};
}

std::vector<NET_DELAY_SORTED_CACHE::PATH> copy_paths(const STA_NET_DELAY* constraint)
{
    if (!is_readable(constraint)) {
        return {};
    }
    return sorted_copies(vel_paths_of(*constraint), copy_path);
}

} // namespace

NET_DELAY_SORTED_CACHE::NET_DELAY_SORTED_CACHE(VEL_NET_DELAY_LIST constraints, VEL_NET_DELAY_LIST skew_constraints)
{
    VEL_PROFILE("NET_DELAY_SORTED_CACHE Constructor", VEL_STEP);
    // Empty entries sort to the front. A null constraint, one with (5, -20) and one with (3, 40)
    // end up as places 0, 2 and 1.
    m_net_delay_edge_slacks = sorted_copies(constraints, copy_edge_slacks);
    m_net_delay_skew_paths = sorted_copies(skew_constraints, copy_paths);
}

std::uint32_t NET_DELAY_SORTED_CACHE::compute_cookie_for_net_delay() const
{
    VEL_PROFILE("compute_cookie_for_net_delay", VEL_STEP);
    return vel_cookie_of(m_net_delay_edge_slacks).m_value;
}

std::uint32_t NET_DELAY_SORTED_CACHE::compute_cookie_for_net_delay_skew() const
{
    VEL_PROFILE("compute_cookie_for_net_delay_skew", VEL_STEP);
    return vel_cookie_of(m_net_delay_skew_paths).m_value;
}

void NET_DELAY_SORTED_CACHE::dump() const
{
    VEL_PROFILE("NET_DELAY_SORTED_CACHE::dump", VEL_STEP);
    VEL_LOG("NET_DELAY_SORTED_CACHE::dump %d", g_dump_count);
    const std::string suffix = std::to_string(g_dump_count) + ".dump";
    dump_edge_slacks("vel_net_delay." + suffix);
    dump_skew_paths("vel_net_delay_skew." + suffix);
    // Raised only after both files are written, so that the pair shares one number.
    ++g_dump_count;
}

void NET_DELAY_SORTED_CACHE::dump_edge_slacks(const std::string& name) const
{
    kovrel_ofstream out(name);
    vel_write_row(out, "net_delay_id", "tdb_edge_id", "slack");
    for (std::size_t id = 0; id < m_net_delay_edge_slacks.size(); ++id) {
        for (const auto& [edge, slack] : m_net_delay_edge_slacks[id]) {
            vel_write_row(out, id, edge, slack);
        }
    }
}

void NET_DELAY_SORTED_CACHE::dump_skew_paths(const std::string& name) const
{
    kovrel_ofstream out(name);
    vel_write_row(out, "net_delay_skew_id", "path_id", "path_delay_min", "path_delay_max", "tdb_edge_id");
    for (std::size_t id = 0; id < m_net_delay_skew_paths.size(); ++id) {
        for (std::size_t path_id = 0; path_id < m_net_delay_skew_paths[id].size(); ++path_id) {
            const auto& [delays, edges] = m_net_delay_skew_paths[id][path_id];
            // Writes a row for each edge and repeats the path's delays in it, so a path without
            // edges leaves no row.
            for (const int edge : edges) {
                vel_write_row(out, id, path_id, delays.first, delays.second, edge);
            }
        }
    }
}
