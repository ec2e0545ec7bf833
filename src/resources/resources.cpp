#include "resources.h"

#include <QtCore/qglobal.h>

// Q_INIT_RESOURCE must be used outside any namespace.
static void init_resources_once() {
#ifdef TARNVIK_HAS_RESOURCES
    Q_INIT_RESOURCE(tarnvik_resources);
#endif
}

namespace tarnvik {

void init_resources() {
    static const bool done = (init_resources_once(), true);
    (void)done;
}

}  // namespace tarnvik
