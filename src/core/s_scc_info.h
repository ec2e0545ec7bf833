#pragma once

#include <QString>

namespace tarnvik {

// One source-control record of a library's object-info chain. The list puts
// field n into its column n: keep the fields in this order.
struct s_scc_info {
    QString s_objectname;
    QString s_version;
};

}  // namespace tarnvik
