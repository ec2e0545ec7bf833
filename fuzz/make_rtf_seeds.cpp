// Writes the seed corpus of the RTF fuzz target into the folder named on the
// command line: RTF as RichEdit and word processors write it, what our own
// writer writes, and texts the reader refuses.
#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QString>
#include <cstdio>
#include <vector>

#include "runtime/rtf_text.h"

using namespace tarnvik;

namespace {

// A document with every format the model holds.
rtf_document everything() {
    rtf_document d;
    rtf_format f;
    d.append(u"plain ", f);
    f.bold = true;
    f.color = 255;
    d.append(u"bold red\n", f);
    f.italic = f.underline = f.strikeout = true;
    f.background = 8454080;
    f.face = QStringLiteral("Courier New");
    f.half_points = 20;
    d.append(u"all {of} it\\\t\u00e9\u20ac\u03b1\U0001F600\u2028", f);
    f = rtf_format{};
    f.face = QStringLiteral("Arial");
    d.append(u"back to plain", f);
    return d;
}

// A table or destination holding empty or blank groups until the text nearly
// fills the fuzz target's longest input (65536 bytes): the shape on which a
// reader that looks again at what earlier groups left grows quadratic.
QString repeated_groups(const QString& head, const QString& group, const QString& tail) {
    constexpr qsizetype length = 60000;
    return head + group.repeated((length - head.size() - tail.size()) / group.size()) + tail;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: rtf_fuzz_seeds <folder>\n");
        return 2;
    }
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    if (!folder.mkpath(QStringLiteral("."))) {
        std::fprintf(stderr, "cannot create the seed folder\n");
        return 1;
    }
    std::vector<QString> seeds = {
        rtf_write(everything()),
        rtf_black_first_colour(rtf_write(everything())),
        rtf_write(rtf_document{}),
        QStringLiteral("{\\rtf1\\ansi\\ansicpg1252\\deff0\\deflang1033{\\fonttbl{"
                       "\\f0\\fswiss\\fcharset0 Arial;}"
                       "{\\f1\\fmodern\\fprq1\\fcharset0 Courier New;}}\r\n"
                       "{\\colortbl ;\\red255\\green0\\blue0;\\red0\\green0\\blue255;}\r\n"
                       "{\\*\\generator Riched20 "
                       "5.50.99.2050;}\\viewkind4\\uc1\\pard\\cf1\\highlight2\\b\\f0\\fs20 "
                       "Red\\cf0\\highlight0\\b0  plain\\par\r\n"
                       "\\i\\f1 x\\i0\\ul u\\ulnone\\strike s\\strike0\\par\r\n}\r\n"),
        QStringLiteral(
            "{\\rtf1 a\\\\b\\{c\\}d caf\\'e9 \\u945?\\uc2\\u-3913xx {\\uc0\\u8364}\\~\\-\\_}"),
        QStringLiteral("{\\rtf1{\\info{\\title T}{\\author A}}{\\stylesheet{\\s0 Normal;}}"
                       "{\\*\\unknown y}{\\pict\\bin4 {}\\}}{\\field{\\*\\fldinst HYPERLINK "
                       "x}{\\fldrslt shown}}"
                       "\\plain\\cb1\\chcbpat0\\ulw\\striked1 x\\line y\\tab z\\emdash\\bullet}"),
        QStringLiteral(
            "{\\rtf1\\deff1{\\fonttbl\\f0\\fnil Arial;\\f1\\fmodern{\\*\\panose 0203}Courier New;}"
            "a\\f0 b\\plain c}"),
        QStringLiteral("{\\rtf1 never closed"),
        QStringLiteral("{\\rtf1 a}}"),
        QStringLiteral("{\\rtf1 \\'4}"),
        QStringLiteral("{\\rtf1 \\fs12345678901 x}"),
        QStringLiteral("{\\rtf1 {{{{{{{{{{{{{{{{x}}}}}}}}}}}}}}}}}"),
    };
    const QString font_table = QStringLiteral("{\\rtf1{\\fonttbl");
    const QString colour_table = QStringLiteral("{\\rtf1{\\colortbl;");
    const QString font_table_end = QStringLiteral("{\\f0 Arial;}}\\f0 x}");
    const QString colour_table_end = QStringLiteral("\\red255\\green0\\blue0;}\\cf1 x}");
    // Empty and blank groups in every table and destination, and in the text.
    for (const QString& group : {QStringLiteral("{ }"), QStringLiteral("{}")}) {
        seeds.push_back(repeated_groups(font_table, group, font_table_end));
        seeds.push_back(repeated_groups(colour_table, group, colour_table_end));
        seeds.push_back(
            repeated_groups(QStringLiteral("{\\rtf1{\\stylesheet"), group, QStringLiteral("}x}")));
        seeds.push_back(
            repeated_groups(QStringLiteral("{\\rtf1{\\info"), group, QStringLiteral("}x}")));
        seeds.push_back(repeated_groups(QStringLiteral("{\\rtf1{\\*\\generator"), group,
                                        QStringLiteral("}x}")));
        seeds.push_back(repeated_groups(QStringLiteral("{\\rtf1 "), group, QStringLiteral("}")));
    }
    // Blank font entries with a number, and blank groups after a named entry.
    seeds.push_back(repeated_groups(font_table, QStringLiteral("{\\f1  }"), font_table_end));
    seeds.push_back(repeated_groups(QStringLiteral("{\\rtf1{\\fonttbl{\\f0 Arial;}"),
                                    QStringLiteral("{ \t }"), QStringLiteral("}\\f0 x}")));
    int written = 0;
    for (const QString& seed : seeds) {
        QFile out(folder.filePath(QStringLiteral("seed_%1").arg(written, 2, 10, QChar(u'0'))));
        if (!out.open(QIODevice::WriteOnly) || out.write(seed.toUtf8()) < 0) {
            std::fprintf(stderr, "cannot write a seed\n");
            return 1;
        }
        ++written;
    }
    std::printf("%d seeds\n", written);
    return 0;
}
