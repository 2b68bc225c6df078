/*
 * Turns a skin number into a Qt style sheet for the whole application. The number picks a row of
 * eight colours, BuildSheet() derives the in-between shades and writes the colour names into a
 * template, and ApplySkin() gives the result to qApp. ApplySkin() also remembers the number for
 * ReadableOnSkin(), which therefore answers for the skin applied last and returns colours
 * unchanged until one has been applied.
 */
#include "gui/look/skins.h"

#include <QApplication>
#include <QColor>
#include <algorithm>

namespace lanyue {
namespace {

// One skin: window gradient, text, buttons, the accent of progress and selection, and
// the strips (notice line, link) along the main window.
struct SkinPalette {
    // Besides opening the gradient, this colour decides through IsDark() whether the whole skin is
    // treated as dark. In the table that holds for skins 8, 9, 17 and 24.
    const char* top;
    const char* bottom;
    const char* text;
    const char* button;
    const char* buttonText;
    const char* accent;
    const char* strip;
    const char* stripText;
};

// clang-format off
constexpr SkinPalette kPalettes[kSkinCount] = {
    {"#eef4fc", "#c9dcf4", "#1b2f4f", "#6e9fd8", "#ffffff", "#3b73c0", "#2c5aa0", "#ffffff"},  // 1 MSN
    {"#eaf6fd", "#bfe2f7", "#123a52", "#4fb0e6", "#ffffff", "#1e88c8", "#1a78b4", "#ffffff"},  // 2 qq2008
    {"#f2f9ff", "#d4ebfb", "#0f3550", "#66b8ee", "#ffffff", "#2c94d6", "#2585c4", "#ffffff"},  // 3 QQ2009 wide
    {"#f4fbff", "#dcf0fc", "#13384f", "#8fcdf4", "#0d2d44", "#3aa0df", "#3190cf", "#ffffff"},  // 4 QQ2009 narrow
    {"#f5f0e6", "#e0d3ba", "#3d2f1a", "#b08a4e", "#ffffff", "#8c6a33", "#6f5328", "#fbe9c8"},  // 5 REA
    {"#fff8e1", "#ffe0a3", "#4a3200", "#f39c12", "#ffffff", "#e74c3c", "#2980b9", "#ffffff"},  // 6 building blocks
    {"#effaeb", "#c6ecba", "#1d3b17", "#55b944", "#ffffff", "#2f9e2f", "#2e8b3a", "#ffffff"},  // 7 dazzling green
    {"#3a3f47", "#23262b", "#e8ecef", "#4d5560", "#f0f0f0", "#36a3e0", "#1a1d21", "#8fd3ff"},  // 8 QQ player
    {"#2b2b2b", "#121212", "#e6e6e6", "#3c3c3c", "#f5f5f5", "#d4a017", "#000000", "#f0c040"},  // 9 black
    {"#e6e9ec", "#b9c0c7", "#20262c", "#7d8a96", "#ffffff", "#4f5d6b", "#3e4a55", "#eef2f5"},  // 10 adamant
    {"#e9f3fb", "#b6d5ee", "#10283f", "#5d9bd1", "#ffffff", "#2a77bc", "#1f5f99", "#e9f6ff"},  // 11 aero
    {"#dfe6ee", "#a9b8c9", "#0e1d2e", "#35506f", "#ffffff", "#1b3a5e", "#102a47", "#cde3ff"},  // 12 asus
    {"#fbf3e4", "#f0d9b5", "#3b1d10", "#b22222", "#fff4e0", "#8b1a1a", "#7a1712", "#f9e4b7"},  // 13 Chinese
    {"#d8e4ee", "#9fb7cb", "#0d1a26", "#2d4d6b", "#ffffff", "#4aa3df", "#0f1f2e", "#bfe6ff"},  // 14 Vista
    {"#e3efff", "#c2d9f7", "#15325a", "#a9c7ee", "#15325a", "#3b6fb6", "#2a5699", "#ffffff"},  // 15 office2007
    {"#f0f0f0", "#d8d8d8", "#222222", "#a0a0a0", "#ffffff", "#606060", "#505050", "#ffffff"},  // 16 compact
    {"#2a2d3a", "#171923", "#dfe3f0", "#3d4460", "#ffffff", "#6b8cff", "#101219", "#9db2ff"},  // 17 darkroyale
    {"#f3ebe0", "#d6c2a6", "#3a2a18", "#8b5e34", "#ffffff", "#6b4423", "#5a391c", "#f5e2c8"},  // 18 dogmax
    {"#f5f0f8", "#dccfe6", "#2e1f3a", "#8e6bb0", "#ffffff", "#6b4b8a", "#563a70", "#f3e8ff"},  // 19 elegance
    {"#fff4e8", "#ffd9b0", "#4a2a08", "#ff8c2a", "#ffffff", "#e0661b", "#d35400", "#ffffff"},  // 20 enjoy
    {"#e8f7f5", "#b9e6df", "#0f3b36", "#26a69a", "#ffffff", "#00897b", "#00695c", "#e0fffa"},  // 21 gem
    {"#fbf5e2", "#ecd9a0", "#3f3005", "#d6b13a", "#2b2000", "#a8841a", "#7d6210", "#fff3c4"},  // 22 hlong
    {"#f4f1e4", "#dcd5b4", "#2f3518", "#7d9a4a", "#ffffff", "#5f7a33", "#4f5f2c", "#f2f7e4"},  // 23 homestead
    {"#2c2438", "#161120", "#e8e0f5", "#4a3b63", "#ffffff", "#a77bff", "#0f0b16", "#c9a8ff"},  // 24 insomnia
    {"#e2f0ef", "#b3d6d3", "#102e2c", "#4f9a94", "#ffffff", "#2f7a74", "#245f5a", "#e6fffd"},  // 25 longhorn
    {"#e6eaf0", "#c1cad6", "#1c2533", "#6c7d95", "#ffffff", "#4b5d78", "#3b4a61", "#e9eef7"},  // 26 ouframe
    {"#fdeff5", "#f7cfe1", "#4a1230", "#e05a97", "#ffffff", "#c23f7b", "#a8336a", "#ffffff"},  // 27 pixos
    {"#e8f4ff", "#bfdfff", "#0c2e52", "#ff9f1c", "#ffffff", "#1e7fd8", "#1565b0", "#ffffff"},  // 28 qqgame
    {"#e7eefb", "#bccbef", "#0f1f45", "#3a5bb8", "#ffffff", "#243f8f", "#1b3170", "#dfe7ff"},  // 29 royale
    {"#e4e8eb", "#aeb7be", "#1a2228", "#5b6a75", "#ffffff", "#37474f", "#263238", "#cfd8dc"},  // 30 storm
    {"#fff0f3", "#ffd1dc", "#4a1020", "#f06292", "#ffffff", "#d81b60", "#ad1457", "#ffe4ec"},  // 31 wish
    {"#e6fbfd", "#b0eef5", "#05363d", "#1fb5c9", "#ffffff", "#0097a7", "#00838f", "#e0fcff"},  // 32 Xenes
    {"#eef1f5", "#cfd6df", "#1d2530", "#9aa7b6", "#101820", "#2f6db5", "#3a4656", "#e8eef6"},  // 33 xmp
};
// clang-format on

QColor Mix(const QColor& a, const QColor& b, double t) {
    // Linear blend per channel: t = 0 gives a, t = 1 gives b. Mixing red 238 (0xee) with white at
    // 0.75 gives 238 * 0.25 + 255 * 0.75, about 251. Alpha is not carried over.
    return QColor::fromRgbF(a.redF() * (1 - t) + b.redF() * t, a.greenF() * (1 - t) + b.greenF() * t,
                            a.blueF() * (1 - t) + b.blueF() * t);
}

bool IsDark(const QColor& c) {
    // HSL lightness is the mean of the largest and smallest channel. #3a3f47 gives (71 + 58) / 2 /
    // 255, about 0.25, and counts as dark; #eef4fc gives about 0.96 and does not.
    return c.lightnessF() < 0.45;
}

// ApplySkin() writes this static through the reference and ReadableOnSkin() reads it; 0 means that
// no skin has been applied. The number is stored unchecked, so a reader must test its range before
// indexing kPalettes.
int& AppliedSkin() {
    static int number = 0;
    return number;
}

QString BuildSheet(const SkinPalette& p) {
    const QColor top(p.top), bottom(p.bottom), text(p.text), button(p.button), buttonText(p.buttonText),
        accent(p.accent), strip(p.strip), stripText(p.stripText);
    const bool dark = IsDark(top);
    // The background of fields, lists and menus moves away from the text colour: darker than the
    // window on a dark skin, nearly white on a light one.
    const QColor base = dark ? Mix(bottom, Qt::black, 0.25) : Mix(top, Qt::white, 0.75);
    // lighter(135) multiplies the HSV value by 1.35, so on a dark skin the edge is brighter than
    // the button instead of darker.
    const QColor border = dark ? button.lighter(135) : Mix(button, Qt::black, 0.28);
    const QColor buttonTop = Mix(button, Qt::white, 0.30);
    const QColor buttonBottom = button;
    const QColor hoverTop = Mix(button, Qt::white, 0.45);
    const QColor hoverBottom = Mix(button, Qt::white, 0.12);
    const QColor pressed = Mix(button, Qt::black, 0.12);
    const QColor disabledBack = Mix(base, bottom, 0.5);
    const QColor disabledText = Mix(text, base, 0.55);
    const QColor accentLight = Mix(accent, Qt::white, 0.35);
    // Chosen by the accent, not by the skin: skin 9 is dark, yet its accent #d4a017 has a
    // lightness of about 0.46, so selected text there is black.
    const QColor selectionText = IsDark(accent) ? QColor(Qt::white) : QColor(Qt::black);
    const QColor menuHover = Mix(accent, base, 0.75);

    // The @ words are placeholders, so each one used here needs a replacement below. Selectors
    // with # match object names, and those with skinRole match a dynamic property of a label. The
    // pressed button's vertical padding of 4 and 2 adds up to the normal 3 and 3, which moves the
    // caption down a pixel without changing the button's size.
    QString sheet = QStringLiteral(R"(
QWidget#MainWindow, QWidget#LauncherWindow, QDialog, QMessageBox {
    background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 @top, stop:1 @bottom);
}
QLabel, QCheckBox, QRadioButton, QGroupBox { color: @text; }
QLabel:disabled { color: @disabledText; }
QPushButton {
    color: @buttonText; border: 1px solid @border; border-radius: 4px; padding: 3px 8px;
    background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 @buttonTop, stop:1 @buttonBottom);
}
QPushButton:hover {
    border-color: @accent;
    background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 @hoverTop, stop:1 @hoverBottom);
}
QPushButton:pressed { background: @pressed; padding-top: 4px; padding-bottom: 2px; }
QPushButton:default { border-color: @accent; }
QPushButton:disabled { color: @disabledText; background: @disabledBack; border-color: @disabledBack; }
QDialogButtonBox { dialogbuttonbox-buttons-have-icons: 0; }
QDialogButtonBox QPushButton { min-width: 64px; }
QComboBox {
    color: @text; background: @base; border: 1px solid @border; border-radius: 4px; padding: 1px 6px;
}
QComboBox:hover { border-color: @accent; }
QComboBox QAbstractItemView {
    color: @text; background: @base; border: 1px solid @border;
    selection-background-color: @accent; selection-color: @selectionText; outline: 0;
}
QLineEdit, QTextEdit, QPlainTextEdit, QListWidget, QTreeWidget, QTableWidget {
    color: @text; background: @base; border: 1px solid @border; border-radius: 3px;
    selection-background-color: @accent; selection-color: @selectionText;
}
QLineEdit { padding: 1px 4px; }
QProgressBar {
    color: @text; background: @base; border: 1px solid @border; border-radius: 4px; text-align: center;
}
QProgressBar::chunk {
    border-radius: 3px;
    background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 @accentLight, stop:1 @accent);
}
QTabWidget::pane { border: 1px solid @border; background: @base; }
QTabBar::tab {
    color: @text; background: @disabledBack; border: 1px solid @border; border-bottom: none;
    padding: 4px 12px; border-top-left-radius: 4px; border-top-right-radius: 4px;
}
QTabBar::tab:selected { background: @base; }
QTabBar::tab:hover { background: @menuHover; }
QToolBox::tab { color: @buttonText; background: @button; border: 1px solid @border; border-radius: 3px; }
QMenu { color: @text; background: @base; border: 1px solid @border; }
QMenu::item:selected { background: @menuHover; }
QToolTip { color: @text; background: @base; border: 1px solid @border; }
QLabel[skinRole="strip"] { background: @strip; }
QLabel[skinRole="panel"] { background: @panel; border-top: 1px solid @panelLine; border-bottom: 1px solid @panelLine; }
QLabel[skinRole="onStrip"] { color: @stripText; }
QLabel[skinRole="link"] { color: @accent; }
QLabel[skinRole="link"]:hover { text-decoration: underline; }
)");
    // Order matters, because replace() also hits a placeholder that begins a longer one. With skin
    // 1, replacing @button first would turn @buttonText into #6e9fd8Text. Longer names therefore
    // come before their prefixes, as with @accentLight before @accent and @stripText before
    // @strip.
    const std::pair<const char*, QColor> values[] = {
        {"@top", top},
        {"@bottom", bottom},
        {"@text", text},
        {"@buttonText", buttonText},
        {"@buttonTop", buttonTop},
        {"@buttonBottom", buttonBottom},
        {"@button", button},
        {"@border", border},
        {"@accentLight", accentLight},
        {"@accent", accent},
        {"@hoverTop", hoverTop},
        {"@hoverBottom", hoverBottom},
        {"@pressed", pressed},
        {"@disabledText", disabledText},
        {"@disabledBack", disabledBack},
        {"@base", base},
        {"@selectionText", selectionText},
        {"@menuHover", menuHover},
        {"@stripText", stripText},
        {"@strip", strip},
    };
    // name() yields #rrggbb without any @, so a later pass cannot mistake an inserted colour for a
    // placeholder.
    for (const auto& [name, colour] : values) sheet.replace(QLatin1String(name), colour.name());
    // These two colours are translucent, and name() in the loop above would drop their alpha.
    // @panelLine must go before its prefix @panel.
    sheet.replace("@panelLine", dark ? "rgba(255, 255, 255, 30)" : "rgba(255, 255, 255, 200)");
    sheet.replace("@panel", dark ? "rgba(255, 255, 255, 14)" : "rgba(255, 255, 255, 110)");
    return sheet;
}

}  // namespace

const QStringList& SkinItems() {
    // The position in this list is the skin number, so the order must match kPalettes shifted by
    // one: item 7 uses kPalettes[6]. Some texts end in a tab, which a comparison by text has to
    // include.
    static const QStringList items = {
        "更换皮肤",    "1_MSN",       "2_qq2008",   "3_QQ2009_宽",   "4_QQ2009_窄", "5_REA",
        "6_积木",      "7_炫绿",      "8_QQ影音",   "9_黑色",        "10_adamant",  "11_aero",
        "12_asus\t",   "13_中国风",   "14_Vista",   "15_office2007", "16_compact",  "17_darkroyale\t",
        "18_dogmax",   "19_elegance", "20_enjoy",   "21_gem",        "22_hlong",    "23_homestead",
        "24_insomnia", "25_longhorn", "26_ouframe", "27_pixos\t",    "28_qqgame\t", "29_royale",
        "30_storm",    "31_wish",     "32_Xenes",   "33_xmp",
    };
    return items;
}

QString SkinStyleSheet(int number) {
    if (number < 1 || number > kSkinCount) return {};
    return BuildSheet(kPalettes[number - 1]);
}

void ApplySkin(int number) {
    // Stored before the sheet is set, so code that calls ReadableOnSkin() during the restyling
    // already gets the new skin.
    AppliedSkin() = number;
    // For a number without a skin the sheet is empty, which removes the styling of the previous
    // one.
    qApp->setStyleSheet(SkinStyleSheet(number));
}

QColor ReadableOnSkin(const QColor& colour) {
    const int number = AppliedSkin();
    if (number < 1 || number > kSkinCount || !IsDark(QColor(kPalettes[number - 1].top))) return colour;
    // Lightness becomes 0.72 whatever it was, so a very light colour gets darker. Grey has no hue
    // and hslHueF() returns -1 for it; max() lifts that to 0, and with saturation 0 the result is
    // still grey: black becomes a grey of about 184.
    return QColor::fromHslF(std::max<float>(colour.hslHueF(), 0), colour.hslSaturationF(), 0.72f);
}

}  // namespace lanyue
