// Keeps the stand-in's analyser alive while it is the installed one.
#pragma once

#include "sta/stand_in_analyser.h"

#include <memory>

// For the current netlist, which there must be, and without constraints. It replaces the one before.
std::shared_ptr<STA_STAND_IN_ANALYSER> zcu_install_new_analyser();
