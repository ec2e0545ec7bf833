#include "lists/list_services.h"

#include <memory>

#include "lists/unv_dw_grid_srv.h"

// The sort, hot-track and grid-look services live in files of their own; the
// table takes each one in as soon as its header is part of the program.
#if __has_include("lists/unv_dw_sort_srv.h")
#include "lists/unv_dw_sort_srv.h"
#define TARNVIK_HAS_SORT_SRV 1
#endif
#if __has_include("lists/unv_dw_hottrack_srv.h")
#include "lists/unv_dw_hottrack_srv.h"
#define TARNVIK_HAS_HOTTRACK_SRV 1
#endif
#if __has_include("lists/unv_dw_gridlayout_srv.h")
#include "lists/unv_dw_gridlayout_srv.h"
#define TARNVIK_HAS_GRIDLAYOUT_SRV 1
#endif

namespace tarnvik {

namespace {

template <class Service>
std::pair<QString, unv_dw_base_srv::factory> entry(const char16_t* name) {
    return {QString::fromUtf16(name), [] { return std::make_unique<Service>(); }};
}

}  // namespace

std::vector<std::pair<QString, unv_dw_base_srv::factory>> list_service_factories() {
    std::vector<std::pair<QString, unv_dw_base_srv::factory>> table;
    table.push_back(entry<unv_dw_base_srv>(u"unv_dw_base_srv"));
    table.push_back(entry<unv_dw_grid_srv>(u"unv_dw_grid_srv"));
#ifdef TARNVIK_HAS_SORT_SRV
    table.push_back(entry<unv_dw_sort_srv>(u"unv_dw_sort_srv"));
#endif
#ifdef TARNVIK_HAS_HOTTRACK_SRV
    table.push_back(entry<unv_dw_hottrack_srv>(u"unv_dw_hottrack_srv"));
#endif
#ifdef TARNVIK_HAS_GRIDLAYOUT_SRV
    table.push_back(entry<unv_dw_gridlayout_srv>(u"unv_dw_gridlayout_srv"));
#endif
    return table;
}

}  // namespace tarnvik
