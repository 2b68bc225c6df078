// What a download window names as its file: an address and the way it becomes the file's address,
// resolved against the share service on 127.0.0.1.
#include <gtest/gtest.h>

#include <QObject>
#include <optional>

#include "centre_world.h"
#include "core/centre/software_entries.h"
#include "gui/download/download_target.h"
#include "gui/host/text_convert.h"

namespace lanyue {
namespace {

class DownloadTargetTest : public test::CentreWorld {};

TEST_F(DownloadTargetTest, EachMethodLeadsToTheFile) {
    // The share page and the file are two views of the same item, 203: the page address goes in,
    // and the address of the file behind it must come out.
    const std::string share = SharePageAddress(ActiveEndpoints(), "203", "9");
    const std::string file = FileUrl(ShareFile("203"));
    // Direct gives back its own address; the other two methods start from the page. The last row
    // asks for a share that leads nowhere and expects an empty address.
    const struct {
        DownloadTarget target;
        std::string url;
        bool atOnce;  // no worker: nothing to ask
    } cases[] = {
        {{file, LinkMethod::Direct}, file, true},
        {{share, LinkMethod::DownloadRequest}, file, false},
        {{share, LinkMethod::PageLink}, file, false},
        {{server.Url("/share/gone"), LinkMethod::PageLink}, "", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.target.address + " " + std::to_string(static_cast<int>(c.target.method)));
        QObject owner;
        // Empty until the callback runs, which keeps "not answered yet" apart from an answer that
        // is an empty string.
        std::optional<QString> url;
        ResolveTargetThen(&owner, c.target, [&url](const QString& resolved) { url = resolved; });
        // Checked before any waiting: a Direct target must have called back before
        // ResolveTargetThen returned, the others must not have.
        EXPECT_EQ(url.has_value(), c.atOnce);
        ASSERT_TRUE(WaitFor([&] { return url.has_value(); }));
        EXPECT_EQ(*url, ToQString(c.url));
    }
}

TEST_F(DownloadTargetTest, NothingArrivesOnceTheWindowHasGone) {
    bool delivered = false;
    {
        // The owner dies at the end of this block, right after the request begins. The flag lives
        // outside it, so a late callback would still be seen.
        QObject owner;
        ResolveTargetThen(&owner, {SharePageAddress(ActiveEndpoints(), "203", "9"), LinkMethod::PageLink},
                          [&delivered](const QString&) { delivered = true; });
    }
    WaitFor([] { return false; }, 300);
    EXPECT_FALSE(delivered);
}

}  // namespace
}  // namespace lanyue
