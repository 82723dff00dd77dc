// Draws the faces of the overlay's top-bar buttons into assets/faces: for
// each button an up face and a pressed face, 72 x 24, the caption drawn in.
// Run once; the pictures are committed.
//   g++ -std=c++20 -fPIC make_faces.cpp $(pkg-config --cflags --libs Qt6Gui) -o make_faces
//   QT_QPA_PLATFORM=offscreen ./make_faces ../../assets/faces
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QString>

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");
    const char* captions[] = {"种族", "职业", "阵容", "赌狗", "装备", "无偿赞助", "关闭助手"};
    for (int i = 0; i < 7; ++i) {
        for (bool down : {false, true}) {
            QImage face(72, 24, QImage::Format_RGB32);
            QPainter p(&face);
            QLinearGradient g(0, 0, 0, 24);
            const bool exit = i == 6;
            g.setColorAt(
                0, down ? QColor(40, 48, 64) : (exit ? QColor(150, 52, 52) : QColor(62, 78, 104)));
            g.setColorAt(
                1, down ? QColor(28, 34, 46) : (exit ? QColor(104, 32, 32) : QColor(38, 48, 66)));
            p.fillRect(face.rect(), g);
            p.setPen(QColor(20, 24, 32));
            p.drawRect(0, 0, 71, 23);
            QFont font(QStringLiteral("WenQuanYi Micro Hei"));
            font.setPixelSize(13);
            p.setFont(font);
            p.setPen(down ? QColor(200, 200, 200) : QColor(245, 245, 245));
            p.drawText(face.rect().translated(down ? 1 : 0, down ? 1 : 0), Qt::AlignCenter,
                       QString::fromUtf8(captions[i]));
            p.end();
            face.save(
                QStringLiteral("%1/button%2%3.png").arg(out).arg(i + 1).arg(down ? "_down" : ""));
        }
    }
    return 0;
}
