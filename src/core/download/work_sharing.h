#pragma once

#include <deque>
#include <memory>
#include <optional>
#include <vector>

#include "core/download/byte_ranges.h"
#include "core/download/connection.h"

namespace lanyue {

using Connections = std::vector<std::unique_ptr<Connection>>;

// Hands a free connection the upper half of the largest range another connection still has to
// fetch, so a slow connection never holds up the end. Nothing when no range is large enough.
// The cut falls where the other connection's current piece ends when what lies beyond is still
// large enough, so its answer is not broken off.
[[nodiscard]] std::optional<ByteRange> TakeOverHalf(Connections& connections, const Connection& taker);

// The bytes not on disk yet: ranges waiting for a connection and what each connection still has to fetch.
[[nodiscard]] std::vector<ByteRange> RangesStillOpen(const std::deque<ByteRange>& waiting,
                                                     const Connections& connections);

}  // namespace lanyue
