/*
 * Walks an archive header by header, handing each entry to a callback that can end the walk.
 */
#include "core/flash/archive_entries.h"

namespace lanyue {

int VisitEntries(archive* a, const std::function<bool(archive_entry*)>& visit) {
    archive_entry* entry = nullptr;
    int status;
    while ((status = archive_read_next_header(a, &entry)) == ARCHIVE_OK)
        if (!visit(entry)) return ARCHIVE_OK;
    return status;
}

}  // namespace lanyue
