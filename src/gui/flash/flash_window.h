#pragma once

#include <QElapsedTimer>
#include <QString>
#include <QWidget>
#include <atomic>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/flash/flash_request.h"
#include "core/flash/flash_tools.h"
#include "core/flash/phones.h"

class QComboBox;
class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QTimer;

namespace lanyue {

class Host;
class FlashJob;

// "刷机": one package onto one phone. The package is checked and the phones are listed off the
// UI thread as the window opens; the flash runs on a thread of its own, step by step. A step
// that has started is never broken off: closing while one runs asks, then waits for it.
class FlashWindow : public QWidget {
    Q_OBJECT
public:
    // `extraSerials`: network phones to look for besides those the tools list and the settings name.
    FlashWindow(Host& host, QString packagePath, QWidget* parent = nullptr,
                std::vector<std::string> extraSerials = {});
    ~FlashWindow() override;

    // Handlers of the buttons.
    void Refresh();
    void StartFlash();
    void RebootPhoneToFastboot();

    [[nodiscard]] bool Checking() const { return !request_ || searching_; }
    [[nodiscard]] bool Running() const;

signals:
    void checked();   // the package and the phones are known
    void finished();  // a flash ended (its result is shown)

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void PackageChecked(PreparedPackage package);
    [[nodiscard]] const PreparedPackage* Package() const { return request_ ? &request_->Package() : nullptr; }
    void PhonesFound(std::vector<Phone> phones);
    void ChooseDefaultPhone();
    void ShowChoice();
    void ShowModeErases();
    [[nodiscard]] const Phone* ChosenPhone() const;
    [[nodiscard]] std::optional<FlashMode> ChosenMode() const;
    [[nodiscard]] QString ToolMissingText() const;
    void Progressed(const StepProgress& progress);
    void Output(const QString& line);
    void Ended(const FlashResult& result);
    void TickElapsed();
    void SetResult(const QString& text, bool good);
    void ShowResultAndClose();

    Host& host_;
    QString packagePath_;
    std::vector<std::string> extraSerials_;
    FlashTools tools_;
    std::optional<FlashRequest> request_;
    std::vector<Phone> phones_;
    bool searching_ = false;
    std::shared_ptr<std::atomic<bool>> gone_ = std::make_shared<std::atomic<bool>>(false);
    std::unique_ptr<FlashJob> job_;
    std::optional<FlashResult> result_;
    bool closeWhenEnded_ = false;
    StepProgress step_;
    QElapsedTimer stepClock_;

    QLabel* packageLabel_ = nullptr;
    QLabel* verdictLabel_ = nullptr;
    QComboBox* phoneBox_ = nullptr;
    QPushButton* refreshButton_ = nullptr;
    QLabel* phoneLabel_ = nullptr;
    QPushButton* toFastbootButton_ = nullptr;
    QLabel* modeCaption_ = nullptr;
    QComboBox* modeBox_ = nullptr;
    QLabel* modeLabel_ = nullptr;
    QPushButton* startButton_ = nullptr;
    QLabel* stepLabel_ = nullptr;
    QProgressBar* progressBar_ = nullptr;
    QLabel* figuresLabel_ = nullptr;
    QPlainTextEdit* logBox_ = nullptr;
    QLabel* resultLabel_ = nullptr;
    QTimer* clockTimer_ = nullptr;
};

}  // namespace lanyue
