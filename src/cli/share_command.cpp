#include "cli/commands.h"

namespace lanyue::cli {

// Placeholder registration until the command is built; it refuses to run.
Command AddShareCommand(CLI::App& app) {
    auto* sub = app.add_subcommand("share", "(not built yet)");
    return {sub, [] { return kBadInput; }};
}

}  // namespace lanyue::cli
