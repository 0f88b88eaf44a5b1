#include "compiler/analyser_owner.h"

#include <stdexcept>

namespace {

std::shared_ptr<STA_STAND_IN_ANALYSER> g_analyser;

} // namespace

std::shared_ptr<STA_STAND_IN_ANALYSER> zcu_install_new_analyser()
{
    const TDB_NETLIST_STORE* netlist = tdb_get_current_store();
    if (!netlist) {
        throw std::logic_error("There is no netlist to constrain");
    }
    g_analyser = std::make_shared<STA_STAND_IN_ANALYSER>(*netlist);
    sta_install_analyser(g_analyser.get());
    return g_analyser;
}
