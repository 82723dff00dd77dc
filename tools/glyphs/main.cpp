// kelvane-glyphs: the glyph studio. Learns a glyph dictionary from pictures
// of a game's text, with the picture in view.
//
//   kelvane-glyphs [--dict FILE] [--password P] [IMAGE.png]
//
// The password may also come from KELVANE_DICTIONARY_PASSWORD, which keeps it
// out of the process list. It is never printed or shown.
#include <QApplication>
#include <QCommandLineParser>
#include <cstdio>

#include "studio_window.h"

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("kelvane-glyphs"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "The glyph studio: learn a glyph dictionary from pictures of the game's text."));
    parser.addHelpOption();
    const QCommandLineOption dictionary(QStringLiteral("dict"),
                                        QStringLiteral("The dictionary to learn into."),
                                        QStringLiteral("FILE"));
    const QCommandLineOption password(
        QStringLiteral("password"),
        QStringLiteral("Its password (or KELVANE_DICTIONARY_PASSWORD)."), QStringLiteral("P"));
    parser.addOption(dictionary);
    parser.addOption(password);
    parser.addPositionalArgument(QStringLiteral("IMAGE.png"),
                                 QStringLiteral("A picture to start with."),
                                 QStringLiteral("[IMAGE.png]"));
    if (!parser.parse(QApplication::arguments())) {
        std::fprintf(stderr, "kelvane-glyphs: %s\n", parser.errorText().toUtf8().constData());
        return 2;
    }
    if (parser.isSet(QStringLiteral("help"))) parser.showHelp(0);
    const QStringList pictures = parser.positionalArguments();
    if (pictures.size() > 1) {
        std::fprintf(stderr, "kelvane-glyphs: one picture expected, got %d\n",
                     static_cast<int>(pictures.size()));
        return 2;
    }

    kelvane::studio::StudioWindow window;
    window.dictionary().setPassword(parser.isSet(password)
                                        ? parser.value(password)
                                        : qEnvironmentVariable("KELVANE_DICTIONARY_PASSWORD"));
    if (parser.isSet(dictionary)) window.dictionary().Open(parser.value(dictionary));
    if (!pictures.isEmpty()) window.OpenPicture(pictures.front());
    window.show();
    return QApplication::exec();
}
