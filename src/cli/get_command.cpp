#include "cli/commands.h"

namespace lanyue::cli {

// Placeholder registration until the command is built; it refuses to run.
Command AddGetCommand(CLI::App& app) {
    auto* sub = app.add_subcommand("get", "(not built yet)");
    return {sub, [] { return kBadInput; }};
}

}  // namespace lanyue::cli
