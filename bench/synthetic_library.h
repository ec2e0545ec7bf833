// The synthetic Unicode libraries the benchmarks read: entries as a
// development environment stores them, written with the library writer into a
// temporary folder that is removed with everything in it when the program
// ends. One program writes each size once.
#pragma once

#include <QString>
#include <QTemporaryDir>
#include <cstdint>
#include <map>
#include <utility>

#include "library_writer/library_payloads.h"
#include "library_writer/library_writer.h"

namespace tarnvik::bench {

constexpr uint32_t base_time = 1'600'000'000;  // 2020-09-13

// A folder for the generated libraries.
inline QTemporaryDir& work_dir() {
    static QTemporaryDir dir;
    return dir;
}

struct written_library {
    QString path;  // empty when the library could not be written
    library_layout layout;
};

// Per object its source and its compiled form, of the common kinds, some with
// a comment, all with times.
inline void add_objects(library_writer& writer, int entries, library_form form) {
    struct kind {
        const char* prefix;
        const char* source;
        const char* compiled;
        bool datawindow;
    };
    static const kind kinds[] = {
        {"w_", "srw", "win", false},
        {"u_", "sru", "udo", false},
        {"d_", "srd", "dwo", true},
        {"f_", "srf", "fun", false},
    };
    const QByteArray source_text =
        source_data(form, QStringLiteral("forward\r\nglobal type object from window\r\n"
                                         "end type\r\nend forward\r\n"));
    const QByteArray dw_source = datawindow_source_data(form, QStringLiteral("12.5"));
    const QByteArray dw_compiled = compiled_datawindow_data();
    for (int i = 0; i < entries; ++i) {
        const kind& k = kinds[(i / 2) % 4];
        const QString stem = QLatin1String(k.prefix) +
                             QStringLiteral("object_%1").arg(i / 2, 6, 10, QLatin1Char('0'));
        const uint32_t time = base_time + static_cast<uint32_t>(i) * 37;
        const QString comment =
            (i / 2) % 3 == 0 ? QStringLiteral("Object %1").arg(i / 2) : QString();
        if (i % 2 == 0) {
            writer.add_entry({stem + '.' + QLatin1String(k.source),
                              k.datawindow ? dw_source : source_text, comment, time});
        } else {
            writer.add_entry(
                {stem + '.' + QLatin1String(k.compiled),
                 k.datawindow ? dw_compiled : compiled_class_data(335, 10, time, time + 5), comment,
                 time});
        }
    }
}

// The Unicode library of `entries` entries, written at first use.
inline const written_library& unicode_library(int entries) {
    static std::map<int, written_library> made;
    auto it = made.find(entries);
    if (it == made.end()) {
        library_writer writer(library_form::unicode);
        add_objects(writer, entries, library_form::unicode);
        written_library lib;
        lib.path = work_dir().filePath(QStringLiteral("unicode_%1.pbl").arg(entries));
        if (!writer.write_file(lib.path, &lib.layout))
            lib.path.clear();
        it = made.emplace(entries, std::move(lib)).first;
    }
    return it->second;
}

}  // namespace tarnvik::bench
