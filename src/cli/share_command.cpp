/*
 * Registers the share subcommand, which turns a share-page address into a download address with
 * one of two readers. The address goes to standard output as UTF-8 and the failure message to
 * standard error, so a script can capture the address alone.
 */
#include <iostream>
#include <memory>
#include <string>

#include "cli/commands.h"
#include "core/download/share_link.h"
#include "core/text/gbk.h"

namespace lanyue::cli {
namespace {

struct ShareOptions {
    std::string address;
    bool pageLink = false;
};

int RunShare(const ShareOptions& options) {
    const std::string link =
        options.pageLink ? ReadPageLink(options.address) : ResolveShareLink(options.address);
    // An empty link is how either reader's failure is recognised here.
    if (link.empty()) {
        std::cerr << "lanyue-cli: the share page gave no download address\n";
        return 1;
    }
    std::cout << Gb18030ToUtf8(link) << "\n";
    return 0;
}

}  // namespace

Command AddShareCommand(CLI::App& app) {
    auto options = std::make_shared<ShareOptions>();
    auto* sub = app.add_subcommand("share", "Print the direct download address behind a share page");
    sub->add_option("URL", options->address, "share-page address")->required();
    sub->add_flag("--page-link", options->pageLink, "read the address written in the page itself");
    // The lambda shares ownership of the options: CLI11 writes the parsed values into them after
    // this function has returned.
    return {sub, [options] { return RunShare(*options); }};
}

}  // namespace lanyue::cli
