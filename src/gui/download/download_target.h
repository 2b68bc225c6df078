#pragma once

#include <QString>
#include <functional>
#include <string>

#include "core/centre/fixed_targets.h"

class QObject;

namespace lanyue {

// What a download window fetches: an address (GB18030, as pages and the configuration give it)
// and how it becomes the file's address.
struct DownloadTarget {
    std::string address;
    LinkMethod method = LinkMethod::Direct;

    [[nodiscard]] bool NeedsResolving() const { return method != LinkMethod::Direct; }
};

// The file's address: the address itself, or what its share page leads to. Runs the share
// service's requests: call it off the UI thread for a share page.
[[nodiscard]] std::string ResolveTarget(const DownloadTarget& target);

// Hands the file's address to `then` on `owner`'s thread: at once for a direct address, from a
// worker for a share page (nothing arrives once `owner` has gone).
void ResolveTargetThen(QObject* owner, const DownloadTarget& target,
                       std::function<void(const QString& url)> then);

}  // namespace lanyue
