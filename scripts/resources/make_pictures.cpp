// Draws the program's pictures: phone buttons, cover pictures, the about and launcher
// backgrounds and the icons. Run by scripts/resources/make_resources; the PNGs are committed.
#include <QDir>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <cmath>
#include <cstdio>

namespace {

// Paints a fixed set of pictures in memory with QPainter and writes them as PNG files into one
// folder. main starts Qt, settles the folder, then hands each finished image to Save. The phone,
// landscape, gradient and icon painters are shared, so one change to them shows in several
// pictures. Nearly every coordinate is a fixed number tied to its neighbours, and later shapes
// cover earlier ones, so the order of drawing matters. Besides the folder argument, the result
// depends on the fonts installed: Qt quietly substitutes another family when this one is absent.
const char* kFont = "WenQuanYi Micro Hei";

QImage Blank(int w, int h) {
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    // A QImage made from a size and format starts with undefined pixels, so this fill must come
    // before any painting.
    image.fill(Qt::transparent);
    return image;
}

// A failed write is reported on stderr and the run goes on to the next picture.
void Save(const QImage& image, const QString& folder, const char* name) {
    QString path = folder + "/" + name;
    if (!image.save(path)) std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
}

QFont Font(int pixels, bool bold = false) {
    QFont f(kFont);
    // Pixels, not points, keep the text the same size whatever the screen's DPI.
    f.setPixelSize(pixels);
    f.setBold(bold);
    f.setHintingPreference(QFont::PreferNoHinting);
    return f;
}

// Colours and shape of one drawn phone. It is filled by position, so reordering the fields changes
// every initialiser below.
struct PhoneLook {
    // DrawPhone runs the two body colours from the left edge to the right, not from top to bottom,
    // with a lighter tone of the first in the middle.
    QColor bodyTop, bodyBottom, bezel;
    // These two run diagonally, from the screen's top left corner to its bottom right.
    QColor wallTop, wallBottom;
    qreal radius;
    bool light;  // white body: darker keys
};

// Paints a flat ellipse centred 2 below the body's bottom edge. It is drawn before the body, which
// then hides its upper part. For a width of 60 it reaches 37.2 to each side but only 6 up and
// down, so the fade shows mainly sideways.
void DrawShadow(QPainter& p, QRectF body) {
    QRadialGradient g(QPointF(body.center().x(), body.bottom() + 2), body.width() * 0.62);
    g.setColorAt(0, QColor(0, 0, 0, 70));
    g.setColorAt(1, QColor(0, 0, 0, 0));
    // Save and restore hand the caller back its own pen and brush.
    p.save();
    p.translate(0, 0);
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    p.drawEllipse(QPointF(body.center().x(), body.bottom() + 2), body.width() * 0.62, 6);
    p.restore();
}

// Paints one phone from back to front: shadow, body, screen, tiles, dock, keys, gloss. Many
// offsets are fixed and suit a body of about 60 by 116, so for another size scale the painter, as
// MainCover does, rather than the rectangle. The painter's pen and brush are left changed.
void DrawPhone(QPainter& p, QRectF body, const PhoneLook& look) {
    DrawShadow(p, body);
    QLinearGradient bg(body.topLeft(), body.topRight());
    bg.setColorAt(0, look.bodyTop);
    bg.setColorAt(0.5, look.bodyTop.lighter(112));
    bg.setColorAt(1, look.bodyBottom);
    p.setPen(QPen(look.bezel, 1.2));
    p.setBrush(bg);
    p.drawRoundedRect(body, look.radius, look.radius);

    // earpiece and camera
    QColor slot = look.light ? QColor(150, 150, 155) : QColor(70, 70, 78);
    p.setPen(Qt::NoPen);
    p.setBrush(slot);
    p.drawRoundedRect(QRectF(body.center().x() - 8, body.top() + 6, 16, 2.6), 1.3, 1.3);
    p.drawEllipse(QPointF(body.center().x() + 14, body.top() + 7.3), 1.6, 1.6);

    // screen with a wallpaper, status bar and a grid of app tiles
    QRectF screen(body.left() + 4.5, body.top() + 14, body.width() - 9, body.height() - 30);
    // A 60 by 116 body gives a screen of 51 by 86, which leaves 14 above it for the earpiece and
    // 16 below for the keys.
    QLinearGradient wall(screen.topLeft(), screen.bottomRight());
    wall.setColorAt(0, look.wallTop);
    wall.setColorAt(1, look.wallBottom);
    p.setBrush(wall);
    p.setPen(QPen(QColor(20, 20, 24), 1));
    p.drawRect(screen);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 60));
    p.drawRect(QRectF(screen.left(), screen.top(), screen.width(), 4));
    p.setBrush(QColor(255, 255, 255, 200));
    p.drawRect(QRectF(screen.right() - 7, screen.top() + 1, 5, 2));

    const QColor tiles[] = {QColor("#ff8a3d"), QColor("#3db0ff"), QColor("#62d26f"), QColor("#ffd23f"),
                            QColor("#ff5d73"), QColor("#9b7bff"), QColor("#2fd3c6"), QColor("#f0f0f0"),
                            QColor("#ff9ad5"), QColor("#7fd1ff"), QColor("#b4e05c"), QColor("#ffb84d")};
    // Four columns share the width with a gap of 2: a 51-wide screen gives (51 - 12) / 4 - 2 =
    // 7.75. A screen of 20 or less would make this zero or negative.
    const qreal tile = (screen.width() - 12) / 4.0 - 2;
    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 4; ++col) {
            QRectF r(screen.left() + 4 + col * (tile + 2) + 1, screen.top() + 9 + row * (tile + 5), tile,
                     tile);
            // Three rows of four use exactly the 12 colours; another row or column needs more of
            // them, or the index runs past the array.
            QColor c = tiles[row * 4 + col];
            QLinearGradient tg(r.topLeft(), r.bottomLeft());
            tg.setColorAt(0, c.lighter(120));
            tg.setColorAt(1, c);
            p.setBrush(tg);
            p.drawRoundedRect(r, 2.2, 2.2);
        }
    }
    // dock
    p.setBrush(QColor(255, 255, 255, 55));
    // The band is 6 taller than a tile, and the icons sit 3 above its lower edge, so 3 stays free
    // on both sides.
    p.drawRect(QRectF(screen.left(), screen.bottom() - tile - 6, screen.width(), tile + 6));
    for (int col = 0; col < 4; ++col) {
        QRectF r(screen.left() + 4 + col * (tile + 2) + 1, screen.bottom() - tile - 3, tile, tile);
        // Steps through the colours as 3, 8, 1, 6, giving four different tiles that do not repeat
        // the order of a grid row.
        p.setBrush(tiles[(col * 5 + 3) % 12].lighter(105));
        p.drawRoundedRect(r, 2.2, 2.2);
    }

    // three touch keys
    QColor key = look.light ? QColor(120, 120, 128) : QColor(200, 200, 210, 170);
    p.setPen(QPen(key, 1.3, Qt::SolidLine, Qt::RoundCap));
    // Half of the 16 left below the screen, so the keys sit midway in that strip.
    qreal ky = body.bottom() - 8;
    qreal cx = body.center().x();
    p.drawLine(QPointF(cx - 20, ky), QPointF(cx - 14, ky));
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRectF(cx - 2.5, ky - 2.5, 5, 5));
    // Two crossing strokes make the third key; the first is a dash and the second a square
    // outline.
    p.drawLine(QPointF(cx + 14, ky - 2), QPointF(cx + 20, ky + 2));
    p.drawLine(QPointF(cx + 14, ky + 2), QPointF(cx + 20, ky - 2));

    // gloss
    QPainterPath gloss;
    // A triangle over the upper left of the screen. It comes last so that the highlight lies over
    // the tiles as well as the wallpaper.
    gloss.moveTo(screen.topLeft());
    gloss.lineTo(screen.left() + screen.width() * 0.75, screen.top());
    gloss.lineTo(screen.left(), screen.top() + screen.height() * 0.45);
    gloss.closeSubpath();
    QLinearGradient gg(screen.topLeft(), screen.center());
    gg.setColorAt(0, QColor(255, 255, 255, 70));
    gg.setColorAt(1, QColor(255, 255, 255, 0));
    p.setPen(Qt::NoPen);
    p.setBrush(gg);
    p.drawPath(gloss);
}

QImage PhonePicture(const PhoneLook& look, qreal bodyWidth) {
    QImage image = Blank(88, 132);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // Centres the body: a width of 60 starts at 14, one of 62 at 13. The bottom edge is at 122,
    // and the shadow ends at 130, inside the 132 rows.
    QRectF body((88 - bodyWidth) / 2, 6, bodyWidth, 116);
    DrawPhone(p, body, look);
    return image;
}

// Paints onto the finished picture in place. Qt allows one active painter per image, so the
// painter that drew the phone must have ended first, as it has once PhonePicture returns.
void DrawBadge(QImage& image, const QString& text, QColor colour) {
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // In an 88-wide picture this spans 54 to 82, across the right edge of a 62-wide phone, which
    // lies at 75.
    QRectF r(image.width() - 34, 88, 28, 15);
    p.setPen(QPen(Qt::white, 1.2));
    p.setBrush(colour);
    p.drawRoundedRect(r, 7, 7);
    // The white pen set for the outline also colours the text.
    p.setFont(Font(10, true));
    p.drawText(r, Qt::AlignCenter, text);
}

QImage ToolsPicture() {
    QImage image = Blank(88, 132);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // a computer screen with a download under way, a cable down to a small phone
    QRectF monitor(6, 8, 76, 52);
    // Only the width and bottom edge of this rectangle count; it places the shadow under the small
    // phone, whose body ends at 120.
    DrawShadow(p, QRectF(20, 118, 48, 4));
    QLinearGradient frame(monitor.topLeft(), monitor.bottomLeft());
    frame.setColorAt(0, QColor(64, 68, 78));
    frame.setColorAt(1, QColor(30, 32, 38));
    p.setPen(QPen(QColor(16, 16, 20), 1));
    p.setBrush(frame);
    p.drawRoundedRect(monitor, 5, 5);
    QRectF screen = monitor.adjusted(4, 4, -4, -8);
    QLinearGradient glass(screen.topLeft(), screen.bottomRight());
    glass.setColorAt(0, QColor("#e8f7ff"));
    glass.setColorAt(1, QColor("#c4e6fb"));
    p.setPen(Qt::NoPen);
    p.setBrush(glass);
    p.drawRect(screen);
    // download arrow
    QPainterPath arrow;
    qreal cx = screen.center().x();
    // Seven points, clockwise from the shaft's top left. The tip ends at 36 and the progress bar
    // begins at 43, so the two stay apart.
    arrow.moveTo(cx - 4, screen.top() + 4);
    arrow.lineTo(cx + 4, screen.top() + 4);
    arrow.lineTo(cx + 4, screen.top() + 14);
    arrow.lineTo(cx + 10, screen.top() + 14);
    arrow.lineTo(cx, screen.top() + 24);
    arrow.lineTo(cx - 10, screen.top() + 14);
    arrow.lineTo(cx - 4, screen.top() + 14);
    arrow.closeSubpath();
    QLinearGradient ag(QPointF(0, screen.top() + 4), QPointF(0, screen.top() + 24));
    ag.setColorAt(0, QColor("#5fd36a"));
    ag.setColorAt(1, QColor("#22a34a"));
    p.setBrush(ag);
    p.drawPath(arrow);
    // progress bar
    QRectF bar(screen.left() + 6, screen.bottom() - 9, screen.width() - 12, 5);
    p.setBrush(QColor(255, 255, 255));
    p.setPen(QPen(QColor("#8bb8d6"), 0.8));
    p.drawRoundedRect(bar, 2.5, 2.5);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor("#2f9be0"));
    // The filled part lies over the full white track: 0.62 of a 56-wide bar is about 34.7.
    p.drawRoundedRect(QRectF(bar.left(), bar.top(), bar.width() * 0.62, bar.height()), 2.5, 2.5);
    // stand
    p.setBrush(QColor(50, 53, 60));
    p.drawRect(QRectF(38, 60, 12, 6));
    // The foot starts at 65 while the neck ends at 66; the overlap leaves no gap between them.
    p.drawRoundedRect(QRectF(28, 65, 32, 4), 2, 2);

    // cable
    QPainterPath cable;
    // Runs from the right end of the foot to a point inside the phone's body. The phone is painted
    // afterwards and hides that end, so the cable seems to go in behind it.
    cable.moveTo(60, 67);
    cable.cubicTo(78, 74, 76, 96, 60, 98);
    cable.cubicTo(50, 99, 44, 96, 44, 92);
    p.setPen(QPen(QColor(60, 64, 72), 3.2, Qt::SolidLine, Qt::RoundCap));
    // Without this the open path would be filled as an area, not drawn as a line.
    p.setBrush(Qt::NoBrush);
    p.drawPath(cable);

    // phone
    const PhoneLook look{QColor(44, 44, 50),
                         QColor(18, 18, 22),
                         QColor(8, 8, 10),
                         QColor("#ffb347"),
                         QColor("#ff6a3d"),
                         5,
                         false};
    // Drawn by hand because DrawPhone's fixed margins do not fit: a 26-wide body would leave a
    // 17-wide screen and a tile of (17 - 12) / 4 - 2 = -0.75.
    QRectF body(22, 74, 26, 46);
    QLinearGradient bg(body.topLeft(), body.topRight());
    bg.setColorAt(0, look.bodyTop);
    bg.setColorAt(1, look.bodyBottom);
    p.setPen(QPen(look.bezel, 1));
    p.setBrush(bg);
    p.drawRoundedRect(body, look.radius, look.radius);
    QRectF phoneScreen = body.adjusted(2.5, 6, -2.5, -7);
    QLinearGradient wall(phoneScreen.topLeft(), phoneScreen.bottomRight());
    wall.setColorAt(0, look.wallTop);
    wall.setColorAt(1, look.wallBottom);
    p.setPen(Qt::NoPen);
    p.setBrush(wall);
    p.drawRect(phoneScreen);
    // a small gear on the phone screen: it is being flashed
    p.save();
    // Moves the origin to the middle of the screen, so the teeth can be turned about (0, 0).
    p.translate(phoneScreen.center());
    p.setBrush(QColor(255, 255, 255, 230));
    QPainterPath gear;
    for (int i = 0; i < 8; ++i) {
        QPainterPath tooth;
        // A tooth reaches from 4 to 7 out from the centre and the disc has radius 5, so they
        // overlap by 1 and join without a gap.
        tooth.addRect(QRectF(-1.3, -7, 2.6, 3));
        QTransform t;
        t.rotate(i * 45);
        gear.addPath(t.map(tooth));
    }
    gear.addEllipse(QPointF(0, 0), 5, 5);
    // Merges teeth and disc into one outline. A painter path fills by the odd-even rule, so the
    // overlaps would otherwise come out as holes.
    gear = gear.simplified();
    QPainterPath axle;
    axle.addEllipse(QPointF(0, 0), 2, 2);
    // Subtracting the axle leaves a real hole through which the wallpaper shows.
    p.drawPath(gear.subtracted(axle));
    p.restore();
    return image;
}

// Layered hills and a wave: the "mountain and water" of the program's name.
void DrawLandscape(QPainter& p, QRectF area, qreal scale) {
    const struct {
        // base and amp are fractions of the area's height. The squared sine repeats every pi, so
        // freq is the number of humps across the width.
        qreal base, amp, freq, phase;
        QColor colour;
    } hills[] = {
        {0.58, 0.20, 1.6, 0.3, QColor(255, 255, 255, 38)},
        {0.70, 0.16, 2.3, 1.7, QColor(255, 255, 255, 52)},
        {0.82, 0.10, 3.1, 0.9, QColor(255, 255, 255, 70)},
    };
    p.setPen(Qt::NoPen);
    // Back to front: each nearer hill starts lower and is more opaque, and the translucent whites
    // add up where they overlap.
    for (const auto& h : hills) {
        QPainterPath path;
        path.moveTo(area.left(), area.bottom());
        for (int i = 0; i <= 200; ++i) {
            qreal x = area.left() + area.width() * i / 200.0;
            qreal u = i / 200.0;
            // The last factor stays between 0.2 and 1, so a hill lies between base - amp and base.
            // The first one in a 360-high area keeps between 136.8 and 208.8.
            qreal y =
                area.top() +
                area.height() * (h.base - h.amp * std::pow(std::sin(u * h.freq * 3.14159 + h.phase), 2) *
                                              (0.6 + 0.4 * std::sin(u * 7 + h.phase)));
            path.lineTo(x, y);
        }
        // Down to the lower right corner before closing, so the fill covers everything beneath the
        // ridge.
        path.lineTo(area.right(), area.bottom());
        path.closeSubpath();
        p.setBrush(h.colour);
        p.drawPath(path);
    }
    p.setBrush(Qt::NoBrush);
    for (int k = 0; k < 3; ++k) {
        QPainterPath wave;
        // scale affects only the waves, since the hills follow the area. At scale 1 they lie 18,
        // 29 and 40 above the bottom; at 0.4, 7.2, 11.6 and 16.
        qreal y0 = area.bottom() - (18 + k * 11) * scale;
        wave.moveTo(area.left(), y0);
        for (int i = 0; i <= 200; ++i) {
            qreal x = area.left() + area.width() * i / 200.0;
            wave.lineTo(x, y0 + 4 * scale * std::sin(i / 200.0 * 6.28318 * (3 + k) + k));
        }
        // Alpha falls 90, 68, 46 as the waves climb. The step allows five waves at most; a sixth
        // would go below zero.
        p.setPen(QPen(QColor(255, 255, 255, 90 - k * 22), 1.6 * scale));
        p.drawPath(wave);
    }
}

// The colours are fixed to the rectangle given here, not to the shape later filled, so a caller
// can show just a part of the sweep by passing a larger one.
QLinearGradient BrandGradient(QRectF r) {
    QLinearGradient g(r.topLeft(), r.bottomRight());
    g.setColorAt(0, QColor("#0f8a6c"));
    g.setColorAt(0.55, QColor("#15a37f"));
    g.setColorAt(1, QColor("#2c7fb8"));
    return g;
}

QImage Icon(int size) {
    QImage image = Blank(size, size);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // The drawing is laid out on a 64-unit grid and each coordinate is multiplied by s: size 24
    // gives 0.375, size 256 gives 4.
    qreal s = size / 64.0;
    QRectF r(2 * s, 2 * s, 60 * s, 60 * s);
    QPainterPath clip;
    clip.addRoundedRect(r, 13 * s, 13 * s);
    p.setPen(Qt::NoPen);
    p.setBrush(BrandGradient(r));
    p.drawPath(clip);
    // Keeps what follows inside the rounded tile; the waves run on to x 64 while the tile ends at
    // 62.
    p.setClipPath(clip);
    // peak
    QPainterPath peak;
    peak.moveTo(8 * s, 44 * s);
    peak.lineTo(26 * s, 16 * s);
    peak.lineTo(34 * s, 28 * s);
    peak.lineTo(40 * s, 21 * s);
    peak.lineTo(58 * s, 44 * s);
    peak.closeSubpath();
    p.setBrush(QColor(255, 255, 255, 235));
    p.drawPath(peak);
    QPainterPath snow;
    // The cap shares the peak's summit, and its lower corners follow the slopes: at y 23 the left
    // slope is at 26 - 18 * 7 / 28 = 21.5. Move the peak and these points must move too.
    snow.moveTo(21.5 * s, 23 * s);
    snow.lineTo(26 * s, 16 * s);
    snow.lineTo(30.5 * s, 23 * s);
    snow.lineTo(26 * s, 21 * s);
    snow.closeSubpath();
    p.setBrush(QColor("#bfe9dc"));
    p.drawPath(snow);
    // water
    for (int k = 0; k < 2; ++k) {
        QPainterPath wave;
        // The waves lie at 49 and 56. With a swing of 2.2 and half the pen the upper one stays
        // below 45, clear of the peak's base at 44.
        qreal y0 = (49 + k * 7) * s;
        wave.moveTo(4 * s, y0);
        for (int i = 0; i <= 60; ++i)
            wave.lineTo((4 + i) * s, y0 + 2.2 * s * std::sin(i / 60.0 * 6.28318 * 2 + k));
        p.setPen(QPen(QColor(255, 255, 255, 230 - k * 70), 2.6 * s, Qt::SolidLine, Qt::RoundCap));
        p.setBrush(Qt::NoBrush);
        p.drawPath(wave);
    }
    p.setClipping(false);
    p.setPen(QPen(QColor(255, 255, 255, 60), 1 * s));
    p.setBrush(Qt::NoBrush);
    // Inset by half the pen's width, so the rim falls wholly inside the tile.
    p.drawRoundedRect(r.adjusted(0.5 * s, 0.5 * s, -0.5 * s, -0.5 * s), 13 * s, 13 * s);
    return image;
}

QImage MainCover() {
    QImage image(760, 360, QImage::Format_ARGB32_Premultiplied);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    QRectF r(0, 0, 760, 360);
    // This opaque fill covers the whole image and stands in for the clearing that Blank does.
    p.fillRect(r, BrandGradient(r));
    QRadialGradient glow(QPointF(230, 120), 320);
    glow.setColorAt(0, QColor(255, 255, 255, 60));
    glow.setColorAt(1, QColor(255, 255, 255, 0));
    p.fillRect(r, glow);
    DrawLandscape(p, r, 1.0);

    p.drawImage(QPointF(64, 72), Icon(96));
    p.setPen(Qt::white);
    p.setFont(Font(64, true));
    // QString reads these literals as UTF-8, so the file must stay in that encoding.
    p.drawText(QRectF(180, 62, 360, 90), Qt::AlignLeft | Qt::AlignVCenter, "澜岳");
    p.setFont(Font(19));
    p.setPen(QColor(255, 255, 255, 235));
    p.drawText(QRectF(184, 150, 360, 32), Qt::AlignLeft | Qt::AlignVCenter, "官方 ROM 同步下载 · 刷机助手");
    p.setFont(Font(14));
    p.setPen(QColor(255, 255, 255, 200));
    p.drawText(QRectF(186, 186, 420, 24), Qt::AlignLeft | Qt::AlignVCenter,
               "小米1/1S · 小米2/2S · 小米2A · 小米3 · 红米");

    // three phones fanned out on the right
    const PhoneLook looks[] = {
        {QColor(40, 40, 46), QColor(20, 20, 24), QColor(10, 10, 12), QColor("#ff9a44"), QColor("#fc6076"), 9,
         false},
        {QColor(235, 236, 238), QColor(205, 207, 212), QColor(160, 160, 166), QColor("#43e97b"),
         QColor("#38f9d7"), 9, true},
        {QColor(60, 62, 70), QColor(30, 31, 36), QColor(12, 12, 14), QColor("#4facfe"), QColor("#7b5cff"), 10,
         false},
    };
    const qreal angles[] = {-14, 0, 14};
    const QPointF centres[] = {QPointF(590, 204), QPointF(650, 182), QPointF(710, 204)};
    // The middle phone comes last to lie on top. Centres are 60 apart and bodies 62 * 1.05 = 65.1
    // wide, so neighbours overlap.
    for (int i : {0, 2, 1}) {
        p.save();
        // Move, turn, then scale: the body is given around (0, 0), so each phone turns about its
        // own centre. In another order the position would be turned or scaled as well.
        p.translate(centres[i]);
        p.rotate(angles[i]);
        p.scale(1.05, 1.05);
        DrawPhone(p, QRectF(-31, -58, 62, 116), looks[i]);
        p.restore();
    }

    p.setFont(Font(13));
    p.setPen(QColor(255, 255, 255, 210));
    p.drawText(QRectF(0, 318, 744, 28), Qt::AlignRight | Qt::AlignVCenter, "墨川出品，必属精品");
    return image;
}

QImage StripCover() {
    QImage image(220, 40, QImage::Format_ARGB32_Premultiplied);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QRectF r(0, 0, 220, 40);
    // The gradient is spread over the main cover's size, so this strip shows only its first
    // quarter or so, all before the 0.55 stop, and the blue end stays out.
    p.fillRect(r, BrandGradient(QRectF(0, 0, 760, 360)));
    // (40 - 24) / 2 = 8 centres the icon in the strip's height.
    p.drawImage(QPointF(10, 8), Icon(24));
    p.setPen(Qt::white);
    p.setFont(Font(13));
    p.drawText(QRectF(42, 0, 172, 40), Qt::AlignLeft | Qt::AlignVCenter, "正在为你准备最新 ROM…");
    return image;
}

QImage AboutBackground() {
    QImage image(230, 124, QImage::Format_ARGB32_Premultiplied);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QRectF r(0, 0, 230, 124);
    QLinearGradient paper(r.topLeft(), r.bottomLeft());
    paper.setColorAt(0, QColor("#f7fbf9"));
    paper.setColorAt(1, QColor("#e3f1eb"));
    p.fillRect(r, paper);
    QRectF band(0, 0, 230, 52);
    p.fillRect(band, BrandGradient(QRectF(0, 0, 230, 124)));
    p.save();
    // The clip holds the landscape to the band and must be lifted again by the restore: the rule
    // drawn later at y 90 lies below the band's end at 52 and would vanish.
    p.setClipRect(band);
    DrawLandscape(p, band, 0.4);
    p.restore();
    p.drawImage(QPointF(14, 10), Icon(32));
    p.setPen(Qt::white);
    p.setFont(Font(18, true));
    p.drawText(QRectF(56, 6, 170, 26), Qt::AlignLeft | Qt::AlignVCenter, "澜岳");
    p.setFont(Font(11));
    p.drawText(QRectF(56, 28, 170, 18), Qt::AlignLeft | Qt::AlignVCenter, "小米手机 ROM 同步下载");
    p.setPen(QPen(QColor("#b9dccd"), 1));
    p.drawLine(QPointF(16, 90), QPointF(214, 90));
    return image;
}

QImage LauncherPicture() {
    QImage image(255, 64, QImage::Format_ARGB32_Premultiplied);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QRectF r(0, 0, 255, 64);
    p.fillRect(r, BrandGradient(r));
    // Half scale keeps the three waves within the lowest 22 or so of the 64 rows.
    DrawLandscape(p, r, 0.5);
    p.drawImage(QPointF(12, 12), Icon(40));
    p.setPen(Qt::white);
    p.setFont(Font(20, true));
    p.drawText(QRectF(62, 8, 190, 28), Qt::AlignLeft | Qt::AlignVCenter, "澜岳");
    p.setFont(Font(12));
    p.setPen(QColor(255, 255, 255, 225));
    p.drawText(QRectF(62, 34, 190, 20), Qt::AlignLeft | Qt::AlignVCenter, "正在检查新版本…");
    return image;
}

QImage ContactIcon() {
    QImage image = Blank(24, 24);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath bubble;
    bubble.addRoundedRect(QRectF(2, 3, 20, 14), 5, 5);
    QPainterPath tail;
    tail.moveTo(6, 15);
    tail.lineTo(5, 21);
    tail.lineTo(11, 16);
    tail.closeSubpath();
    // The tail's top lies inside the bubble, so uniting them gives one outline with no line across
    // the join.
    bubble = bubble.united(tail);
    QLinearGradient g(QPointF(0, 3), QPointF(0, 21));
    g.setColorAt(0, QColor("#4fc3f7"));
    g.setColorAt(1, QColor("#1e88e5"));
    p.setPen(QPen(QColor("#1565c0"), 1));
    p.setBrush(g);
    p.drawPath(bubble);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    // Centres fall at 7.5, 12 and 16.5, even about the bubble's middle at (12, 10).
    for (int i = 0; i < 3; ++i) p.drawEllipse(QPointF(7.5 + i * 4.5, 10), 1.4, 1.4);
    return image;
}

}  // namespace

int main(int argc, char** argv) {
    // Must exist before any text is drawn, since Qt's fonts depend on it. It also removes the
    // options it knows from argc and argv, so the folder is looked for only afterwards.
    QGuiApplication app(argc, argv);
    // The default is relative to the working directory, so without an argument the program has to
    // be started from the project's root.
    QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : "src/gui/look/resources/pictures";
    // Creates missing parents too and accepts a folder that is already there.
    QDir().mkpath(folder);

    const PhoneLook mi1{QColor(44, 44, 50),
                        QColor(18, 18, 22),
                        QColor(8, 8, 10),
                        QColor("#ffb347"),
                        QColor("#ff6a3d"),
                        11,
                        false};
    const PhoneLook mi2{QColor(36, 38, 44),
                        QColor(14, 15, 18),
                        QColor(6, 6, 8),
                        QColor("#4facfe"),
                        QColor("#00c6fb"),
                        9,
                        false};
    // A pale body needs the last field true, or the slot and keys take the tones meant for dark
    // phones.
    const PhoneLook mi2a{QColor(246, 246, 248),
                         QColor(214, 216, 222),
                         QColor(168, 170, 178),
                         QColor("#43e97b"),
                         QColor("#1fb5a9"),
                         9,
                         true};
    const PhoneLook mi3{QColor(96, 100, 110),
                        QColor(52, 55, 62),
                        QColor(30, 31, 36),
                        QColor("#7b5cff"),
                        QColor("#4facfe"),
                        6,
                        false};
    const PhoneLook redmiCm{QColor(70, 72, 80),
                            QColor(40, 41, 46),
                            QColor(20, 20, 24),
                            QColor("#ff5858"),
                            QColor("#f09819"),
                            8,
                            false};
    const PhoneLook redmiCu{QColor(244, 244, 246),
                            QColor(212, 213, 218),
                            QColor(170, 170, 176),
                            QColor("#ff5858"),
                            QColor("#c850c0"),
                            8,
                            true};

    // The second argument changes only the body's width; each phone picture stays 88 by 132.
    Save(PhonePicture(mi1, 60), folder, "phone_mi1.png");
    Save(PhonePicture(mi2, 60), folder, "phone_mi2.png");
    Save(PhonePicture(mi2a, 60), folder, "phone_mi2a.png");
    Save(PhonePicture(mi3, 62), folder, "phone_mi3.png");
    // Kept in a variable because the badge is painted into it and has to be there before Save.
    QImage cm = PhonePicture(redmiCm, 62);
    DrawBadge(cm, "移动", QColor("#1a8fe3"));
    Save(cm, folder, "phone_redmi_cm.png");
    QImage cu = PhonePicture(redmiCu, 62);
    DrawBadge(cu, "联通", QColor("#e8463a"));
    Save(cu, folder, "phone_redmi_cu.png");
    Save(ToolsPicture(), folder, "tools.png");
    Save(MainCover(), folder, "cover_main.png");
    Save(StripCover(), folder, "cover_strip.png");
    Save(AboutBackground(), folder, "about.png");
    Save(LauncherPicture(), folder, "launcher.png");
    Save(Icon(64), folder, "lanyue.png");
    // Drawn anew at four times the grid, not enlarged from the 64 picture, so its edges stay
    // sharp.
    Save(Icon(256), folder, "lanyue_256.png");
    Save(ContactIcon(), folder, "contact.png");
    return 0;
}
