#include "core/stats/visit_ping.h"

#include "core/config/endpoints.h"
#include "core/text/read_url.h"

namespace lanyue {

std::string VisitPingAddress(const std::string& counterHost, const std::string& account,
                             const std::string& sx, const std::string& ys) {
    std::string host = counterHost;
    while (!host.empty() && host.back() == '/') host.pop_back();
    return host + "/count/count.asp?id=" + account + "&sx=" + sx + "&ys=" + ys;
}

void SendVisitPing(const std::string& account, const std::string& sx, const std::string& ys) {
    (void)ReadUrl(VisitPingAddress(ActiveEndpoints().counter, account, sx, ys));
}

void SendVisitPing(VisitPingKind kind) {
    const Endpoints& endpoints = ActiveEndpoints();
    switch (kind) {
        case VisitPingKind::ProgramStart:
            return SendVisitPing(endpoints.startAccount, "2", "19");
        case VisitPingKind::ArchiveToolInstaller:
            return SendVisitPing(endpoints.installer1Account, "1", "43");
        case VisitPingKind::ImageViewerInstaller:
            return SendVisitPing(endpoints.installer2Account, "1", "43");
    }
}

}  // namespace lanyue
