#pragma once

#include <QString>

namespace tarnvik {

// One check-out record of a library's object-info chain. The list puts field
// n into its column n: keep the fields in this order.
struct s_object_info {
    QString s_library;
    QString s_objectname;
    QString s_username;
    QString c_info;  // the state byte as one character; empty for a zero byte
};

}  // namespace tarnvik
