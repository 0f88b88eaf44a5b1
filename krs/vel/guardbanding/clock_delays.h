// How early and how late a transfer's two clocks arrive at the ends of its edges.
#pragma once

#include "timing_analysis/timing_results.h"
#include "vel_netlist_sys.h"

#include <array>

// The host's clock arrival times at every node, asked for once instead of once for each subdomain.
class VEL_NODE_CLOCK_DELAY_CACHE {
public:
    using ARRIVALS = VEL_SMALL_MAP_VEC<VEL_CLOCK_INDEX, STA_SAFE_TIME, 1, VEL_NODE_ID>;

    template <VEL_NETLIST_MODE MODE>
    explicit VEL_NODE_CLOCK_DELAY_CACHE(const VEL_NETLIST<MODE>& netlist);

    const ARRIVALS& get_late_arrivals() const { return m_max_clock_arrival; }
    const ARRIVALS& get_early_arrivals() const { return m_min_clock_arrival; }

private:
    class MY_CALLBACK;

    ARRIVALS m_max_clock_arrival;
    ARRIVALS m_min_clock_arrival;
};

// The two delays of a side are both unset if its clock reaches none of the edges' ends on that side.
template <class TIME>
class VEL_CLOCK_DELAY_ARRAY_TEMPLATE {
public:
    enum FIELDS { MIN_CLK_TO_SRC, MIN_CLK_TO_DST, MAX_CLK_TO_SRC, MAX_CLK_TO_DST };

    VEL_CLOCK_DELAY_ARRAY_TEMPLATE() = default;

    // Of one edge.
    VEL_CLOCK_DELAY_ARRAY_TEMPLATE(TIME to_src, TIME to_dst) : m_delays{to_src, to_dst, to_src, to_dst} {}

    TIME get_delay(FIELDS field) const { return m_delays[field]; }

    void merge(const VEL_CLOCK_DELAY_ARRAY_TEMPLATE& other)
    {
        lower_to(m_delays[MIN_CLK_TO_SRC], other.m_delays[MIN_CLK_TO_SRC]);
        lower_to(m_delays[MIN_CLK_TO_DST], other.m_delays[MIN_CLK_TO_DST]);
        raise_to(m_delays[MAX_CLK_TO_SRC], other.m_delays[MAX_CLK_TO_SRC]);
        raise_to(m_delays[MAX_CLK_TO_DST], other.m_delays[MAX_CLK_TO_DST]);
    }

    void validate() const
    {
        VEL_CHECK(get_delay(FIELDS::MAX_CLK_TO_SRC).is_strictly_legal() ==
                  get_delay(FIELDS::MIN_CLK_TO_SRC).is_strictly_legal());
        VEL_CHECK(get_delay(FIELDS::MAX_CLK_TO_SRC) >= get_delay(FIELDS::MIN_CLK_TO_SRC));
        VEL_CHECK(get_delay(FIELDS::MAX_CLK_TO_DST).is_strictly_legal() ==
                  get_delay(FIELDS::MIN_CLK_TO_DST).is_strictly_legal());
        VEL_CHECK(get_delay(FIELDS::MAX_CLK_TO_DST) >= get_delay(FIELDS::MIN_CLK_TO_DST));
    }

private:
    std::array<TIME, 4> m_delays;
};

using VEL_CLOCK_DELAYS = VEL_CLOCK_DELAY_ARRAY_TEMPLATE<STA_SAFE_TIME>;

// Each side takes its pessimistic arrival: on a setup run the late one at the source and the early one at the
// destination, and on a hold run the reverse. All are unset for a subdomain that is no clock transfer.
template <VEL_NETLIST_MODE MODE>
VEL_CLOCK_DELAYS gather_subdomain_clock_delays(const VEL_NETLIST<MODE>& netlist, const VEL_SUBDOMAIN_VIEW& subdomain,
                                               VEL_LPSP_TYPE lpsp, const VEL_NODE_CLOCK_DELAY_CACHE& cache);
