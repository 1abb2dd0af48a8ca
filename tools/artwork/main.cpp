// Draws Vombra's pictures and writes them under the source tree given as the one argument:
//   about/about.bmp                              the About picture
//   resources/vombra.ico                         the application icon, five images
//   resources/icons/hicolor/NxN/apps/vombra.png  icons for Linux desktops
#include <cstdio>
#include <exception>
#include <stdexcept>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QString>

#include "artwork.h"
#include "imagefiles.h"

namespace vombra {
namespace {

void WriteFile(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.flush()) {
        throw std::runtime_error("cannot write " + path.toStdString() + ": " +
                                 file.errorString().toStdString());
    }
}

// Qt writes a picture without alpha as a 24-bit bitmap, rows bottom-up, no colour table.
void WriteImage(const QString& path, const QImage& image, const char* format) {
    QDir().mkpath(QFileInfo(path).path());
    if (!image.save(path, format)) {
        throw std::runtime_error("cannot write " + path.toStdString());
    }
}

// The About picture as its bitmap file stores it: no alpha, 2835 pixels per metre (72 dpi).
QImage AboutBitmap() {
    constexpr int kPixelsPerMetre = 2835;
    QImage picture = DrawAboutPicture().convertToFormat(QImage::Format_RGB32);
    picture.setDotsPerMeterX(kPixelsPerMetre);
    picture.setDotsPerMeterY(kPixelsPerMetre);
    return picture;
}

void WriteArtwork(const QDir& root) {
    WriteImage(root.filePath("about/about.bmp"), AboutBitmap(), "BMP");
    WriteFile(root.filePath("resources/vombra.ico"), IconFile({
                                                         {DrawIcon(16, false), 4},
                                                         {DrawIcon(48, true), 8},
                                                         {DrawIcon(32, true), 8},
                                                         {DrawIcon(16, true), 8},
                                                         {DrawIcon(16, true), 32},
                                                     }));
    for (const int size : {16, 32, 48, 64, 128, 256}) {
        const QString name =
            QStringLiteral("resources/icons/hicolor/%1x%1/apps/vombra.png").arg(size);
        WriteImage(root.filePath(name), DrawIcon(size, true), "PNG");
    }
}

}  // namespace
}  // namespace vombra

int main(int argc, char** argv) {
    QGuiApplication application(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: vombra-artwork SOURCE-TREE\n");
        return 2;
    }
    try {
        vombra::WriteArtwork(QDir(QString::fromLocal8Bit(argv[1])));
    } catch (const std::exception& error) {
        std::fprintf(stderr, "vombra-artwork: %s\n", error.what());
        return 1;
    }
    return 0;
}
