// zolvent-mkresources: writes the pictures and the documents of the program folder.
//
//   zolvent-mkresources --docs <folder of the Markdown sources> --out <program folder>
//
// Every picture is drawn here with QPainter; every document is made from its Markdown
// source in docs/ (the file named like the document, with ".md"): PDF through QTextDocument
// and QPdfWriter, DOCX as a small WordprocessingML package in a ZIP written here. The
// output is the same, byte for byte, from one run to the next on the same machine.

#include "core/error.h"
#include "core/program_folder.h"
#include "core/resources.h"
#include "core/text_file.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHashFunctions>
#include <QImage>
#include <QLinearGradient>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPainterPath>
#include <QPdfWriter>
#include <QRadialGradient>
#include <QRegularExpression>
#include <QTextDocument>
#include <QtEndian>

#include <algorithm>
#include <array>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

using zolvent::core::writeFileAtomic;

// ---------------------------------------------------------------------------------------
// Pictures
// ---------------------------------------------------------------------------------------

// Icons are drawn on a 48 x 48 grid and scaled to the size asked for.
constexpr int kIconSize = 48;
constexpr int kJpegQuality = 90;

const QColor kBlueDark(0x2a, 0x5d, 0xb0);
const QColor kBlueLight(0x4a, 0x90, 0xe2);
const QColor kNavy(0x1a, 0x3a, 0x6e);

using Glyph = std::function<void(QPainter&)>;

QLinearGradient vertical(qreal top, qreal bottom, const QColor& a, const QColor& b) {
    QLinearGradient g(0, top, 0, bottom);
    g.setColorAt(0, a);
    g.setColorAt(1, b);
    return g;
}

// A JPEG has no transparency: its icons sit on a light rounded button over white.
void buttonTile(QPainter& p) {
    p.fillRect(QRectF(0, 0, kIconSize, kIconSize), Qt::white);
    p.setPen(QPen(QColor(0x9f, 0xb8, 0xd8), 1.2));
    p.setBrush(vertical(2, 46, QColor(0xf7, 0xfa, 0xfe), QColor(0xd6, 0xe4, 0xf5)));
    p.drawRoundedRect(QRectF(2.5, 2.5, 43, 43), 8, 8);
}

QImage renderIcon(int size, bool tile, const Glyph& glyph) {
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(qreal(size) / kIconSize, qreal(size) / kIconSize);
    if (tile)
        buttonTile(p);
    glyph(p);
    p.end();
    return image;
}

void mirrored(QPainter& p, const Glyph& glyph) {
    p.save();
    p.translate(kIconSize, 0);
    p.scale(-1, 1);
    glyph(p);
    p.restore();
}

// Navigation: a blue triangle pointing right, with a bar for "last".
void arrowRight(QPainter& p, bool bar) {
    p.setPen(QPen(kNavy, 1.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(vertical(12, 36, kBlueLight, kBlueDark));
    const qreal shift = bar ? -3 : 0;
    const QPointF tri[] = {{17 + shift, 12}, {34 + shift, 24}, {17 + shift, 36}};
    p.drawPolygon(tri, 3);
    if (bar)
        p.drawRoundedRect(QRectF(33, 12, 4.5, 24), 1, 1);
}

void drawHome(QPainter& p) {
    p.setPen(QPen(QColor(0x5a, 0x3e, 0x1b), 1.2));
    p.setBrush(vertical(22, 40, QColor(0xfb, 0xf1, 0xdc), QColor(0xe8, 0xd2, 0xa8)));
    p.drawRect(QRectF(13, 22, 22, 17));
    p.setBrush(QColor(0x8b, 0x5a, 0x2b));
    p.drawRect(QRectF(21, 29, 6, 10));
    p.setBrush(QColor(0xbf, 0xdc, 0xf5));
    p.drawRect(QRectF(28.5, 25, 4.5, 4.5));
    p.setPen(QPen(QColor(0x8e, 0x24, 0x1a), 1.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(vertical(8, 24, QColor(0xe7, 0x4c, 0x3c), QColor(0xb0, 0x2e, 0x22)));
    const QPointF roof[] = {{8, 24}, {24, 9}, {40, 24}};
    p.drawPolygon(roof, 3);
    p.setBrush(QColor(0x7f, 0x8c, 0x8d));
    p.setPen(Qt::NoPen);
    p.drawRect(QRectF(31, 11, 4, 8));
}

// An open door on the right of the grid; the login and exit icons put an arrow beside it.
void drawDoor(QPainter& p) {
    p.setPen(QPen(QColor(0x4d, 0x4d, 0x4d), 1.2));
    p.setBrush(QColor(0xec, 0xf0, 0xf1));
    p.drawRect(QRectF(25, 8, 15, 32));
    p.setBrush(vertical(8, 40, QColor(0xa0, 0x6a, 0x35), QColor(0x6e, 0x45, 0x1f)));
    const QPointF leaf[] = {{25, 8}, {34, 11}, {34, 43}, {25, 40}};
    p.drawPolygon(leaf, 4);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xf1, 0xc4, 0x0f));
    p.drawEllipse(QPointF(31.5, 26), 1.3, 1.3);
}

// A block arrow pointing right, from x0 to x1, centred on y = 24.
void drawBlockArrow(QPainter& p, qreal x0, qreal x1, const QColor& light, const QColor& dark) {
    const qreal neck = x1 - 12;
    const QPointF arrow[] = {{x0, 21}, {neck, 21}, {neck, 15}, {x1, 24}, {neck, 33}, {neck, 27}, {x0, 27}};
    p.setPen(QPen(dark, 1.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(vertical(15, 33, light, dark));
    p.drawPolygon(arrow, 7);
}

void drawPerson(QPainter& p, QPointF head, qreal scale, const QColor& light, const QColor& dark) {
    p.setPen(QPen(dark.darker(130), 1.1));
    p.setBrush(vertical(head.y() - 7 * scale, head.y() + 24 * scale, light, dark));
    p.drawEllipse(head, 6.5 * scale, 6.5 * scale);
    QPainterPath body;
    const qreal top = head.y() + 8.5 * scale;
    const qreal half = 11 * scale;
    body.moveTo(head.x() - half, head.y() + 23 * scale);
    body.cubicTo(head.x() - half, top, head.x() - 4 * scale, top, head.x(), top);
    body.cubicTo(head.x() + 4 * scale, top, head.x() + half, top, head.x() + half, head.y() + 23 * scale);
    body.closeSubpath();
    p.drawPath(body);
}

// Login: a green arrow going in through the door.
void drawLogin(QPainter& p) {
    drawDoor(p);
    drawBlockArrow(p, 5, 27, QColor(0x4c, 0xc7, 0x68), QColor(0x1e, 0x7e, 0x34));
}

// Exit: the door on the left, a red arrow leaving it.
void drawExit(QPainter& p) {
    mirrored(p, drawDoor);
    drawBlockArrow(p, 17, 43, QColor(0xf0, 0x5a, 0x68), QColor(0xa7, 0x1d, 0x2a));
}

void drawPadlock(QPainter& p) {
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(0x7f, 0x8c, 0x8d), 4.5, Qt::SolidLine, Qt::FlatCap));
    QPainterPath shackle;
    shackle.moveTo(16, 24);
    shackle.lineTo(16, 17);
    shackle.arcTo(QRectF(16, 8, 16, 18), 180, -180);
    shackle.lineTo(32, 24);
    p.drawPath(shackle);
    p.setPen(QPen(QColor(0x9a, 0x6b, 0x05), 1.2));
    p.setBrush(vertical(22, 42, QColor(0xf9, 0xd2, 0x5c), QColor(0xd4, 0x9b, 0x12)));
    p.drawRoundedRect(QRectF(11, 22, 26, 19), 3.5, 3.5);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x3b, 0x2a, 0x05));
    p.drawEllipse(QPointF(24, 30), 2.8, 2.8);
    p.drawRect(QRectF(23, 30, 2, 6.5));
}

void drawKey(QPainter& p) {
    p.save();
    p.translate(24, 24);
    p.rotate(-40);
    p.translate(-24, -24);
    const QColor edge(0x9a, 0x6b, 0x05);
    p.setPen(QPen(edge, 1.2));
    p.setBrush(vertical(14, 34, QColor(0xfb, 0xd8, 0x6a), QColor(0xd4, 0x9b, 0x12)));
    QPainterPath key;
    key.addEllipse(QPointF(13, 24), 9, 9);
    key.addRect(QRectF(20, 21.5, 23, 5));
    key.addRect(QRectF(34, 26, 3.5, 6));
    key.addRect(QRectF(39.5, 26, 3.5, 8));
    key = key.simplified();
    QPainterPath hole;
    hole.addEllipse(QPointF(10.5, 24), 3, 3);
    p.drawPath(key.subtracted(hole));
    p.restore();
}

void drawTick(QPainter& p) {
    QRadialGradient g(QPointF(19, 17), 26);
    g.setColorAt(0, QColor(0x5c, 0xd6, 0x7a));
    g.setColorAt(1, QColor(0x1e, 0x7e, 0x34));
    p.setPen(QPen(QColor(0x17, 0x63, 0x29), 1.2));
    p.setBrush(g);
    p.drawEllipse(QPointF(24, 24), 20, 20);
    p.setPen(QPen(Qt::white, 5.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    const QPointF tick[] = {{14, 25}, {21, 32}, {34, 17}};
    p.drawPolyline(tick, 3);
}

void drawGear(QPainter& p) {
    QPainterPath gear;
    gear.addEllipse(QPointF(24, 24), 12.5, 12.5);
    for (int i = 0; i < 8; ++i) {
        QTransform t;
        t.translate(24, 24);
        t.rotate(i * 45.0);
        QPainterPath tooth;
        tooth.addRoundedRect(QRectF(-3.6, -19, 7.2, 9), 1.5, 1.5);
        gear = gear.united(t.map(tooth));
    }
    QPainterPath hole;
    hole.addEllipse(QPointF(24, 24), 5, 5);
    gear = gear.subtracted(hole);
    QRadialGradient g(QPointF(20, 18), 24);
    g.setColorAt(0, QColor(0xc8, 0xd0, 0xd8));
    g.setColorAt(1, QColor(0x5d, 0x6d, 0x7e));
    p.setPen(QPen(QColor(0x3c, 0x48, 0x54), 1.2));
    p.setBrush(g);
    p.drawPath(gear);
}

void drawMagnifier(QPainter& p) {
    p.setPen(QPen(QColor(0x4a, 0x32, 0x1a), 6.5, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(28.5, 28.5), QPointF(39, 39));
    QRadialGradient glass(QPointF(17, 16), 13);
    glass.setColorAt(0, QColor(0xff, 0xff, 0xff, 230));
    glass.setColorAt(1, QColor(0xa8, 0xcf, 0xf2, 200));
    p.setBrush(glass);
    p.setPen(QPen(kBlueDark, 4));
    p.drawEllipse(QPointF(20, 20), 11, 11);
}

void drawUsers(QPainter& p) {
    drawPerson(p, QPointF(30, 13), 0.95, QColor(0x9c, 0xc4, 0xf0), QColor(0x4a, 0x78, 0xb8));
    drawPerson(p, QPointF(18, 18), 1.05, kBlueLight, kBlueDark);
}

void drawNotepad(QPainter& p) {
    p.setPen(QPen(QColor(0xb3, 0x8f, 0x1f), 1.2));
    p.setBrush(vertical(8, 44, QColor(0xff, 0xf8, 0xc4), QColor(0xf7, 0xe3, 0x7a)));
    p.drawRoundedRect(QRectF(9, 8, 28, 35), 2.5, 2.5);
    p.setPen(QPen(QColor(0x7a, 0xa6, 0xd6), 1.2));
    for (int y = 17; y <= 37; y += 5)
        p.drawLine(QPointF(13, y), QPointF(33, y));
    p.setPen(QPen(QColor(0x55, 0x55, 0x55), 1.6));
    p.setBrush(Qt::NoBrush);
    for (int x = 14; x <= 32; x += 6)
        p.drawArc(QRectF(x - 2, 4.5, 4, 7), 0, 180 * 16 + 90 * 16);
    // A pencil across the corner.
    p.save();
    p.translate(36, 30);
    p.rotate(45);
    p.setPen(QPen(QColor(0x8a, 0x4b, 0x08), 1));
    p.setBrush(QColor(0xf3, 0x9c, 0x12));
    p.drawRect(QRectF(-2.5, -13, 5, 17));
    p.setBrush(QColor(0xf5, 0xd6, 0xa8));
    const QPointF tip[] = {{-2.5, 4}, {2.5, 4}, {0, 10}};
    p.drawPolygon(tip, 3);
    p.setBrush(QColor(0xe9, 0x8f, 0xa0));
    p.drawRect(QRectF(-2.5, -16, 5, 3));
    p.restore();
}

// The site's little icon: a cross dog's face.
void drawDog(QPainter& p) {
    const QColor edge(0x4a, 0x2c, 0x12);
    p.setPen(QPen(edge, 1.2));
    p.setBrush(QColor(0x6b, 0x3f, 0x1d));
    p.save();
    p.translate(11, 17);
    p.rotate(20);
    p.drawEllipse(QPointF(0, 4), 6, 12);
    p.restore();
    p.save();
    p.translate(37, 17);
    p.rotate(-20);
    p.drawEllipse(QPointF(0, 4), 6, 12);
    p.restore();
    QRadialGradient head(QPointF(20, 18), 24);
    head.setColorAt(0, QColor(0xe0, 0xa2, 0x62));
    head.setColorAt(1, QColor(0xb5, 0x73, 0x34));
    p.setBrush(head);
    p.drawEllipse(QPointF(24, 25), 16, 17);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xf6, 0xe3, 0xc8));
    p.drawEllipse(QPointF(24, 33), 9, 7);
    p.setBrush(Qt::black);
    p.drawEllipse(QPointF(18, 23), 2.6, 2.6);
    p.drawEllipse(QPointF(30, 23), 2.6, 2.6);
    p.drawEllipse(QPointF(24, 30), 3.5, 2.5);
    p.setBrush(Qt::white);
    p.drawEllipse(QPointF(18.8, 22.2), 0.9, 0.9);
    p.drawEllipse(QPointF(30.8, 22.2), 0.9, 0.9);
    p.setPen(QPen(edge, 2.2, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(14, 17), QPointF(21, 20)); // frowning brows
    p.drawLine(QPointF(34, 17), QPointF(27, 20));
    p.setPen(QPen(edge, 1.4, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    p.drawArc(QRectF(19, 34, 10, 6), 20 * 16, 140 * 16); // a scowl
}

// The background of the generated pages: a soft blue panel.
QImage renderBackground() {
    constexpr int w = 1024, h = 768;
    QImage image(w, h, QImage::Format_RGB32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient base(0, 0, w, h);
    base.setColorAt(0, QColor(0xf2, 0xf7, 0xfd));
    base.setColorAt(0.55, QColor(0xd9, 0xe7, 0xf6));
    base.setColorAt(1, QColor(0xb9, 0xd0, 0xec));
    p.fillRect(image.rect(), base);
    // Two broad light waves across the panel.
    for (int i = 0; i < 2; ++i) {
        QPainterPath wave;
        const qreal y0 = 430 + i * 120;
        wave.moveTo(0, y0);
        wave.cubicTo(w * 0.3, y0 - 160, w * 0.6, y0 + 120, w, y0 - 90);
        wave.lineTo(w, h);
        wave.lineTo(0, h);
        wave.closeSubpath();
        p.fillPath(wave, QColor(255, 255, 255, i == 0 ? 70 : 50));
    }
    // Soft round glows.
    const struct {
        qreal x, y, r;
        int alpha;
    } glows[] = {{180, 140, 260, 90}, {860, 220, 200, 60}, {700, 640, 320, 45}};
    for (const auto& g : glows) {
        QRadialGradient rg(QPointF(g.x, g.y), g.r);
        rg.setColorAt(0, QColor(255, 255, 255, g.alpha));
        rg.setColorAt(1, QColor(255, 255, 255, 0));
        p.setPen(Qt::NoPen);
        p.setBrush(rg);
        p.drawEllipse(QPointF(g.x, g.y), g.r, g.r);
    }
    // A thin frame, as of a panel.
    p.setPen(QPen(QColor(0x2a, 0x5d, 0xb0, 60), 6));
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRectF(3, 3, w - 6, h - 6));
    p.end();
    return image;
}

QByteArray encodeImage(const QImage& image, const char* format, int quality = -1) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, format, quality))
        throw zolvent::core::IoError(QStringLiteral("Impossibile codificare l'immagine in %1")
                                         .arg(QString::fromLatin1(format)));
    return bytes;
}

// A JPEG carries no alpha: flatten on white first.
QByteArray encodeJpeg(const QImage& image) {
    QImage flat(image.size(), QImage::Format_RGB32);
    flat.fill(Qt::white);
    QPainter p(&flat);
    p.drawImage(0, 0, image);
    p.end();
    return encodeImage(flat, "JPG", kJpegQuality);
}

// A Windows icon file with one 32-bit DIB entry per size (the layout every reader knows:
// ICONDIR, ICONDIRENTRY[n], then for each entry a BITMAPINFOHEADER with twice the height,
// the BGRA rows bottom-up and the 1-bit AND mask, rows padded to 32 bits).
QByteArray encodeIco(const std::vector<QImage>& images) {
    auto le16 = [](QByteArray& b, quint16 v) {
        char c[2];
        qToLittleEndian(v, c);
        b.append(c, 2);
    };
    auto le32 = [](QByteArray& b, quint32 v) {
        char c[4];
        qToLittleEndian(v, c);
        b.append(c, 4);
    };
    std::vector<QByteArray> bodies;
    for (const QImage& source : images) {
        const QImage img = source.convertToFormat(QImage::Format_ARGB32);
        const int w = img.width(), h = img.height();
        QByteArray b;
        le32(b, 40);        // biSize
        le32(b, quint32(w)); // biWidth
        le32(b, quint32(h * 2)); // biHeight: colour rows and mask rows
        le16(b, 1);         // biPlanes
        le16(b, 32);        // biBitCount
        le32(b, 0);         // biCompression: BI_RGB
        le32(b, 0);         // biSizeImage
        le32(b, 0);
        le32(b, 0);
        le32(b, 0);
        le32(b, 0);
        for (int y = h - 1; y >= 0; --y) {
            const QRgb* row = reinterpret_cast<const QRgb*>(img.constScanLine(y));
            for (int x = 0; x < w; ++x) {
                b.append(char(qBlue(row[x])));
                b.append(char(qGreen(row[x])));
                b.append(char(qRed(row[x])));
                b.append(char(qAlpha(row[x])));
            }
        }
        const int maskStride = ((w + 31) / 32) * 4;
        for (int y = h - 1; y >= 0; --y) {
            const QRgb* row = reinterpret_cast<const QRgb*>(img.constScanLine(y));
            QByteArray mask(maskStride, '\0');
            for (int x = 0; x < w; ++x) {
                if (qAlpha(row[x]) == 0)
                    mask[x / 8] = char(mask[x / 8] | (0x80 >> (x % 8)));
            }
            b.append(mask);
        }
        bodies.push_back(b);
    }
    QByteArray out;
    le16(out, 0);                       // reserved
    le16(out, 1);                       // type: icon
    le16(out, quint16(images.size()));  // count
    quint32 offset = 6 + 16 * quint32(images.size());
    for (size_t i = 0; i < images.size(); ++i) {
        const int w = images[i].width(), h = images[i].height();
        out.append(char(w >= 256 ? 0 : w));
        out.append(char(h >= 256 ? 0 : h));
        out.append(char(0)); // palette colours
        out.append(char(0)); // reserved
        le16(out, 1);        // planes
        le16(out, 32);       // bits per pixel
        le32(out, quint32(bodies[i].size()));
        le32(out, offset);
        offset += quint32(bodies[i].size());
    }
    for (const QByteArray& b : bodies)
        out.append(b);
    return out;
}

struct Picture {
    const char16_t* name;
    std::function<QByteArray()> make;
};

QByteArray jpegIcon(const Glyph& g) { return encodeJpeg(renderIcon(kIconSize, true, g)); }
QByteArray pngIcon(const Glyph& g) { return encodeImage(renderIcon(kIconSize, false, g), "PNG"); }

const std::vector<Picture>& pictures() {
    static const std::vector<Picture> list = {
        {u"BADDOG.ICO",
         [] {
             return encodeIco({renderIcon(48, false, drawDog), renderIcon(32, false, drawDog),
                               renderIcon(16, false, drawDog)});
         }},
        {u"appunti.png", [] { return pngIcon(drawNotepad); }},
        {u"Avanti.jpg", [] { return jpegIcon([](QPainter& p) { arrowRight(p, false); }); }},
        {u"home.jpg", [] { return jpegIcon(drawHome); }},
        {u"login.jpg", [] { return jpegIcon(drawLogin); }},
        {u"MyPass.png", [] { return pngIcon(drawKey); }},
        {u"ok.png", [] { return pngIcon(drawTick); }},
        {u"opzioni.jpg", [] { return jpegIcon(drawGear); }},
        {u"password.jpg", [] { return jpegIcon(drawPadlock); }},
        {u"Precedente.jpg",
         [] { return jpegIcon([](QPainter& p) { mirrored(p, [](QPainter& q) { arrowRight(q, false); }); }); }},
        {u"Primo.jpg",
         [] { return jpegIcon([](QPainter& p) { mirrored(p, [](QPainter& q) { arrowRight(q, true); }); }); }},
        {u"Rettangolo.jpg", [] { return encodeImage(renderBackground(), "JPG", kJpegQuality); }},
        {u"Ricerca.jpg", [] { return jpegIcon(drawMagnifier); }},
        {u"Ultimo.jpg", [] { return jpegIcon([](QPainter& p) { arrowRight(p, true); }); }},
        {u"uscita.png", [] { return pngIcon(drawExit); }},
        {u"users.png", [] { return pngIcon(drawUsers); }},
    };
    return list;
}

// ---------------------------------------------------------------------------------------
// ZIP container (stored entries), enough for an Office package
// ---------------------------------------------------------------------------------------

quint32 crc32(const QByteArray& data) {
    static const std::array<quint32, 256> table = [] {
        std::array<quint32, 256> t{};
        for (quint32 i = 0; i < 256; ++i) {
            quint32 c = i;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[i] = c;
        }
        return t;
    }();
    quint32 c = 0xFFFFFFFFu;
    for (char ch : data)
        c = table[(c ^ quint8(ch)) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

class ZipWriter {
public:
    void add(const QString& name, const QByteArray& data) { entries_.push_back({name.toUtf8(), data}); }

    QByteArray finish() const {
        QByteArray out, central;
        for (const Entry& e : entries_) {
            const quint32 offset = quint32(out.size());
            const quint32 crc = crc32(e.data);
            // Local file header.
            put32(out, 0x04034b50);
            put16(out, 20);          // version needed: 2.0
            put16(out, 0);           // flags
            put16(out, 0);           // method: stored
            put16(out, 0);           // time 00:00
            put16(out, kDosDate);    // date
            put32(out, crc);
            put32(out, quint32(e.data.size()));
            put32(out, quint32(e.data.size()));
            put16(out, quint16(e.name.size()));
            put16(out, 0);           // extra length
            out.append(e.name);
            out.append(e.data);
            // Central directory record.
            put32(central, 0x02014b50);
            put16(central, 20);      // made by
            put16(central, 20);      // needed
            put16(central, 0);
            put16(central, 0);
            put16(central, 0);
            put16(central, kDosDate);
            put32(central, crc);
            put32(central, quint32(e.data.size()));
            put32(central, quint32(e.data.size()));
            put16(central, quint16(e.name.size()));
            put16(central, 0);       // extra
            put16(central, 0);       // comment
            put16(central, 0);       // disk
            put16(central, 0);       // internal attributes
            put32(central, 0);       // external attributes
            put32(central, offset);
            central.append(e.name);
        }
        const quint32 centralOffset = quint32(out.size());
        out.append(central);
        put32(out, 0x06054b50);
        put16(out, 0);
        put16(out, 0);
        put16(out, quint16(entries_.size()));
        put16(out, quint16(entries_.size()));
        put32(out, quint32(central.size()));
        put32(out, centralOffset);
        put16(out, 0);
        return out;
    }

private:
    // A fixed date, 1 January 2026, keeps the package identical between builds.
    static constexpr quint16 kDosDate = quint16(((2026 - 1980) << 9) | (1 << 5) | 1);
    struct Entry {
        QByteArray name;
        QByteArray data;
    };
    static void put16(QByteArray& b, quint16 v) {
        char c[2];
        qToLittleEndian(v, c);
        b.append(c, 2);
    }
    static void put32(QByteArray& b, quint32 v) {
        char c[4];
        qToLittleEndian(v, c);
        b.append(c, 4);
    }
    std::vector<Entry> entries_;
};

// ---------------------------------------------------------------------------------------
// Documents
// ---------------------------------------------------------------------------------------

// The Markdown the sources use: "#" title, "##"/"###" headings, paragraphs, "-" bullets,
// "1." numbered items, ``` code blocks, and **bold** and `code` inside a line.
struct Block {
    enum Kind { Title, Heading1, Heading2, Paragraph, Bullet, Numbered, Code } kind;
    QString text;   // inline markup kept
    QString number; // for Numbered: "1."
};

std::vector<Block> parseMarkdown(const QString& source) {
    std::vector<Block> blocks;
    const QStringList lines = source.split(u'\n');
    bool inCode = false;
    qsizetype open = -1; // the paragraph or list item that continuation lines extend
    static const QRegularExpression numbered(QStringLiteral("^(\\d+\\.)\\s+(.*)$"));
    for (QString line : lines) {
        if (line.endsWith(u'\r'))
            line.chop(1);
        if (line.trimmed().startsWith(QStringLiteral("```"))) {
            inCode = !inCode;
            open = -1;
            continue;
        }
        if (inCode) {
            blocks.push_back({Block::Code, line, {}});
            continue;
        }
        const QString t = line.trimmed();
        if (t.isEmpty()) {
            open = -1;
            continue;
        }
        if (t.startsWith(QStringLiteral("### "))) {
            blocks.push_back({Block::Heading2, t.mid(4).trimmed(), {}});
            open = -1;
        } else if (t.startsWith(QStringLiteral("## "))) {
            blocks.push_back({Block::Heading1, t.mid(3).trimmed(), {}});
            open = -1;
        } else if (t.startsWith(QStringLiteral("# "))) {
            blocks.push_back({Block::Title, t.mid(2).trimmed(), {}});
            open = -1;
        } else if (t.startsWith(QStringLiteral("- ")) || t.startsWith(QStringLiteral("* "))) {
            blocks.push_back({Block::Bullet, t.mid(2).trimmed(), {}});
            open = qsizetype(blocks.size()) - 1;
        } else if (const auto m = numbered.match(t); m.hasMatch()) {
            blocks.push_back({Block::Numbered, m.captured(2), m.captured(1)});
            open = qsizetype(blocks.size()) - 1;
        } else if (open >= 0) {
            blocks[size_t(open)].text += u' ' + t;
        } else {
            blocks.push_back({Block::Paragraph, t, {}});
            open = qsizetype(blocks.size()) - 1;
        }
    }
    return blocks;
}

QString plainText(QString text) {
    text.remove(QStringLiteral("**"));
    text.remove(u'`');
    return text;
}

QString xmlEscape(const QString& s) {
    QString out;
    out.reserve(s.size());
    for (QChar c : s) {
        switch (c.unicode()) {
        case '&': out += QStringLiteral("&amp;"); break;
        case '<': out += QStringLiteral("&lt;"); break;
        case '>': out += QStringLiteral("&gt;"); break;
        case '"': out += QStringLiteral("&quot;"); break;
        default: out += c;
        }
    }
    return out;
}

// The runs of one paragraph, splitting on **bold** and `code`.
QString docxRuns(const QString& text, bool allBold = false) {
    QString xml;
    bool bold = false, code = false;
    QString chunk;
    auto flush = [&] {
        if (chunk.isEmpty())
            return;
        xml += QStringLiteral("<w:r>");
        if (bold || code || allBold) {
            xml += QStringLiteral("<w:rPr>");
            if (code)
                xml += QStringLiteral("<w:rStyle w:val=\"CodiceCarattere\"/>");
            if (bold || allBold)
                xml += QStringLiteral("<w:b/>");
            xml += QStringLiteral("</w:rPr>");
        }
        xml += QStringLiteral("<w:t xml:space=\"preserve\">") + xmlEscape(chunk) + QStringLiteral("</w:t></w:r>");
        chunk.clear();
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (!code && text.mid(i, 2) == u"**") {
            flush();
            bold = !bold;
            ++i;
        } else if (text[i] == u'`') {
            flush();
            code = !code;
        } else {
            chunk += text[i];
        }
    }
    flush();
    return xml;
}

QString docxParagraph(const char* style, const QString& runs) {
    return QStringLiteral("<w:p><w:pPr><w:pStyle w:val=\"%1\"/></w:pPr>%2</w:p>")
        .arg(QString::fromLatin1(style), runs);
}

const char* const kContentTypes =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
    "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
    "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
    "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
    "<Override PartName=\"/word/document.xml\" "
    "ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml\"/>"
    "<Override PartName=\"/word/styles.xml\" "
    "ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.styles+xml\"/>"
    "<Override PartName=\"/docProps/core.xml\" "
    "ContentType=\"application/vnd.openxmlformats-package.core-properties+xml\"/>"
    "</Types>";

const char* const kPackageRels =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
    "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
    "<Relationship Id=\"rId1\" "
    "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" "
    "Target=\"word/document.xml\"/>"
    "<Relationship Id=\"rId2\" "
    "Type=\"http://schemas.openxmlformats.org/package/2006/relationships/metadata/core-properties\" "
    "Target=\"docProps/core.xml\"/>"
    "</Relationships>";

const char* const kDocumentRels =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
    "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
    "<Relationship Id=\"rId1\" "
    "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles\" "
    "Target=\"styles.xml\"/>"
    "</Relationships>";

const char* const kStyles =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
    "<w:styles xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\">"
    "<w:docDefaults><w:rPrDefault><w:rPr>"
    "<w:rFonts w:ascii=\"Calibri\" w:hAnsi=\"Calibri\" w:cs=\"Calibri\"/>"
    "<w:sz w:val=\"22\"/><w:szCs w:val=\"22\"/><w:lang w:val=\"it-IT\"/>"
    "</w:rPr></w:rPrDefault>"
    "<w:pPrDefault><w:pPr><w:spacing w:after=\"120\" w:line=\"264\" w:lineRule=\"auto\"/></w:pPr></w:pPrDefault>"
    "</w:docDefaults>"
    "<w:style w:type=\"paragraph\" w:default=\"1\" w:styleId=\"Normal\"><w:name w:val=\"Normal\"/><w:qFormat/></w:style>"
    "<w:style w:type=\"paragraph\" w:styleId=\"Title\"><w:name w:val=\"Title\"/><w:basedOn w:val=\"Normal\"/>"
    "<w:next w:val=\"Normal\"/><w:qFormat/>"
    "<w:pPr><w:keepNext/><w:spacing w:after=\"240\"/>"
    "<w:pBdr><w:bottom w:val=\"single\" w:sz=\"8\" w:space=\"4\" w:color=\"2A5DB0\"/></w:pBdr></w:pPr>"
    "<w:rPr><w:b/><w:color w:val=\"1A3A6E\"/><w:sz w:val=\"40\"/><w:szCs w:val=\"40\"/></w:rPr></w:style>"
    "<w:style w:type=\"paragraph\" w:styleId=\"Heading1\"><w:name w:val=\"heading 1\"/><w:basedOn w:val=\"Normal\"/>"
    "<w:next w:val=\"Normal\"/><w:qFormat/>"
    "<w:pPr><w:keepNext/><w:spacing w:before=\"300\" w:after=\"120\"/><w:outlineLvl w:val=\"0\"/></w:pPr>"
    "<w:rPr><w:b/><w:color w:val=\"2A5DB0\"/><w:sz w:val=\"30\"/><w:szCs w:val=\"30\"/></w:rPr></w:style>"
    "<w:style w:type=\"paragraph\" w:styleId=\"Heading2\"><w:name w:val=\"heading 2\"/><w:basedOn w:val=\"Normal\"/>"
    "<w:next w:val=\"Normal\"/><w:qFormat/>"
    "<w:pPr><w:keepNext/><w:spacing w:before=\"200\" w:after=\"80\"/><w:outlineLvl w:val=\"1\"/></w:pPr>"
    "<w:rPr><w:b/><w:color w:val=\"1A3A6E\"/><w:sz w:val=\"25\"/><w:szCs w:val=\"25\"/></w:rPr></w:style>"
    "<w:style w:type=\"paragraph\" w:styleId=\"Elenco\"><w:name w:val=\"Elenco\"/><w:basedOn w:val=\"Normal\"/>"
    "<w:pPr><w:spacing w:after=\"60\"/><w:ind w:left=\"567\" w:hanging=\"283\"/></w:pPr></w:style>"
    "<w:style w:type=\"paragraph\" w:styleId=\"Codice\"><w:name w:val=\"Codice\"/><w:basedOn w:val=\"Normal\"/>"
    "<w:pPr><w:spacing w:after=\"0\" w:line=\"240\" w:lineRule=\"auto\"/><w:ind w:left=\"284\"/>"
    "<w:shd w:val=\"clear\" w:color=\"auto\" w:fill=\"EEF3F9\"/></w:pPr>"
    "<w:rPr><w:rFonts w:ascii=\"Consolas\" w:hAnsi=\"Consolas\" w:cs=\"Consolas\"/><w:sz w:val=\"19\"/>"
    "<w:szCs w:val=\"19\"/></w:rPr></w:style>"
    "<w:style w:type=\"character\" w:styleId=\"CodiceCarattere\"><w:name w:val=\"Codice carattere\"/>"
    "<w:rPr><w:rFonts w:ascii=\"Consolas\" w:hAnsi=\"Consolas\" w:cs=\"Consolas\"/></w:rPr></w:style>"
    "</w:styles>";

// "•" or "1." and a tab: list items as plain paragraphs with a hanging indent.
QString listMarker(const QString& marker) {
    return QStringLiteral("<w:r><w:t>") + xmlEscape(marker) + QStringLiteral("</w:t></w:r><w:r><w:tab/></w:r>");
}

QByteArray makeDocx(const std::vector<Block>& blocks, const QString& title) {
    QString body;
    for (const Block& b : blocks) {
        switch (b.kind) {
        case Block::Title: body += docxParagraph("Title", docxRuns(b.text)); break;
        case Block::Heading1: body += docxParagraph("Heading1", docxRuns(b.text)); break;
        case Block::Heading2: body += docxParagraph("Heading2", docxRuns(b.text)); break;
        case Block::Paragraph: body += docxParagraph("Normal", docxRuns(b.text)); break;
        case Block::Bullet: body += docxParagraph("Elenco", listMarker(QStringLiteral("•")) + docxRuns(b.text)); break;
        case Block::Numbered: body += docxParagraph("Elenco", listMarker(b.number) + docxRuns(b.text)); break;
        case Block::Code:
            body += b.text.isEmpty()
                        ? docxParagraph("Codice", {})
                        : docxParagraph("Codice", QStringLiteral("<w:r><w:t xml:space=\"preserve\">") +
                                                      xmlEscape(b.text) + QStringLiteral("</w:t></w:r>"));
            break;
        }
    }
    const QString document =
        QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
                       "<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\">"
                       "<w:body>") +
        body +
        QStringLiteral("<w:sectPr><w:pgSz w:w=\"11906\" w:h=\"16838\"/>"
                       "<w:pgMar w:top=\"1134\" w:right=\"1134\" w:bottom=\"1134\" w:left=\"1134\" "
                       "w:header=\"567\" w:footer=\"567\" w:gutter=\"0\"/></w:sectPr>"
                       "</w:body></w:document>");
    const QString core =
        QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
                       "<cp:coreProperties "
                       "xmlns:cp=\"http://schemas.openxmlformats.org/package/2006/metadata/core-properties\" "
                       "xmlns:dc=\"http://purl.org/dc/elements/1.1/\">"
                       "<dc:title>%1</dc:title><dc:creator>Zolvent</dc:creator><dc:language>it-IT</dc:language>"
                       "</cp:coreProperties>")
            .arg(xmlEscape(title));

    ZipWriter zip;
    zip.add(QStringLiteral("[Content_Types].xml"), QByteArray(kContentTypes));
    zip.add(QStringLiteral("_rels/.rels"), QByteArray(kPackageRels));
    zip.add(QStringLiteral("word/document.xml"), document.toUtf8());
    zip.add(QStringLiteral("word/_rels/document.xml.rels"), QByteArray(kDocumentRels));
    zip.add(QStringLiteral("word/styles.xml"), QByteArray(kStyles));
    zip.add(QStringLiteral("docProps/core.xml"), core.toUtf8());
    return zip.finish();
}

// QPdfWriter stamps the time of writing into the file (info dictionary and XMP metadata);
// a fixed stamp of the same length keeps the file identical between builds (no offset moves).
QByteArray fixPdfDates(QByteArray pdf) {
    static const QRegularExpression stamps[] = {
        QRegularExpression(QStringLiteral("(?<=\\(D:)\\d{14}")),
        QRegularExpression(QStringLiteral("\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d")),
    };
    static const QString fixed[] = {QStringLiteral("20260101000000"), QStringLiteral("2026-01-01T00:00:00")};
    QString text = QString::fromLatin1(pdf);
    for (int i = 0; i < 2; ++i) {
        auto it = stamps[i].globalMatch(text);
        while (it.hasNext()) {
            const auto m = it.next();
            text.replace(m.capturedStart(), m.capturedLength(), fixed[i]);
        }
    }
    return text.toLatin1();
}

QByteArray makePdf(const QString& markdown, const QString& title) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&buffer);
        writer.setTitle(title);
        writer.setCreator(QStringLiteral("Zolvent"));
        writer.setResolution(300);
        // QTextDocument::print sets its own 2 cm margins inside the page.
        writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(0, 0, 0, 0),
                                         QPageLayout::Millimeter));
        QTextDocument doc;
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setPointSizeF(10);
        // No ligatures: "fi" stays two letters, so searching and copying the text works.
        font.setStyleStrategy(QFont::PreferNoShaping);
        doc.setDefaultFont(font);
        doc.setMarkdown(markdown);
        doc.setDocumentMargin(0);
        doc.print(&writer);
    }
    buffer.close();
    return fixPdfDates(bytes);
}

QString readSource(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw zolvent::core::IoError(QStringLiteral("Impossibile leggere %1").arg(path));
    return QString::fromUtf8(f.readAll());
}

// The title of a document is its first "# " line.
QString titleOf(const std::vector<Block>& blocks, const QString& fallback) {
    for (const Block& b : blocks)
        if (b.kind == Block::Title)
            return plainText(b.text);
    return fallback;
}

int run(const QString& docsDir, const QString& outDir) {
    const zolvent::core::ProgramFolder folder(QDir(outDir).absolutePath());
    // Create LOG in the program folder's own spelling first, so that "Log" and "log" in the
    // document paths resolve to it: one folder, as on Windows.
    for (const char16_t* dir : {u"LOG", u"Picture"}) {
        const QString path = folder.path(QStringView(dir));
        if (!QDir().mkpath(path))
            throw zolvent::core::IoError(QStringLiteral("Impossibile creare la cartella %1").arg(path));
    }

    int written = 0;
    // Every picture the program folder lists, each from its drawing.
    for (const char16_t* name : zolvent::core::kPictures) {
        const QString file = QString::fromUtf16(name);
        const auto pic = std::find_if(pictures().begin(), pictures().end(),
                                      [&](const Picture& p) { return file == QStringView(p.name); });
        if (pic == pictures().end())
            throw zolvent::core::Error(QStringLiteral("Nessun disegno per l'immagine %1").arg(file));
        writeFileAtomic(folder.path(QStringLiteral("Picture/") + file), pic->make());
        ++written;
    }

    for (const char16_t* doc : zolvent::core::kDocuments) {
        const QString rel = QString::fromUtf16(doc);
        const QFileInfo info(rel);
        const QString source = QDir(docsDir).filePath(info.completeBaseName() + QStringLiteral(".md"));
        const QString markdown = readSource(source);
        const std::vector<Block> blocks = parseMarkdown(markdown);
        const QString title = titleOf(blocks, info.completeBaseName());
        const QString suffix = info.suffix().toLower();
        QByteArray bytes;
        if (suffix == u"pdf")
            bytes = makePdf(markdown, title);
        else if (suffix == u"docx")
            bytes = makeDocx(blocks, title);
        else
            throw zolvent::core::Error(QStringLiteral("Formato sconosciuto per %1").arg(rel));
        writeFileAtomic(folder.path(rel), bytes);
        ++written;
    }
    std::printf("zolvent-mkresources: %d file scritti in %s\n", written, qPrintable(folder.root()));
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    // Drawing and typesetting need no display. A fixed hash seed keeps the order in which
    // the PDF engine writes its font objects the same from one run to the next.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QHashSeed::setDeterministicGlobalSeed();
    QGuiApplication app(argc, argv);
    QString docs, out;
    const QStringList args = app.arguments().mid(1);
    for (qsizetype i = 0; i < args.size(); ++i) {
        if (args[i] == u"--docs" && i + 1 < args.size())
            docs = args[++i];
        else if (args[i] == u"--out" && i + 1 < args.size())
            out = args[++i];
        else {
            std::fprintf(stderr, "Uso: zolvent-mkresources --docs CARTELLA --out CARTELLA_PROGRAMMA\n");
            return 2;
        }
    }
    if (docs.isEmpty() || out.isEmpty()) {
        std::fprintf(stderr, "Uso: zolvent-mkresources --docs CARTELLA --out CARTELLA_PROGRAMMA\n");
        return 2;
    }
    try {
        return run(docs, out);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "zolvent-mkresources: %s\n", e.what());
        return 1;
    }
}
