// The host's Tcl interpreter, in which constraints are read. Only the unit-test environment uses it.
#pragma once

#include "host_api.h"

struct Tcl_Interp;

HOST_API Tcl_Interp* ktcl_get_interpreter();

// A null version accepts any. A package that does not load is an internal error if it is `is_required`.
HOST_API void ktcl_package_require(Tcl_Interp* interpreter, const char* name, const char* version, bool is_exact,
                                   bool is_required);

// A script that fails is an internal error.
HOST_API void ktcl_assert_successful_tcl_eval(Tcl_Interp* interpreter, const char* script);

// Runs a constraints file in that interpreter. Does not return if the file is faulty, since to go on would be to time a
// half-constrained design.
HOST_API void ktcl_read_constraints(const char* path);
