#include "cli/commands.h"

namespace lanyue::cli {

// Placeholder registration until the command is built; it refuses to run.
Command AddRomsCommand(CLI::App& app) {
    auto* sub = app.add_subcommand("roms", "(not built yet)");
    return {sub, [] { return kBadInput; }};
}

}  // namespace lanyue::cli
