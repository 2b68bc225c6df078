#include "gui/look/resources_init.h"

#include <QtGlobal>

// Q_INIT_RESOURCE cannot be used inside a namespace.
static void InitLanyueResources() {
    Q_INIT_RESOURCE(lanyue);
}

namespace lanyue {

void InitResources() {
    static bool done = false;
    if (done) return;
    done = true;
    InitLanyueResources();
}

}  // namespace lanyue
