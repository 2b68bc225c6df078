#pragma once

#include <QPointer>
#include <QWidget>
#include <array>
#include <string>

#include "core/rom/phone_model.h"
#include "core/rom/rom_entry.h"

class QLabel;
class QPushButton;
class QTabWidget;
class QTimer;

namespace lanyue {

class Host;
struct AppState;
class PictureButton;

// The four newest development and stable releases of one phone model, with a line-flash
// and a card-flash package button per release. List pages are read off the UI thread; the
// busy indicator shows while a read is under way.
class ModelRomWindow : public QWidget {
    Q_OBJECT
public:
    ModelRomWindow(Host& host, AppState& state, QWidget* mainWindow, const PhoneModel& model,
                   QWidget* parent = nullptr);
    ~ModelRomWindow() override;

    [[nodiscard]] const PhoneModel& Model() const { return model_; }
    // A list page or the information page is being read.
    [[nodiscard]] bool Reading() const { return pendingReads_ > 0; }

    // Timer handlers (时钟4, 时钟2) and the tab handler.
    void InitialFill();
    void ShrinkHeight();
    void SelectChannel(int tabIndex);

signals:
    // Sent before the window closes itself to be opened again by its opener.
    void ReopenRequested();

private:
    void BuildTabs();
    void BuildLowerPart();
    void ReadChannel(RomChannel channel);
    void ShowChannel(RomChannel channel, const ChannelFill& fill);
    void ClearMissingPictures(RomChannel channel);
    // Asks the package servers for the sizes of the channel's packages; each shows on its button.
    void ReadPackageSizes(RomChannel channel, int fill);
    void SetBusy(bool busy);
    void RefreshClicked(RomChannel channel);
    void PackageClicked(RomChannel channel, int column, FlashKind kind);

    Host& host_;
    AppState& state_;
    QPointer<QWidget> mainWindow_;
    const PhoneModel model_;

    QTabWidget* tabs_ = nullptr;
    std::array<std::array<QLabel*, 4>, 2> versionLabels_{};
    std::array<std::array<std::array<PictureButton*, 2>, 4>, 2> packageButtons_{};  // channel, column, kind
    std::array<QPushButton*, 2> refreshButtons_{};
    std::array<QLabel*, 4> dateLabels_{};
    QLabel* latestLabel_ = nullptr;
    QLabel* busyPicture_ = nullptr;
    QLabel* busyLabel_ = nullptr;
    QTimer* fillTimer_ = nullptr;
    QTimer* shrinkTimer_ = nullptr;

    std::array<RomColumns, 2> entries_{};  // the package fields behind the buttons, per channel
    int pendingReads_ = 0;
    int latestFill_ = 0;  // only the fill of the latest selection is shown
    bool reopen_ = false;
};

}  // namespace lanyue
