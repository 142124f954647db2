// Build tool: renders the desktop entry's SVG icon, as the windows show it, into raw pixels
// (premultiplied ARGB32, one file a size), so that the program sets its window icon without
// loading the SVG plug-ins or decoding an image at start.
//
//   kalvestra_iconpixels ICON.svg OUTPUT_PREFIX SIZE...   writes OUTPUT_PREFIX-SIZE.argb
#include <QFile>
#include <QGuiApplication>
#include <QIcon>
#include <QImage>
#include <cstdio>

int main(int argc, char **argv)
{
    if (argc < 4) {
        std::fprintf(stderr, "usage: %s ICON.svg OUTPUT_PREFIX SIZE...\n", argv[0]);
        return 2;
    }
    // Run during the build, where there may be no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    int qtArgc = 1;
    QGuiApplication app(qtArgc, argv);
    const QIcon icon(QString::fromLocal8Bit(argv[1]));
    for (int i = 3; i < argc; ++i) {
        const int size = QByteArray(argv[i]).toInt();
        const QImage image
            = icon.pixmap(QSize(size, size)).toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
        QFile out(QString::fromLocal8Bit(argv[2]) + QLatin1Char('-') + QString::number(size) + QStringLiteral(".argb"));
        if (image.size() != QSize(size, size) || !out.open(QIODevice::WriteOnly)
            || out.write(reinterpret_cast<const char *>(image.constBits()), image.sizeInBytes())
                != image.sizeInBytes()) {
            std::fprintf(stderr, "%s: cannot render the icon at %d px\n", argv[0], size);
            return 1;
        }
    }
    return 0;
}
