// A Tcl interpreter with the SDC commands, which add to one analyser's constraints. Like any Tcl interpreter it belongs
// to the thread that made it.
#pragma once

#include "sta/sdc/commands.h"
#include "sta/stand_in_analyser.h"

#include <tcl.h>

#include <deque>
#include <memory>
#include <string>

class SDC_INTERPRETER {
public:
    explicit SDC_INTERPRETER(std::shared_ptr<STA_STAND_IN_ANALYSER> analyser);
    SDC_INTERPRETER(const SDC_INTERPRETER&) = delete;
    SDC_INTERPRETER& operator=(const SDC_INTERPRETER&) = delete;

    // An error in the script is an MSG_INPUT_ERROR, at the innermost line that Tcl can tell.
    void run_file(const std::string& path);
    void run_text(const std::string& script);

    Tcl_Interp* get() const { return m_interp.get(); }

private:
    struct BINDING {
        const SDC_COMMAND& m_command;
        STA_STAND_IN_ANALYSER& m_analyser;
    };

    static int run_command(void* binding, Tcl_Interp* interp, int count, Tcl_Obj* const* words);

    void check_outcome(int code, const std::string& file) const;

    std::shared_ptr<STA_STAND_IN_ANALYSER> m_analyser;
    std::deque<BINDING> m_bindings;
    std::unique_ptr<Tcl_Interp, decltype(&Tcl_DeleteInterp)> m_interp{nullptr, Tcl_DeleteInterp};
};
