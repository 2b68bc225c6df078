#pragma once

#include <QWidget>
#include <array>

namespace lanyue {

class Host;
class WebModule;
class WebPane;

// The video ids of the four tutorials, tutorial 1 first: card-flash 小米1/1S, card-flash
// 小米2/2S/2A, line-flash 小米2/2S/2A, line-flash 小米1/1S.
inline constexpr std::array<const char*, 4> kTutorialVideos = {"XNTc2MzQ5NDQ4", "XNTc2MzUwNDgw",
                                                               "XNTc2MzUwOTE2", "XNTc2MzUwMDM2"};

// One tutorial: a borderless 719×480 window filled by the video site's player page, with a
// "关闭窗口" button on top.
class VideoTutorialWindow : public QWidget {
    Q_OBJECT
public:
    VideoTutorialWindow(WebModule& module, int tutorial, QWidget* parent = nullptr);
    [[nodiscard]] WebPane& Browser() { return *browser_; }

private:
    WebPane* browser_;
};

// "选择手机型号和刷机方式": model and flash method, each choice opening its tutorial.
class TutorialChoiceWindow : public QWidget {
    Q_OBJECT
public:
    TutorialChoiceWindow(Host& host, WebModule& module, QWidget* parent = nullptr);

    // Hides this window, shows tutorial 1..4 modally, and comes back when it is closed.
    void OpenTutorial(int tutorial);

private:
    Host& host_;
    WebModule& module_;
};

}  // namespace lanyue
