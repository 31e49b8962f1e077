// Draws the pictures an installation ships: the splash (Splash.bmp) and the
// main window's default background (Sfondo.jpg).
//
//   ambrivo-pictures <program folder>

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QTextStream>

namespace {

// Sets a bold font of the given pixel size and the given pen colour on the painter, then draws the
// text. The font and pen stay set on the painter for whatever is drawn after it. The flags default
// to centring the text in the area.
void drawTitle(QPainter &painter, const QRect &area, const QString &text, int pixelSize, const QColor &color,
               int flags = Qt::AlignCenter)
{
    QFont font = painter.font();
    font.setPixelSize(pixelSize);
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(color);
    painter.drawText(area, flags, text);
}

QImage splash()
{
    // A 480x300 image filled with a vertical gradient that runs from the lighter blue at the top
    // to the darker one at the bottom. A 3-pixel gold rule crosses it at y 170, from x 40 to x
    // 440. Three centred lines of text follow: the title above the rule, the gold subtitle just
    // below it and a small line near the bottom.
    QImage image(480, 300, QImage::Format_RGB32);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient gradient(0, 0, 0, image.height());
    gradient.setColorAt(0, QColor(18, 52, 96));
    gradient.setColorAt(1, QColor(6, 20, 40));
    painter.fillRect(image.rect(), gradient);
    painter.setPen(QPen(QColor(230, 180, 60), 3));
    painter.drawLine(40, 170, 440, 170);
    drawTitle(painter, QRect(0, 60, 480, 90), QStringLiteral("Ambrivo V"), 56, Qt::white);
    drawTitle(painter, QRect(0, 180, 480, 40), QStringLiteral("Gestione Aziendale"), 22, QColor(230, 180, 60));
    drawTitle(painter, QRect(0, 250, 480, 30), QStringLiteral("Fatturazione - Magazzino - Statistiche"), 13,
              QColor(200, 210, 225));
    return image;
}

QImage background()
{
    // A 1280x800 image with a gradient that runs diagonally from the top-left corner to the
    // bottom-right one. The title's area ends 40 pixels short of the right and bottom edges, so
    // the half-transparent title (alpha 150) sits in the bottom-right corner with that margin.
    QImage image(1280, 800, QImage::Format_RGB32);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient gradient(0, 0, image.width(), image.height());
    gradient.setColorAt(0, QColor(222, 230, 240));
    gradient.setColorAt(1, QColor(170, 188, 210));
    painter.fillRect(image.rect(), gradient);
    drawTitle(painter, QRect(0, 0, 1240, 760), QStringLiteral("Ambrivo V"), 72, QColor(255, 255, 255, 150),
              Qt::AlignRight | Qt::AlignBottom);
    return image;
}

} // namespace

int main(int argc, char **argv)
{
    // The offscreen platform is set before the application object is built, so the tool runs
    // without a display. Drawing text needs the font system, which needs that application object.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    // Exactly one argument must follow the program name. Wrong usage exits with 2 and a failed
    // write exits with 1.
    if (args.size() != 2) {
        QTextStream(stderr) << "usage: ambrivo-pictures <program folder>\n";
        return 2;
    }
    const QDir folder(args[1]);
    // The splash is drawn and saved first. Because of the short-circuit, a failed splash save
    // skips the background entirely. The background is written as JPEG at quality 85.
    if (!splash().save(folder.filePath(QStringLiteral("Splash.bmp")), "BMP")
        || !background().save(folder.filePath(QStringLiteral("Sfondo.jpg")), "JPG", 85)) {
        QTextStream(stderr) << "ambrivo-pictures: cannot write the pictures\n";
        return 1;
    }
    return 0;
}
