#pragma once

#include <CLI/CLI.hpp>
#include <functional>

namespace lanyue::cli {

// A subcommand and what runs when it was chosen; the result is the exit code.
struct Command {
    CLI::App* app = nullptr;
    std::function<int()> run;
};

// Exit codes: a download or check that failed; bad input (unknown model, bad endpoints file, bad
// arguments); stopped by Ctrl-C, SIGTERM or a closed terminal.
inline constexpr int kFailed = 1;
inline constexpr int kBadInput = 2;
inline constexpr int kInterrupted = 130;

Command AddRomsCommand(CLI::App& app);
Command AddInfoCommand(CLI::App& app);
Command AddGetCommand(CLI::App& app);
Command AddShareCommand(CLI::App& app);
Command AddForumCommand(CLI::App& app);
Command AddUpdateCommand(CLI::App& app);
Command AddDevicesCommand(CLI::App& app);
Command AddFlashCommand(CLI::App& app);

}  // namespace lanyue::cli
