/*
 * Lists the newest releases of one phone model's channel, as JSON or as a table. The model and
 * channel words are checked first, so a typing error costs no network access. Then the information
 * page is read, FillChannel turns it into up to four columns of entries, and, only on request, the
 * package servers are asked for sizes. Both printers take the same data and differ only in form.
 */
#include <array>
#include <cstdint>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "cli/commands.h"
#include "cli/json_writer.h"
#include "cli/terminal_text.h"
#include "core/download/progress.h"
#include "core/download/remote_size.h"
#include "core/rom/rom_entry.h"
#include "core/text/gbk.h"
#include "core/update/info_page.h"

namespace lanyue::cli {
namespace {

struct RomsArgs {
    std::string model;
    std::string channel;
    bool json = false;
    bool sizes = false;
};

// Package sizes of a channel, line and card of each column, as their servers tell them.
struct PackageSizes {
    // Indexed like the entries of the channel. An empty element means that the server told no
    // size, which is different from a size of 0.
    std::array<std::optional<int64_t>, 4> line, card;
};

// The addresses go out as line, card, line, card and so on, and the sizes are taken back by the
// same positions. The fill must hold four entries, because eight results are read.
PackageSizes AskSizes(const ChannelFill& fill) {
    std::vector<std::string> urls;
    for (const RomEntry& e : fill.entries) {
        urls.push_back(Gb18030ToUtf8(e.lineUrl));
        urls.push_back(Gb18030ToUtf8(e.cardUrl));
    }
    // A few at a time: eight addresses on one slow server should not take eight timeouts.
    const auto sizes = RemoteFileSizes(urls, 4);
    PackageSizes out;
    for (size_t i = 0; i < 4; ++i) {
        // Entry i owns positions 2i and 2i+1: the third entry, i = 2, finds its line package at 4
        // and its card package at 5.
        out.line[i] = sizes[2 * i];
        out.card[i] = sizes[2 * i + 1];
    }
    return out;
}

// An unknown size becomes a bare null and a known one a bare number, so neither is quoted.
std::string JsonSize(const std::optional<int64_t>& size) {
    return size ? std::to_string(*size) : "null";
}

std::string ShownSize(const std::optional<int64_t>& size) {
    // A megabyte is 1024 * 1024 bytes here: 1572864 bytes show as 1.5 MB. The conversion to double
    // keeps the fraction that an integer division would lose.
    return size ? NumberText(RoundToHundredths(static_cast<double>(*size) / (1024 * 1024))) + " MB" : "大小未知";
}

void PrintJson(const PhoneModel& model, const std::string& channel, const ChannelFill& fill,
               const std::optional<PackageSizes>& sizes) {
    // Page text is GB18030 and is converted field by field; the model and channel come from the
    // program and the command line and are used as they are.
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
               ", \"cardFile\": " + JsonString(Gb18030ToUtf8(e.cardFile));
        // Without --sizes the two keys are left out altogether, so a null always means that the
        // server was asked and did not tell.
        if (sizes)
            out +=
                ", \"lineSize\": " + JsonSize(sizes->line[i]) + ", \"cardSize\": " + JsonSize(sizes->card[i]);
        out += "}";
    }
    std::cout << out << "]}\n";
}

void PrintTable(const PhoneModel& model, RomChannel channel, const ChannelFill& fill,
                const std::optional<PackageSizes>& sizes) {
    // One caption for each column, so the fill may hold no more than four entries.
    static const char* const kColumns[] = {"第一列", "第二列", "第三列", "第四列"};
    // Page text is converted and then reduced to a single terminal line, so an odd field cannot
    // break up the table.
    auto shown = [](const std::string& pageText) { return TerminalLine(Gb18030ToUtf8(pageText)); };
    std::cout << model.caption << "  " << ChannelOf(channel).tabCaption << "\n" << shown(fill.latest) << "\n";
    for (size_t i = 0; i < fill.entries.size(); ++i) {
        const RomEntry& e = fill.entries[i];
        // Carries its own trailing gap, so that without sizes the address follows the file name
        // with no hole between them.
        const std::string lineSize = sizes ? ShownSize(sizes->line[i]) + "  " : "";
        const std::string cardSize = sizes ? ShownSize(sizes->card[i]) + "  " : "";
        std::cout << "\n"
                  << kColumns[i] << "  版本：" << shown(e.version) << "  更新日期：" << shown(e.date) << "\n"
                  << "        线刷：" << shown(e.lineFile) << "  " << lineSize << shown(e.lineUrl) << "\n"
                  << "        卡刷：" << shown(e.cardFile) << "  " << cardSize << shown(e.cardUrl) << "\n";
    }
}

int RunRoms(const RomsArgs& args) {
    const PhoneModel* model = FindPhoneModel(args.model);
    if (!model) {
        std::cerr << "lanyue-cli roms: unknown model '" << args.model
                  << "' (one of mi1 mi2 mi2a mi3 redmi-cm redmi-cu)\n";
        return kBadInput;
    }
    // With these two words settled, the choice below can treat anything but dev as stable.
    if (args.channel != "dev" && args.channel != "stable") {
        std::cerr << "lanyue-cli roms: unknown channel '" << args.channel << "' (dev or stable)\n";
        return kBadInput;
    }
    RomChannel channel = args.channel == "dev" ? RomChannel::Development : RomChannel::Stable;
    // As a freshly opened model window: the information page is read again first.
    InfoPage info;
    ReloadInfoPageText(info);
    ChannelFill fill = FillChannel(*model, channel, info.text);
    std::optional<PackageSizes> sizes;
    // Asked for only when wanted, since it means contacting the server of each package.
    if (args.sizes) sizes = AskSizes(fill);
    if (args.json)
        PrintJson(*model, args.channel, fill, sizes);
    else
        PrintTable(*model, channel, fill, sizes);
    return 0;
}

}  // namespace

Command AddRomsCommand(CLI::App& app) {
    // The parser writes into this object after this function has returned; the run function shares
    // ownership and reads it later.
    auto args = std::make_shared<RomsArgs>();
    auto* sub = app.add_subcommand(
        "roms", "The four newest releases of a model's channel from the official list page");
    sub->add_option("MODEL", args->model, "mi1 mi2 mi2a mi3 redmi-cm redmi-cu")->required();
    sub->add_option("CHANNEL", args->channel, "dev or stable")->required();
    sub->add_flag("--json", args->json, "Print one JSON object");
    sub->add_flag("--sizes", args->sizes,
                  "Ask each package's server for its size (HEAD, else the first byte); JSON gains lineSize "
                  "and cardSize in bytes, null when the server does not tell");
    return {sub, [args] { return RunRoms(*args); }};
}

}  // namespace lanyue::cli
