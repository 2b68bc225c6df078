#pragma once

#include <archive.h>
#include <archive_entry.h>

#include <functional>
#include <memory>

namespace lanyue {

struct ArchiveFree {
    void operator()(archive* a) const { archive_read_free(a); }
};
// A libarchive reader, freed however its use ends.
using ArchivePtr = std::unique_ptr<archive, ArchiveFree>;

// Reads the entries of `a` in order and hands each to `visit`, which may read its data and tells
// whether to go on. ARCHIVE_EOF once every entry was visited, ARCHIVE_OK when `visit` stopped,
// and otherwise what the failing read of a header gave.
int VisitEntries(archive* a, const std::function<bool(archive_entry*)>& visit);

}  // namespace lanyue
