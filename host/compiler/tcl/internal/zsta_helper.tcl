# Sourced by the unit-test environment before the constraints. A compiler defines its analyser's Tcl procedures here;
# the stand-in's commands are all built in.
