/*
 * Routes the engine's free tdc functions to one accessories object that the host can replace.
 * Calls go to the installed object, or to a plain built-in one if null was installed. Skew marks
 * are rebuilt in a fixed order: allocate, mark the edges, then declare them loaded.
 */
#include "tdc/accessories.h"

#include "sta/analyser.h"
#include "tdb/netlist_store.h"

#include <utility>

namespace {

TDC_STAND_IN_ACCESSORIES g_plain_accessories;
TDC_STAND_IN_ACCESSORIES* g_accessories = &g_plain_accessories;

TDC_STAND_IN_ACCESSORIES& installed_or_plain()
{
    // After null is installed, tdc_get_accessories returns null, but the functions below still
    // have an object to call.
    return g_accessories ? *g_accessories : g_plain_accessories;
}

} // namespace

int TDC_STAND_IN_ACCESSORIES::get_netlist_timestamp() const
{
    // One counter serves all netlists. Adding records does not advance it; linking them does.
    return tdb_get_timestamp();
}

const STA_SYNCH_CHAIN_FINDER* TDC_STAND_IN_ACCESSORIES::get_synch_chain_finder() const
{
    const STA_ANALYSER* analyser = sta_get_analyser();
    return analyser ? analyser->get_synch_chain_finder() : nullptr;
}

void TDC_STAND_IN_ACCESSORIES::begin_skew_marks()
{
    const TDB_NETLIST* netlist = tdb_get_current_store();
    // Old marks stop counting as loaded before they are wiped.
    m_are_skew_marks_loaded = false;
    // One mark for each possible edge id, gaps included: edges 0 and 7 alone make 8 marks. Without
    // a netlist there are none.
    m_skew_marks.assign(netlist ? netlist->get_edges().m_count : 0, TDC_SKEW_MARK::NONE);
}

TDC_STAND_IN_ACCESSORIES* tdc_install_accessories(TDC_STAND_IN_ACCESSORIES* accessories)
{
    // Returns the previous object so that the caller can put it back. Nothing is owned here, so an
    // installed object must stay alive until it is replaced.
    return std::exchange(g_accessories, accessories);
}

TDC_ACCESSORIES* tdc_get_accessories()
{
    return g_accessories;
}

void tdc_run_post_compute_slack_script(TDC_ACCESSORIES* /*accessories*/)
{
    // The argument is ignored in favour of the installed object.
    installed_or_plain().run_post_compute_slack_script();
}

void tdc_alloc_skew_path_cached_data()
{
    installed_or_plain().begin_skew_marks();
}

void tdc_set_edge_as_skew_edge(int edge_id, bool is_default_skew)
{
    installed_or_plain().mark_skew_edge(edge_id, is_default_skew ? TDC_SKEW_MARK::DEFAULT : TDC_SKEW_MARK::CONSTRAINED);
}

void tdc_set_skew_data_is_loaded()
{
    installed_or_plain().end_skew_marks();
}

template <VEL_NETLIST_MODE MODE>
void tdc_delay_module_batch_scale_edge_slack(VEL_EDGE_SLACKS& slacks, const VEL_NETLIST<MODE>& /*netlist*/,
                                             e_tdc_accessories_analysis_type analysis_type)
{
    installed_or_plain().scale_edge_slacks(slacks.container(), analysis_type);
}

// The template's body is visible in this file alone, so each netlist mode that others call it with
// needs an instantiation here.
template HOST_API void tdc_delay_module_batch_scale_edge_slack(VEL_EDGE_SLACKS&, const VEL_SPEED_NETLIST&,
                                                               e_tdc_accessories_analysis_type);
template HOST_API void tdc_delay_module_batch_scale_edge_slack(VEL_EDGE_SLACKS&, const VEL_SPACE_NETLIST&,
                                                               e_tdc_accessories_analysis_type);

TDC_RACAD_SCOPED_MANAGER::TDC_RACAD_SCOPED_MANAGER(TDC_DELAY_CORNER corner, bool is_hold, bool was_racad_run,
                                                   bool is_second_mode, bool is_override_enabled)
    : m_was_racad_run(was_racad_run)
{
    installed_or_plain().enter_racad_scope({corner, is_hold, was_racad_run, is_second_mode, is_override_enabled});
}

TDC_RACAD_SCOPED_MANAGER::~TDC_RACAD_SCOPED_MANAGER()
{
    // Looks the object up afresh, so the accessories must not be exchanged during a scope, or one
    // object is entered and another left.
    installed_or_plain().leave_racad_scope();
}
