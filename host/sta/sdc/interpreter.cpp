/*
 * Runs constraints scripts in Tcl and turns their failures into input errors with a file and a
 * line. The constructor evaluates the prelude and registers each SDC command with a binding, which
 * Tcl hands back to `run_command`. No exception may pass through Tcl's C code, so `run_command`
 * turns one into a Tcl error by `::sdc::fail`, which stores the place in the error code. If the
 * script does not catch it, `check_outcome` reads the place back by `::sdc::locate` and throws.
 */
#include "sta/sdc/interpreter.h"

#include "base/input_error.h"
#include "sta/sdc/tcl_values.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>

namespace {

// Tcl blames an error on the outermost command of the script, which may be a long loop or the call of a procedure. The
// exact place is known only while the failing command runs, so `fail` leaves it in the error's code.
constexpr const char* PRELUDE = R"tcl(
namespace eval ::sdc {
    proc fail {message} {
        for {set level [info frame]} {$level > 0} {incr level -1} {
            set frame [info frame $level]
            if {[dict exists $frame file]} {
                return -code error -errorcode [list SDC [dict get $frame file] [dict get $frame line]] $message
            }
        }
        return -code error $message
    }

    # The file and the line of the error with these options, or nothing for the line that Tcl gives. For an error of
    # Tcl's own, the trace tells at least which sourced file it came from.
    proc locate {options} {
        if {[lindex [dict get $options -errorcode] 0] eq "SDC"} {
            return [lrange [dict get $options -errorcode] 1 2]
        }
        set place [regexp -inline -line {^    \(file "(?!.*\.\.\.")(.*)" line (\d+)\)$} [dict get $options -errorinfo]]
        return [lrange $place 1 2]
    }
}

# Tcl's own would also try abbreviations and programs, and would be blamed for the error itself.
proc unknown {name args} {
    if {![auto_load $name [uplevel 1 {namespace current}]]} {
        ::sdc::fail "unknown command \"$name\""
    }
    tailcall $name {*}$args
}

# It would end the whole process, with any status and no result.
proc exit {args} {
    ::sdc::fail "exit is not allowed in a constraints file"
}

# So would the exit of a child interpreter, or of any child of that one. A safe one keeps its exit hidden, for its parent
# to invoke, and so it keeps this one.
proc ::sdc::guard_child {parent command code child operation} {
    if {$code == 0 && [string match cr* [lindex $command 1]]} {
        set path [list {*}$parent {*}$child]
        set is_hidden [expr {"exit" in [interp hidden $path]}]
        if {$is_hidden} {interp expose $path exit}
        interp alias $path exit {} exit
        if {$is_hidden} {interp hide $path exit}
        interp alias $path ::sdc::guard_child {} ::sdc::guard_child $path
        interp eval $path {trace add execution interp leave ::sdc::guard_child}
    }
}
trace add execution interp leave {::sdc::guard_child {}}

# Tcl would print an event handler's error and go on. Here it fails the command that ran the handler. Tcl holds the
# error back until it is idle, which that command need not have waited for.
proc bgerror {message} {
    lappend ::sdc::background_errors $message
}
proc ::sdc::raise_background_error {args} {
    run_until_idle
    if {[info exists ::sdc::background_errors]} {
        set message [lindex $::sdc::background_errors 0]
        unset ::sdc::background_errors
        fail $message
    }
}
trace add execution update leave ::sdc::raise_background_error
trace add execution vwait leave ::sdc::raise_background_error

# Nothing flushes Tcl's buffers when the process ends. There may be no standard output at all.
catch {fconfigure stdout -buffering none}
)tcl";

// Both settings hold for the whole process, so this runs once, before the first interpreter is
// made.
void initialize_tcl_library()
{
    Tcl_FindExecutable(nullptr);
    Tcl_SetSystemEncoding(nullptr, "utf-8"); // As the netlist's names are, whatever the locale.
}

// The command is built as a list, so an argument with spaces or brackets stays one word and is not
// evaluated. What the procedure returns replaces the interpreter's result, so a caller must read
// the old one before.
int call(Tcl_Interp* interp, const char* procedure, Tcl_Obj* argument)
{
    Tcl_Obj* command = Tcl_NewListObj(0, nullptr);
    Tcl_ListObjAppendElement(nullptr, command, Tcl_NewStringObj(procedure, -1));
    Tcl_ListObjAppendElement(nullptr, command, argument);
    return Tcl_EvalObjEx(interp, command, TCL_EVAL_GLOBAL);
}

// As `update idletasks`, which a script may have redefined.
int run_until_idle(void* /*data*/, Tcl_Interp* /*interp*/, int /*count*/, Tcl_Obj* const* /*words*/)
{
    // Handles idle events until none is left, and never waits for one. This is what makes Tcl hand
    // an error that it holds back to `bgerror`.
    while (Tcl_DoOneEvent(TCL_IDLE_EVENTS | TCL_DONT_WAIT) != 0) {
    }
    return TCL_OK;
}

// Tcl takes Ctrl-Z for the end of a script, and drops what follows without a word.
void check_nothing_follows_ctrl_z(const std::string& path)
{
    constexpr char CTRL_Z = 0x1A;
    if (std::error_code ignored; !std::filesystem::is_regular_file(path, ignored)) {
        return; // A pipe can be read only once.
    }
    std::ifstream file(path, std::ios::binary);
    std::string script;
    // Without a Ctrl-Z this reads the whole file, and the loop below finds nothing more.
    std::getline(file, script, CTRL_Z);
    // The extraction skips white space, so blank lines and further Ctrl-Zs may follow.
    for (char letter = 0; file >> letter;) {
        if (letter != CTRL_Z) {
            throw MSG_INPUT_ERROR(path, 1 + static_cast<int>(std::ranges::count(script, '\n')),
                                  "text follows a Ctrl-Z (0x1A), which ends a script");
        }
    }
}

} // namespace

SDC_INTERPRETER::SDC_INTERPRETER(std::shared_ptr<STA_STAND_IN_ANALYSER> analyser) : m_analyser(std::move(analyser))
{
    static std::once_flag once;
    std::call_once(once, initialize_tcl_library);

    m_interp.reset(Tcl_CreateInterp());
    // The prelude must come after Tcl_Init, which defines Tcl's own `unknown` and would otherwise
    // replace the prelude's.
    if (Tcl_Init(get()) != TCL_OK || Tcl_EvalEx(get(), PRELUDE, -1, TCL_EVAL_GLOBAL) != TCL_OK) {
        throw std::runtime_error(std::string("Tcl does not start: ") + Tcl_GetStringResult(get()));
    }
    // The prelude's `raise_background_error` calls this by its bare name, which Tcl finds in the
    // namespace that the two share.
    Tcl_CreateObjCommand(get(), "::sdc::run_until_idle", run_until_idle, nullptr, nullptr);
    for (const SDC_COMMAND& command : sdc_get_commands()) {
        // Tcl keeps the address of the binding. A deque does not move its elements when one is
        // added at the end, as a vector might. The interpreter is the last member and so is
        // destroyed first, while the bindings and the analyser still exist.
        m_bindings.push_back({command, *m_analyser});
        Tcl_CreateObjCommand(get(), command.m_name, run_command, &m_bindings.back(), nullptr);
    }
}

void SDC_INTERPRETER::run_file(const std::string& path)
{
    // Tested first, because the Ctrl-Z check does not report a file that it cannot open. No line
    // is to blame, hence the 0.
    if (access(path.c_str(), R_OK) != 0) {
        throw MSG_INPUT_ERROR(path, 0, std::string("cannot be read: ") + std::strerror(errno));
    }
    check_nothing_follows_ctrl_z(path);

    // In full, so that Tcl takes no leading tilde for a home folder.
    check_outcome(Tcl_EvalFile(get(), std::filesystem::absolute(path).c_str()), path);
}

void SDC_INTERPRETER::run_text(const std::string& script)
{
    // The text comes from no file, so this word stands in the message where the path would, unless
    // the error lies in a file that the script sources.
    check_outcome(Tcl_EvalEx(get(), script.c_str(), -1, TCL_EVAL_GLOBAL), "constraints");
}

int SDC_INTERPRETER::run_command(void* binding, Tcl_Interp* interp, int count, Tcl_Obj* const* words)
{
    const auto& [command, analyser] = *static_cast<const BINDING*>(binding);
    try {
        // The first word is the command's own name. Sorting the others may throw too, so it is
        // done within the `try`, and its complaints are reported like those of the command.
        SDC_CALL sdc_call{SDC_ARGUMENTS(command.m_syntax, std::span(words, count).subspan(1)), analyser.get_netlist(),
                          analyser.edit_constraints()};
        command.m_run(sdc_call);
        // Without a result the script gets an empty string, as Tcl resets the result before it
        // calls a command.
        if (sdc_call.m_result) {
            Tcl_SetObjResult(interp, sdc_call.m_result);
        }
        return TCL_OK;
    } catch (const std::exception& error) {
        Tcl_Obj* message = Tcl_ObjPrintf("%s: ", command.m_name);
        Tcl_AppendToObj(message, error.what(), -1);
        // `fail` always ends in an error and leaves the message and the place in the interpreter,
        // so its code needs no check. It must run here, while the failing command is still on
        // Tcl's stack.
        call(interp, "::sdc::fail", message);
        return TCL_ERROR;
    }
}

void SDC_INTERPRETER::check_outcome(int code, const std::string& file) const
{
    // An event handler's error may still be pending, and then no line is to blame.
    if (code == TCL_OK) {
        if (Tcl_EvalEx(get(), "::sdc::raise_background_error", -1, TCL_EVAL_GLOBAL) != TCL_OK) {
            throw MSG_INPUT_ERROR(file, 0, sdc_to_text(Tcl_GetObjResult(get())));
        }
        return;
    }
    // The message and the line must be read before `locate` is called, as its result takes the
    // message's place.
    const std::string message = sdc_to_text(Tcl_GetObjResult(get()));
    const int outermost_line = Tcl_GetErrorLine(get());

    if (call(get(), "::sdc::locate", Tcl_GetReturnOptions(get(), code)) == TCL_OK) {
        if (const std::vector place = sdc_to_list(Tcl_GetObjResult(get())); place.size() == 2) {
            std::error_code ignored;
            // Tcl may know the file by its full path, where the caller gave a relative one. If
            // both are the same file, the message shows the caller's form. If they cannot be
            // compared, this is false and Tcl's form is shown.
            const bool is_the_given_file = std::filesystem::equivalent(place[0], file, ignored);
            throw MSG_INPUT_ERROR(is_the_given_file ? file : place[0],
                                  static_cast<int>(std::strtol(place[1].c_str(), nullptr, 10)), message);
        }
    }
    // There was no place to read, as for an error of Tcl's own in `run_text`, or where the trace
    // has cut a long path short. The line of the outermost command is then the best known.
    throw MSG_INPUT_ERROR(file, outermost_line, message);
}
