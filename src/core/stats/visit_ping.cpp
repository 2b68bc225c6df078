/*
 * Builds hit-counter addresses without sending anything: the overload taking a kind picks that
 * count's account and its fixed sx and ys values, and the overload taking strings joins them into
 * one address.
 */
#include "core/stats/visit_ping.h"

#include "core/config/endpoints.h"
#include "core/net/url_parts.h"

namespace lanyue {

std::string VisitPingAddress(const std::string& counterHost, const std::string& account,
                             const std::string& sx, const std::string& ys) {
    return WithoutTrailingSlashes(counterHost) + "/count/count.asp?id=" + account + "&sx=" + sx + "&ys=" + ys;
}

std::string VisitPingAddress(VisitPingKind kind, const Endpoints& e) {
    switch (kind) {
        case VisitPingKind::ProgramStart:
            return VisitPingAddress(e.counter, e.startAccount, "2", "19");
        case VisitPingKind::ArchiveToolInstaller:
            return VisitPingAddress(e.counter, e.installer1Account, "1", "43");
        case VisitPingKind::ImageViewerInstaller:
            return VisitPingAddress(e.counter, e.installer2Account, "1", "43");
    }
    // Reached only by a value outside the enumerators, since each of them returns above.
    return {};
}

}  // namespace lanyue
