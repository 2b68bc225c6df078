#pragma once

#include "gui/tools/fixed_target_save_window.h"

class QCheckBox;
class QLabel;
class QTimer;

namespace lanyue {

enum class TrayEvent;

// "准备就绪，请选择保存路径": the phone maker's assistant, twenty connections. It shows the
// size the share page lists, puts speed and percentage into its caption while it runs, and
// minimises itself to the tray when "最小化下载" is ticked.
class AssistantDownloadWindow : public FixedTargetSaveWindow {
    Q_OBJECT
public:
    AssistantDownloadWindow(Host& host, AppState& state, QWidget* parent = nullptr);

    // Reads the share page's size text, then starts.
    void Open() override;
    // 时钟7.
    void CaptionTick();
    void OnTrayEvent(TrayEvent event);

protected:
    void Started() override;
    void changeEvent(QEvent* event) override;

private:
    QLabel* shareSizeLabel_;     // 标签10
    QCheckBox* minimiseOption_;  // 选择框1, "最小化下载"
    QTimer* captionTimer_;       // 时钟7
    QString speed_;              // the session's last speed without its prefix, for the caption
    QString percentage_;         // the session's last, for the caption
};

}  // namespace lanyue
