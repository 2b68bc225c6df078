#pragma once

namespace lanyue {

// Registers the embedded pictures and sounds; they live in a static library, whose
// resource object is only linked in when something refers to it.
void InitResources();

}  // namespace lanyue
