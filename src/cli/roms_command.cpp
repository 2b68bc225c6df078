#include <iostream>
#include <memory>
#include <string>

#include "cli/commands.h"
#include "cli/json_writer.h"
#include "cli/terminal_text.h"
#include "core/rom/rom_entry.h"
#include "core/text/gbk.h"
#include "core/update/info_page.h"

namespace lanyue::cli {
namespace {

struct RomsArgs {
    std::string model;
    std::string channel;
    bool json = false;
};

void PrintJson(const PhoneModel& model, const std::string& channel, const ChannelFill& fill) {
    std::string out = "{\"model\": " + JsonString(model.id) + ", \"channel\": " + JsonString(channel) +
                      ", \"latest\": " + JsonString(Gb18030ToUtf8(fill.latest)) + ", \"entries\": [";
    for (size_t i = 0; i < fill.entries.size(); ++i) {
        const RomEntry& e = fill.entries[i];
        if (i > 0) out += ", ";
        out += "{\"version\": " + JsonString(Gb18030ToUtf8(e.version)) +
               ", \"date\": " + JsonString(Gb18030ToUtf8(e.date)) +
               ", \"lineUrl\": " + JsonString(Gb18030ToUtf8(e.lineUrl)) +
               ", \"lineFile\": " + JsonString(Gb18030ToUtf8(e.lineFile)) +
               ", \"cardUrl\": " + JsonString(Gb18030ToUtf8(e.cardUrl)) +
               ", \"cardFile\": " + JsonString(Gb18030ToUtf8(e.cardFile)) + "}";
    }
    std::cout << out << "]}\n";
}

void PrintTable(const PhoneModel& model, RomChannel channel, const ChannelFill& fill) {
    static const char* const kColumns[] = {"第一列", "第二列", "第三列", "第四列"};
    auto shown = [](const std::string& pageText) { return TerminalLine(Gb18030ToUtf8(pageText)); };
    std::cout << model.caption << "  " << ChannelOf(channel).tabCaption << "\n" << shown(fill.latest) << "\n";
    for (size_t i = 0; i < fill.entries.size(); ++i) {
        const RomEntry& e = fill.entries[i];
        std::cout << "\n"
                  << kColumns[i] << "  版本：" << shown(e.version) << "  更新日期：" << shown(e.date) << "\n"
                  << "        线刷：" << shown(e.lineFile) << "  " << shown(e.lineUrl) << "\n"
                  << "        卡刷：" << shown(e.cardFile) << "  " << shown(e.cardUrl) << "\n";
    }
}

int RunRoms(const RomsArgs& args) {
    const PhoneModel* model = FindPhoneModel(args.model);
    if (!model) {
        std::cerr << "lanyue-cli roms: unknown model '" << args.model
                  << "' (one of mi1 mi2 mi2a mi3 redmi-cm redmi-cu)\n";
        return kBadInput;
    }
    if (args.channel != "dev" && args.channel != "stable") {
        std::cerr << "lanyue-cli roms: unknown channel '" << args.channel << "' (dev or stable)\n";
        return kBadInput;
    }
    RomChannel channel = args.channel == "dev" ? RomChannel::Development : RomChannel::Stable;
    // As a freshly opened model window: the information page is read again first.
    ReloadInfoPageText(SharedInfoPage());
    ChannelFill fill = FillChannel(*model, channel);
    if (args.json)
        PrintJson(*model, args.channel, fill);
    else
        PrintTable(*model, channel, fill);
    return 0;
}

}  // namespace

Command AddRomsCommand(CLI::App& app) {
    auto args = std::make_shared<RomsArgs>();
    auto* sub = app.add_subcommand(
        "roms", "The four newest releases of a model's channel from the official list page");
    sub->add_option("MODEL", args->model, "mi1 mi2 mi2a mi3 redmi-cm redmi-cu")->required();
    sub->add_option("CHANNEL", args->channel, "dev or stable")->required();
    sub->add_flag("--json", args->json, "Print one JSON object");
    return {sub, [args] { return RunRoms(*args); }};
}

}  // namespace lanyue::cli
