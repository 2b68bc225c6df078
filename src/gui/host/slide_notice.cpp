/*
 * Animates one borderless notice: it drifts down 20 pixels while turning opaque, rests, then
 * shrinks or fades and is deleted. Every pause is a nested event loop, so a second notice can
 * start inside the first and take over the shared window. The inner run deletes that window before
 * the outer one resumes, and the outer one then finds its QPointer null and returns.
 */
#include "gui/host/slide_notice.h"

#include <QEventLoop>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <algorithm>

#include "gui/host/slide_notice_window.h"
#include "gui/host/text_convert.h"

namespace lanyue {
namespace {

QPointer<SlideNoticeWindow> gWindow;

// A zero or negative time returns at once, so a notice of 500 ms or less has no rest period.
void Wait(int ms) {
    if (ms <= 0) return;
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

void SetAlpha(QWidget* window, int alpha) {
    window->setWindowOpacity(std::clamp(alpha, 0, 255) / 255.0);
}

}  // namespace

QSize SlideNoticeSize(const QString& text) {
    // 12 × bytes × 0.7 in whole numbers, so that 20 bytes give exactly 168
    return {84 * GbByteLength(text) / 10 + 50, 52};
}

void RunSlideNotice(const QString& text, int durationMs, SlideClose closing, SlideNoticeStyle style) {
    if (!gWindow) gWindow = new SlideNoticeWindow;
    QPointer<SlideNoticeWindow> window = gWindow;
    QSize size = SlideNoticeSize(text);
    SetAlpha(window, 0);
    window->Arrange(text, style);
    window->Fit(size);

    QRect screen = QGuiApplication::primaryScreen()->geometry();
    int x = screen.x() + (screen.width() - size.width()) / 2;
    int y = screen.y() + (screen.height() - size.height()) / 2 - 20;
    window->move(x, y);
    window->show();

    for (int step = 1; step <= 20; ++step) {
        QCoreApplication::processEvents();
        if (!window) return;
        window->move(x, ++y);
        // Step 20 gives 260, which SetAlpha clamps to 255, fully opaque.
        SetAlpha(window, step * 13);
        Wait(20);
        if (!window) return;
    }
    Wait(durationMs - 500);
    if (!window) return;

    if (closing == SlideClose::Shrink) {
        int width = size.width();
        int height = size.height();
        // Each step narrows by 20 and moves right by 10, keeping the horizontal centre. A 52 high
        // notice is hidden at the sixth step (52 - 60 < 0), but the loop still runs its 40 steps.
        for (int step = 0; step < 40; ++step) {
            width -= 20;
            height -= 10;
            x += 10;
            y += 2;
            if (width <= 0 || height <= 0) {
                window->hide();
            } else {
                window->move(x, y);
                window->Fit({width, height});
            }
            Wait(10);
            if (!window) return;
        }
    } else {
        int alpha = 255;
        for (int step = 0; step < 20; ++step) {
            alpha -= 13;
            SetAlpha(window, alpha);
            Wait(20);
            if (!window) return;
        }
    }
    delete window.data();
}

}  // namespace lanyue
