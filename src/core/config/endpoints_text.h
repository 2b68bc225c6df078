#pragma once

#include <string>

#include "core/config/endpoints.h"

namespace lanyue {

// The key=value lines that ReadEndpointsFile reads back as `endpoints` (every key): how a
// process hands the endpoints it runs with to a helper process.
[[nodiscard]] std::string EndpointsFileText(const Endpoints& endpoints);

}  // namespace lanyue
