/*
 * Registers the subcommands, parses the arguments, prepares the log and the endpoints, and runs
 * the chosen subcommand, whose result is the exit code.
 */
#include <iostream>
#include <vector>

#include "cli/commands.h"
#include "core/config/endpoints.h"
#include "core/log/log.h"
#include "core/version.h"

int main(int argc, char** argv) {
    using namespace lanyue;
    CLI::App app{"lanyue-cli: 澜岳 ROM reader, downloader and flasher from a terminal"};
    app.set_version_flag("--version", kProgramVersion);
    app.require_subcommand(1);
    std::vector<cli::Command> commands{cli::AddRomsCommand(app), cli::AddInfoCommand(app),
                                       cli::AddGetCommand(app), cli::AddShareCommand(app),
                                       cli::AddUpdateCommand(app)};
    commands.push_back(cli::AddForumCommand(app));
    commands.push_back(cli::AddDevicesCommand(app));
    commands.push_back(cli::AddFlashCommand(app));
    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp& e) {
        return app.exit(e);
    } catch (const CLI::CallForAllHelp& e) {
        return app.exit(e);
    } catch (const CLI::CallForVersion& e) {
        return app.exit(e);
    } catch (const CLI::ParseError& e) {
        // Called for the message it prints; its own return value is replaced by the shared code
        // for bad input.
        app.exit(e);
        return cli::kBadInput;
    }
    StartProgramLog();
    try {
        // Set before any command runs, since commands may contact those servers.
        SetActiveEndpoints(EndpointsFromEnvironment());
    } catch (const EndpointsError& e) {
        std::cerr << "lanyue-cli: " << e.what() << "\n";
        return cli::kBadInput;
    }
    for (auto& c : commands)
        if (c.app->parsed()) return c.run();
    return cli::kBadInput;
}
