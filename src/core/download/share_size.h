#pragma once

#include <string>
#include <string_view>

namespace lanyue {

// The size the phone maker's assistant's share page lists beside the file name ("0.6M"),
// GB18030 as the page reads; empty where the page does not list it.
[[nodiscard]] std::string ShareListedSize(std::string_view page);

// Fetches the share page and reads its listed size; empty when the page does not load.
[[nodiscard]] std::string ReadShareListedSize(const std::string& shareAddress);

}  // namespace lanyue
