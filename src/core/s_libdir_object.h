#pragma once

#include <QString>
#include <cstdint>

namespace tarnvik {

// One object of a library as the object list by kind gives it. The list puts
// field n into its column n: keep the fields in this order.
struct s_libdir_object {
    int16_t type = 0;      // the row of the object type table of its kind (1 to 10)
    QString s_objectname;  // without extension
    QString s_modified;    // "yyyy-MM-dd hh:mm:ss", empty for none
    QString s_comment;
};

}  // namespace tarnvik
