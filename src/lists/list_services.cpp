#include "lists/list_services.h"

#include <memory>

#include "lists/unv_dw_grid_srv.h"
#include "lists/unv_dw_gridlayout_srv.h"
#include "lists/unv_dw_hottrack_srv.h"
#include "lists/unv_dw_sort_srv.h"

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
    table.push_back(entry<unv_dw_sort_srv>(u"unv_dw_sort_srv"));
    table.push_back(entry<unv_dw_hottrack_srv>(u"unv_dw_hottrack_srv"));
    table.push_back(entry<unv_dw_gridlayout_srv>(u"unv_dw_gridlayout_srv"));
    return table;
}

}  // namespace tarnvik
