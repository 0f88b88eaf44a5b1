// The netlist and its slacks: three registers in a row, on an ideal clock of 1,000 ps.
#include <vel_host/sta_db_mgr.h>
#include <vel_host/tdb_manager.h>

#include <utility>

namespace {

// Builds a small netlist during static initialisation and answers the engine's timing queries from
// it. NETLIST's constructor fills the inherited page tables; g_design hands that netlist out and
// makes a CALCULATOR, which turns one edge's delay into one slack and passes it to a callback. The
// choice made in set_analysis_types() holds for the slacks reported after it.
constexpr int PERIOD = 1000;

class NETLIST : public TDB_NETLIST {
public:
    NETLIST()
    {
        TDB_NODE& first = add_register();
        TDB_NODE& second = add_register();
        add_edge(first, second, 900);
        // The reference to second survives a page added by add_register(): m_pages holds pointers,
        // so its growth moves no record.
        add_edge(second, add_register(), 500);
    }

private:
    template <class RECORD>
    RECORD& add(TDB_PAGE_TABLE<RECORD>& table)
    {
        const int id = table.m_count++;
        // Ids count up from 0, so a new page is due exactly when the id is a multiple of
        // PAGE_SIZE, and the record's page is the last one.
        if (id % table.PAGE_SIZE == 0) {
            table.m_pages.push_back(std::make_unique<typename TDB_PAGE_TABLE<RECORD>::PAGE>());
        }
        return (*table.m_pages.back())[id % table.PAGE_SIZE] = {.m_id = id, .m_owner = TDB_OWNER(this)};
    }

    TDB_NODE& add_register()
    {
        TDB_NODE& node = add(m_nodes);
        node.m_flags = TDB_NODE_IS_REGISTER;
        return node;
    }

    void add_edge(TDB_NODE& src, TDB_NODE& dst, int delay)
    {
        TDB_EDGE& edge = add(m_edges);
        edge.m_flags = static_cast<std::uint32_t>(TDB_EDGE_FANIN_TYPE::DATA) << TDB_EDGE_KIND_SHIFT;
        edge.m_src_node_id = src.m_id;
        edge.m_dst_node_id = dst.m_id;
        edge.m_max_delay = delay;
        // The new edge becomes the head of both chains and the old head its successor, so a node's
        // edges are met newest first.
        edge.m_next_fanout_id = std::exchange(src.m_fanout.m_first_edge_id, edge.m_id);
        edge.m_next_fanin_id = std::exchange(dst.m_fanin.m_first_edge_id, edge.m_id);
    }
};

// Each edge is a whole path here, so there is nothing to propagate.
struct CALCULATOR : STA_SLACK_CALCULATOR {
    void set_analysis_types(std::uint32_t mask, const ZTL_SMALL_VECTOR<TDB_CORNER*>&, bool) override
    {
        m_is_setup = (mask & STA_SETUP) != 0;
    }

    void iterate_over_node_or_edge_slacks(STA_SLACK_CALCULATOR_CALLBACK_BASE& callback,
                                          const TDB_EDGE& edge) const override
    {
        STA_SLACK_CALCULATOR_HELPER slack;
        slack.m_is_long_path = m_is_setup;
        slack.m_src_clock_id = slack.m_dst_clock_id = 0;
        slack.m_latch_minus_launch_time = m_is_setup ? PERIOD : 0;
        // For setup, delays of 900 and 500 leave slacks of 100 and 500. Otherwise the required
        // time is 0 and the slack is the delay itself.
        slack.m_slack = STA_SAFE_TIME(m_is_setup ? PERIOD - edge.m_max_delay : edge.m_max_delay);
        callback.on_slack(slack);
    }

    bool m_is_setup = true;
};

struct DESIGN : TDB_MANAGER, STA_DB_MGR, STA_TIMER_ENGINE {
    void create_empty_tdb_netlist(const char*, const char*, bool) override {}
    TDB_NETLIST* get_tdb_netlist() override { return &m_netlist; }

    std::uint8_t get_setting() const override { return 0; }
    void set_setting(std::uint8_t) noexcept override {}
    STA_TIMER_ENGINE* get_timer_engine() override { return this; }

    void prepare(const STA_TIMER_REQUEST&) override {}
    void make_slack_calculator(std::unique_ptr<STA_SLACK_CALCULATOR>& calculator) override
    {
        calculator = std::make_unique<CALCULATOR>();
    }

    NETLIST m_netlist;
} g_design;

} // namespace

TDB_MANAGER* TDB_MANAGER::get() { return &g_design; }
STA_DB_MGR* sta_get_db_mgr() { return &g_design; }
const TDB_NETLIST* TDB_NODE::get_netlist() { return &g_design.m_netlist; }

TDB_EDGE_FANIN_ITER TDB_FANIN_EDGE_GROUP::begin_lite(const TDB_NETLIST* netlist, TDB_EDGE_FANIN_TYPE type) const
{
    const TDB_EDGE* edge = netlist->get_edges().find(m_first_edge_id);
    // Only the starting edge is matched against the type; following m_next_fanin_id from there can
    // lead to edges of other kinds. ANY accepts the head as it is.
    while (edge && type != TDB_EDGE_FANIN_TYPE::ANY && edge->get_kind() != type) {
        edge = netlist->get_edges().find(edge->m_next_fanin_id);
    }
    return {netlist, edge ? edge->m_id : TDB_NO_ID};
}
