/*
 * Reloads the update page into an InfoPage that belongs to the background job alone, so only its
 * text is passed on to the receiver.
 */
#include "gui/update/info_page_reads.h"

#include "core/update/info_page.h"
#include "gui/host/page_reader.h"

namespace lanyue {

void ReadUpdatePageText(QObject* receiver, std::function<void(std::string pageText)> deliver) {
    ReadInBackground<std::string>(
        receiver,
        [] {
            InfoPage fresh;
            ReloadInfoPageText(fresh);
            return fresh.text;
        },
        std::move(deliver));
}

}  // namespace lanyue
