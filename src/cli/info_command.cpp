/*
 * Reads the update page and prints its fields, either as one JSON object or as labelled lines.
 * RefreshUpdateInfo fills the InfoPage, CutMarquee takes the scrolling text out of the page's raw
 * text, and each field is converted from GB18030 to UTF-8 only when it is written out.
 */
#include <iostream>
#include <memory>
#include <string>

#include "cli/commands.h"
#include "cli/json_writer.h"
#include "cli/terminal_text.h"
#include "core/text/gbk.h"
#include "core/update/info_page.h"

namespace lanyue::cli {
namespace {

int RunInfo(bool json) {
    InfoPage page;
    RefreshUpdateInfo(page);
    // Cut while the text is still GB18030, so the result needs the same conversion as the other
    // fields in both output forms.
    std::string marquee = CutMarquee(page.text);
    if (json) {
        std::string out =
            "{\"onlineVersion\": " + JsonString(Gb18030ToUtf8(page.onlineVersion)) + ", \"updateLines\": [";
        for (size_t i = 0; i < page.updateLines.size(); ++i)
            out += (i > 0 ? ", " : "") + JsonString(Gb18030ToUtf8(page.updateLines[i]));
        out += "], \"permanentLink\": " + JsonString(Gb18030ToUtf8(page.permanentLink)) +
               ", \"marquee\": " + JsonString(Gb18030ToUtf8(marquee)) + "}";
        std::cout << out << "\n";
        return 0;
    }
    // Each value on one line, with nothing of the page that a terminal would act on.
    const auto shown = [](const std::string& pageText) { return TerminalLine(Gb18030ToUtf8(pageText)); };
    std::cout << "网络版本：" << shown(page.onlineVersion) << "\n";
    // Counted from 1 for the reader: the first element, index 0, is labelled 更新信息1.
    for (size_t i = 0; i < page.updateLines.size(); ++i)
        std::cout << "更新信息" << i + 1 << "：" << shown(page.updateLines[i]) << "\n";
    std::cout << "软件永久更新网址：" << shown(page.permanentLink) << "\n"
              << "滚动条信息：" << shown(marquee) << "\n";
    return 0;
}

}  // namespace

Command AddInfoCommand(CLI::App& app) {
    // Held by the run function too, since the flag is written during parsing, after this function
    // has ended.
    auto json = std::make_shared<bool>(false);
    auto* sub =
        app.add_subcommand("info", "The update page: online version, release notes, permanent link, marquee");
    sub->add_flag("--json", *json, "Print one JSON object");
    return {sub, [json] { return RunInfo(*json); }};
}

}  // namespace lanyue::cli
