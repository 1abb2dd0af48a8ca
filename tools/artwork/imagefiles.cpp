/*
 * Encodes pictures as a Windows icon file. Each image becomes a 40-byte info header, an optional
 * palette, bottom-up colour rows and a one-bit AND mask, all written little-endian through
 * LittleEndianWriter. IconFile builds every image block first, because the directory entries need
 * their sizes and offsets. It then writes the header, one 16-byte entry per image, and the blocks
 * in the same order. The depth picks the palette: the 16 standard colours at 4 bits (nearest
 * match), the picture's own colours at 8 bits, none at 32. Bad input throws std::runtime_error
 * before any bytes are returned.
 */
#include "imagefiles.h"

#include <limits>
#include <stdexcept>
#include <string>

#include <QBuffer>
#include <QDataStream>

namespace vombra {
namespace {

constexpr quint32 kInfoHeaderSize = 40;

// Bytes of one stored row: rows are padded to a multiple of four bytes.
int RowBytes(int width, int bitsPerPixel) {
    // Bits are rounded up to a multiple of 32 before becoming bytes. Width 16 at 4 bits is 64
    // bits, so 8 bytes; a 3-pixel mask row is 3 bits, padded to 4 bytes.
    return (width * bitsPerPixel + 31) / 32 * 4;
}

class LittleEndianWriter {
public:
    // The stream writes into bytes_, which is declared before stream_ and so is built first.
    LittleEndianWriter()
        : stream_(&bytes_, QIODevice::WriteOnly) {
        stream_.setByteOrder(QDataStream::LittleEndian);
    }
    void Byte(int value) { stream_ << quint8(value); }
    void Word(int value) { stream_ << quint16(value); }
    // Values are cut to 32 bits, so a negative value is written as its two's-complement pattern.
    void Long(qint64 value) { stream_ << quint32(value); }
    void Raw(const QByteArray& data) { stream_.writeRawData(data.constData(), int(data.size())); }
    const QByteArray& Bytes() const { return bytes_; }

private:
    QByteArray bytes_;
    QDataStream stream_;
};

void WriteInfoHeader(LittleEndianWriter& out, int width, int storedHeight, int bitsPerPixel,
                     qint64 imageSize, qint32 pixelsPerMetre) {
    out.Long(kInfoHeaderSize);
    out.Long(width);
    out.Long(storedHeight);
    out.Word(1);  // planes
    out.Word(bitsPerPixel);
    out.Long(0);  // no compression
    out.Long(imageSize);
    out.Long(pixelsPerMetre);
    out.Long(pixelsPerMetre);
    out.Long(0);  // colours used: all that the depth allows
    out.Long(0);  // important colours: all
}

// Each entry is blue, green, red, then a zero byte. Slots past the palette are filled with black,
// so exactly entries items are written: 256 at 8 bits even when the picture has three colours.
void WritePalette(LittleEndianWriter& out, const QList<QRgb>& palette, int entries) {
    for (int i = 0; i < entries; ++i) {
        const QRgb color = i < palette.size() ? palette[i] : qRgb(0, 0, 0);
        out.Byte(qBlue(color));
        out.Byte(qGreen(color));
        out.Byte(qRed(color));
        out.Byte(0);
    }
}

bool IsTransparentInPalette(QRgb pixel) {
    // Alpha 0–127 counts as transparent and 128–255 as opaque, for both the index and the mask of
    // paletted images.
    return qAlpha(pixel) < 128;
}

// Uses the squared RGB distance and ignores alpha. On a tie the lower index wins, and an empty
// palette gives 0.
int NearestIndex(const QList<QRgb>& palette, QRgb color) {
    int best = 0;
    int bestDistance = std::numeric_limits<int>::max();
    for (int i = 0; i < palette.size(); ++i) {
        const int red = qRed(palette[i]) - qRed(color);
        const int green = qGreen(palette[i]) - qGreen(color);
        const int blue = qBlue(palette[i]) - qBlue(color);
        const int distance = red * red + green * green + blue * blue;
        if (distance < bestDistance) {
            best = i;
            bestDistance = distance;
        }
    }
    return best;
}

// The picture's opaque colours in the order they first appear, after black, which the
// transparent pixels use: shown through the mask, black leaves the background unchanged.
QList<QRgb> OwnPalette(const QImage& picture) {
    // Black always sits at index 0. An opaque black in the picture is not added again and maps to
    // index 0 as well.
    QList<QRgb> palette{qRgb(0, 0, 0)};
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            const QRgb pixel = picture.pixel(x, y);
            const QRgb color = qRgb(qRed(pixel), qGreen(pixel), qBlue(pixel));
            if (!IsTransparentInPalette(pixel) && !palette.contains(color)) {
                palette.append(color);
            }
        }
    }
    // The count includes the leading black, so at most 255 other colours fit.
    if (palette.size() > 256) {
        throw std::runtime_error("a 256-colour icon image has " + std::to_string(palette.size()) +
                                 " colours");
    }
    return palette;
}

void WritePalettedRow(LittleEndianWriter& out, const QImage& picture, int y,
                      const QList<QRgb>& palette, int bitsPerPixel) {
    QByteArray row(RowBytes(picture.width(), bitsPerPixel), '\0');
    for (int x = 0; x < picture.width(); ++x) {
        const QRgb pixel = picture.pixel(x, y);
        const int index = IsTransparentInPalette(pixel) ? 0 : NearestIndex(palette, pixel);
        if (bitsPerPixel == 8) {
            row[x] = char(index);
        } else {
            // At 4 bits the even pixel fills the high nibble and the odd pixel the low one, so
            // indices 9 then 15 make 0x9F. The zero-filled row lets OR build each byte.
            row[x / 2] = char(row[x / 2] | (x % 2 == 0 ? index << 4 : index));
        }
    }
    out.Raw(row);
}

void WriteTrueColorRow(LittleEndianWriter& out, const QImage& picture, int y) {
    for (int x = 0; x < picture.width(); ++x) {
        const QRgb pixel = picture.pixel(x, y);
        out.Byte(qBlue(pixel));
        out.Byte(qGreen(pixel));
        out.Byte(qRed(pixel));
        // Each pixel is four bytes, so 32-bit rows never need padding.
        out.Byte(qAlpha(pixel));
    }
}

// The AND mask: one bit a pixel, set where the background shows through.
void WriteMaskRow(LittleEndianWriter& out, const QImage& picture, int y, int bitsPerPixel) {
    QByteArray row(RowBytes(picture.width(), 1), '\0');
    for (int x = 0; x < picture.width(); ++x) {
        const QRgb pixel = picture.pixel(x, y);
        const bool transparent =
            bitsPerPixel == 32 ? qAlpha(pixel) == 0 : IsTransparentInPalette(pixel);
        if (transparent) {
            // The leftmost pixel is the byte's high bit: x = 10 sets 0x20 in byte 1.
            row[x / 8] = char(row[x / 8] | (0x80 >> (x % 8)));
        }
    }
    out.Raw(row);
}

QByteArray IconImageData(const IconImage& icon) {
    // ARGB32 gives every pixel() call an alpha to test, whatever format the picture arrived in.
    const QImage picture = icon.picture.convertToFormat(QImage::Format_ARGB32);
    const int bits = icon.bitsPerPixel;
    if (bits != 4 && bits != 8 && bits != 32) {
        throw std::runtime_error("icon images are stored with 4, 8 or 32 bits per pixel");
    }
    if (picture.width() > 256 || picture.height() > 256) {
        throw std::runtime_error("icon images are at most 256 pixels a side");
    }
    const int height = picture.height();
    // Counts colour rows and mask rows together. For example, 32 × 32 at 8 bits is (32 + 4) × 32 =
    // 1152 bytes.
    const qint64 imageSize =
        qint64(RowBytes(picture.width(), bits) + RowBytes(picture.width(), 1)) * height;

    LittleEndianWriter out;
    // An icon image's header counts the colour rows and the mask rows in its height.
    WriteInfoHeader(out, picture.width(), 2 * height, bits, imageSize, 0);
    QList<QRgb> palette;
    if (bits != 32) {
        palette = bits == 4 ? StandardColors16() : OwnPalette(picture);
        // 1 << bits gives 16 entries at 4 bits and 256 at 8.
        WritePalette(out, palette, 1 << bits);
    }
    // Rows are stored bottom-up, the picture's last row first.
    for (int y = height - 1; y >= 0; --y) {
        if (bits == 32) {
            WriteTrueColorRow(out, picture, y);
        } else {
            WritePalettedRow(out, picture, y, palette, bits);
        }
    }
    // The mask follows all colour rows, in the same bottom-up order.
    for (int y = height - 1; y >= 0; --y) {
        WriteMaskRow(out, picture, y, bits);
    }
    return out.Bytes();
}

}  // namespace

QByteArray IconFile(const std::vector<IconImage>& images) {
    constexpr int kDirectoryHeader = 6;
    constexpr int kDirectoryEntry = 16;
    std::vector<QByteArray> blocks;
    for (const IconImage& image : images) {
        blocks.push_back(IconImageData(image));
    }

    LittleEndianWriter out;
    out.Word(0);  // reserved
    out.Word(1);  // an icon, not a cursor
    out.Word(int(images.size()));
    // The first block starts after the 6-byte header and every 16-byte entry, which is byte 86
    // with five images. Each later block starts at the previous offset plus that block's size.
    qint64 offset = kDirectoryHeader + kDirectoryEntry * qint64(images.size());
    for (std::size_t i = 0; i < images.size(); ++i) {
        const QImage& picture = images[i].picture;
        out.Byte(picture.width() % 256);  // 0 stands for 256
        out.Byte(picture.height() % 256);
        out.Byte(images[i].bitsPerPixel == 4 ? 16 : 0);  // palette size, 0 when 256 or none
        out.Byte(0);
        out.Word(1);  // planes
        out.Word(images[i].bitsPerPixel);
        out.Long(blocks[i].size());
        out.Long(offset);
        offset += blocks[i].size();
    }
    for (const QByteArray& block : blocks) {
        out.Raw(block);
    }
    return out.Bytes();
}

// The index order matters, because 4-bit pixels store positions in this list.
QList<QRgb> StandardColors16() {
    return {qRgb(0, 0, 0),       qRgb(128, 0, 0),   qRgb(0, 128, 0),   qRgb(128, 128, 0),
            qRgb(0, 0, 128),     qRgb(128, 0, 128), qRgb(0, 128, 128), qRgb(192, 192, 192),
            qRgb(128, 128, 128), qRgb(255, 0, 0),   qRgb(0, 255, 0),   qRgb(255, 255, 0),
            qRgb(0, 0, 255),     qRgb(255, 0, 255), qRgb(0, 255, 255), qRgb(255, 255, 255)};
}

}  // namespace vombra
