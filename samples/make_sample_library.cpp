// Assembles the sample library from the plain-text sources in samples/: a
// Unicode library with a source entry per object and, for the kinds that are
// compiled, a compiled entry beside it, the objects' comments and a
// source-control record.
//
//   make_sample_library <manifest> <sources folder> <output library>
#include <QCoreApplication>
#include <QFile>
#include <QStringList>
#include <QTextStream>
#include <cstdio>
#include <map>
#include <stdexcept>

#include "library_writer/library_payloads.h"
#include "library_writer/library_writer.h"

namespace {

using tarnvik::library_entry;
using tarnvik::library_form;
using tarnvik::library_writer;

// The compiled extension of each source extension and the system class of
// the compiled object (version code 333).
struct compiled_kind {
    const char* extension;
    int16_t class_id;  // 0 for a DataWindow, which has no class record
};
const std::map<QString, compiled_kind> compiled_kinds = {
    {"sra", {"apl", 16513}}, {"srw", {"win", 16517}}, {"srd", {"dwo", 0}},
    {"srf", {"fun", 16503}}, {"srm", {"men", 16559}}, {"srs", {"str", 16505}},
    {"sru", {"udo", 16506}},
};
constexpr int16_t version_code = 333;
constexpr uint32_t first_time = 1700000000;  // fixed, so that every build is the same

QString read_text(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("cannot read " + path.toStdString());
    QString text = QString::fromUtf8(file.readAll());
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));  // as libraries hold sources
    return text;
}

void assemble(const QString& manifest, const QString& sources, const QString& output) {
    library_writer writer(library_form::unicode);
    writer.set_library_comment(QStringLiteral("Sample library of Tarnvik"));
    writer.set_library_time(first_time);
    std::vector<std::pair<QString, QString>> scc;
    uint32_t time = first_time;

    const QStringList lines = read_text(manifest).split(QStringLiteral("\r\n"));
    for (const QString& line : lines) {
        if (line.trimmed().isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        const QStringList fields = line.split(QLatin1Char('\t'));
        if (fields.value(0) == QStringLiteral("scc")) {
            if (fields.size() != 3)
                throw std::runtime_error("bad source-control line: " + line.toStdString());
            scc.emplace_back(fields[1], fields[2]);
            continue;
        }
        if (fields.size() != 2)
            throw std::runtime_error("bad object line: " + line.toStdString());
        const QString& name = fields[0];
        const QString& comment = fields[1];
        time += 3600;
        writer.add_entry(library_entry(
            name, tarnvik::source_data(library_form::unicode, read_text(sources + "/" + name)),
            comment, time));
        const auto kind = compiled_kinds.find(name.section(QLatin1Char('.'), -1));
        if (kind == compiled_kinds.end())
            continue;
        const QString compiled = name.section(QLatin1Char('.'), 0, -2) + "." +
                                 QString::fromLatin1(kind->second.extension);
        const QByteArray data = kind->second.class_id == 0
                                    ? tarnvik::compiled_datawindow_data()
                                    : tarnvik::compiled_class_data(
                                          version_code, kind->second.class_id, time, time + 60);
        writer.add_entry(library_entry(compiled, data, comment, time + 60));
    }
    writer.set_object_info(tarnvik::scc_records(library_form::unicode, scc));
    if (!writer.write_file(output))
        throw std::runtime_error("cannot write " + output.toStdString());
}

}  // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() != 4) {
        std::fprintf(stderr, "usage: make_sample_library <manifest> <sources> <output>\n");
        return 2;
    }
    try {
        assemble(arguments[1], arguments[2], arguments[3]);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "make_sample_library: %s\n", error.what());
        return 1;
    }
    return 0;
}
