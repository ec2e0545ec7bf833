#pragma once

#include <QString>
#include <utility>
#include <vector>

#include "lists/unv_dw_base_srv.h"

namespace tarnvik {

// The list services of the program with their factories, by class name (lower
// case): the table from which unv_dw_base_srv::create_service starts. One
// explicit table, so that every service class linked into the program can be
// created by name even when no code names the class itself (a class that only
// registered itself from a static initialiser would be dropped by the linker
// from the static library).
std::vector<std::pair<QString, unv_dw_base_srv::factory>> list_service_factories();

}  // namespace tarnvik
