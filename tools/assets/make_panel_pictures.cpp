// Draws the pictures of the trait browsers and the support panel into
// assets/panels: one icon of 50 x 46 per origin and class, the page
// background the trait pages share, and the picture that asks for voluntary
// support. Run once; the pictures are committed.
//   g++ -std=c++20 -fPIC make_panel_pictures.cpp $(pkg-config --cflags --libs Qt6Gui) -o
//   make_panel_pictures QT_QPA_PLATFORM=offscreen ./make_panel_pictures ../../assets/panels
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QString>

namespace {

const char* kOrigins[] = {"恶魔", "暗影", "帝国", "贵族", "海盗", "海克斯", "机器人",
                          "极地", "狂野", "浪人", "龙",   "忍者", "虚空",   "约德尔人"};
const char* kClasses[] = {"刺客", "斗士", "法师", "护卫", "换形师",
                          "剑士", "骑士", "枪手", "游侠", "元素使"};

QFont Font(int pixelSize) {
    QFont font(QStringLiteral("WenQuanYi Micro Hei"));
    font.setPixelSize(pixelSize);
    return font;
}

void Icon(const QString& file, const char* name, QColor colour) {
    QImage icon(50, 46, QImage::Format_RGB32);
    QPainter p(&icon);
    QLinearGradient g(0, 0, 0, 46);
    g.setColorAt(0, colour.lighter(130));
    g.setColorAt(1, colour.darker(160));
    p.fillRect(icon.rect(), g);
    p.setPen(QColor(230, 200, 120));
    p.drawRect(0, 0, 49, 45);
    const QString text = QString::fromUtf8(name);
    p.setFont(Font(text.size() > 2 ? 11 : 14));
    p.setPen(Qt::white);
    p.drawText(icon.rect(), Qt::AlignCenter | Qt::TextWordWrap, text);
    p.end();
    icon.save(file);
}

void PageBackground(const QString& file) {
    QImage page(400, 268, QImage::Format_RGB32);
    QPainter p(&page);
    QLinearGradient g(0, 0, 0, 268);
    g.setColorAt(0, QColor(34, 40, 56));
    g.setColorAt(1, QColor(20, 24, 34));
    p.fillRect(page.rect(), g);
    p.setPen(QColor(70, 82, 110));
    p.drawLine(16, 166, 384, 166);
    p.end();
    page.save(file);
}

void SupportPicture(const QString& file) {
    QImage picture(328, 488, QImage::Format_RGB32);
    QPainter p(&picture);
    QLinearGradient g(0, 0, 0, 488);
    g.setColorAt(0, QColor(48, 58, 84));
    g.setColorAt(1, QColor(24, 28, 40));
    p.fillRect(picture.rect(), g);
    p.setPen(QColor(230, 200, 120));
    p.drawRect(4, 4, 319, 479);
    p.setPen(Qt::white);
    p.setFont(Font(22));
    p.drawText(QRect(0, 40, 328, 40), Qt::AlignCenter, QString::fromUtf8("支持 Kelvane"));
    p.setFont(Font(15));
    p.drawText(QRect(28, 110, 272, 300), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap,
               QString::fromUtf8("Kelvane 是免费的，也会一直免费。\n\n"
                                 "如果它帮你省下了时间，欢迎在项目主页上为我们点个赞、"
                                 "提出建议或者把它推荐给朋友。\n\n"
                                 "赞助完全自愿，不赞助也能使用全部功能。\n\n"
                                 "谢谢你的支持！"));
    p.end();
    picture.save(file);
}

}  // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");
    for (int k = 0; k < 14; ++k)
        Icon(QStringLiteral("%1/origin%2.png").arg(out).arg(k), kOrigins[k],
             QColor::fromHsv(k * 360 / 14, 150, 150));
    for (int k = 0; k < 10; ++k)
        Icon(QStringLiteral("%1/class%2.png").arg(out).arg(k), kClasses[k],
             QColor::fromHsv(k * 36, 110, 120));
    PageBackground(out + QStringLiteral("/trait_page.png"));
    SupportPicture(out + QStringLiteral("/support.png"));
    return 0;
}
