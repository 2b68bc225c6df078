#pragma once

#include <QDialog>
#include <filesystem>
#include <string>

#include "core/centre/software_entries.h"
#include "gui/download/fixed_folder_download_window.h"

class QLabel;
class QTimer;

namespace lanyue {

class Host;
struct AppState;

// "电脑必备软件": the board of recommended software. Page entries take their address and
// file name from the software page, read a second after opening; share-link entries carry
// their own; web entries open in the browser. The notice line at the foot scrolls.
class SoftwareCentreWindow : public QDialog {
    Q_OBJECT
public:
    // `downloadFolder`: the user's download folder, under whose Lanyue sub-folder the
    // centre's download windows save.
    SoftwareCentreWindow(Host& host, AppState& state, std::filesystem::path downloadFolder,
                         QWidget* parent = nullptr);

    // Timer handlers: 延时时钟 (the page load), 时钟16 (the notice).
    void PageLoadTick();
    void NoticeScrollTick();
    void EntryClicked(const SoftwareEntry& entry);

private:
    void BuildBoard();
    void ShowPage(std::string pageText);

    Host& host_;
    AppState& state_;
    std::filesystem::path downloadFolder_;
    SoftwareHandOff handOff_;
    std::string pageText_;  // GB18030, kept while the window is open

    QLabel* noticeLabel_ = nullptr;  // 标签13
    QTimer* loadTimer_ = nullptr;    // 延时时钟
    QTimer* scrollTimer_ = nullptr;  // 时钟16
};

// Where the notice starts again once it has scrolled out on the left.
inline constexpr int kNoticeRestartLeft = 536;

// The notice's left edge after one tick: back to the restart place once its right end has
// reached the window's left edge, then one pixel to the left.
[[nodiscard]] int NextNoticeLeft(int left, int width);

}  // namespace lanyue
