/*
 * Turns a target into the file's address, either unchanged or by following its share page on a
 * worker, and hands it on as a QString.
 */
#include "gui/download/download_target.h"

#include "core/download/share_link.h"
#include "gui/host/page_reader.h"
#include "gui/host/text_convert.h"

namespace lanyue {

std::string ResolveTarget(const DownloadTarget& target) {
    switch (target.method) {
        case LinkMethod::Direct:
            return target.address;
        case LinkMethod::DownloadRequest:
            return ResolveShareLink(target.address);
        case LinkMethod::PageLink:
            return ReadPageLink(target.address);
    }
    return {};
}

void ResolveTargetThen(QObject* owner, const DownloadTarget& target,
                       std::function<void(const QString& url)> then) {
    if (!target.NeedsResolving()) {
        then(ToQString(target.address));
        return;
    }
    // The worker holds its own copy of the target, so the caller's may change or go meanwhile.
    ReadInBackground<std::string>(
        owner, [target] { return ResolveTarget(target); },
        [then = std::move(then)](std::string url) { then(ToQString(url)); });
}

}  // namespace lanyue
