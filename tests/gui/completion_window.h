#pragma once

#include <QWidget>
#include <utility>

#include "gui/download/download_complete_window.h"
#include "scripted_host.h"

namespace lanyue::test {

// What the person does with a "下载完成" window once a download window has put it up; any other
// modal window just shows.
template <class Action>
void OnCompletionWindow(ScriptedHost& host, Action action) {
    host.onModal = [action = std::move(action)](QWidget* window) {
        if (auto* done = qobject_cast<DownloadCompleteWindow*>(window)) {
            action(done);
            return;
        }
        window->show();
    };
}

}  // namespace lanyue::test
