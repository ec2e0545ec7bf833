// The synthetic Unicode libraries the benchmarks read: entries as a
// development environment stores them, written with the library writer into a
// temporary folder that is removed with everything in it when the program
// ends. One program writes each size once.
#pragma once

#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <cstdint>
#include <map>
#include <tuple>
#include <utility>

#include "base/byte_order.h"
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

// The script of the objects' names: Latin, or two objects in three named in
// Arabic or Hebrew (as a development team writing in those languages names
// them), the rest in Latin.
enum class name_script { latin, arabic_and_hebrew };

// Per object its source and its compiled form, of the common kinds, some with
// a comment, all with times.
inline void add_objects(library_writer& writer, int entries, library_form form,
                        name_script names = name_script::latin) {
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
        const int object = i / 2;
        const QString word = names == name_script::latin || object % 3 == 2
                                 ? QStringLiteral("object_")
                             : object % 3 == 0 ? QStringLiteral(u"\u0643\u0627\u0626\u0646_")
                                               : QStringLiteral(u"\u05E2\u05E6\u05DD_");
        const QString stem = QLatin1String(k.prefix) + word +
                             QStringLiteral("%1").arg(object, 6, 10, QLatin1Char('0'));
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

// Damages the library written at `lib`: every entry's record names the first
// block of the first entry, so that every row shares one chain and the load
// marks each damaged. False when the file could not be changed.
inline bool name_one_block(const library_writer& writer, const written_library& lib) {
    QFile file(lib.path);
    if (lib.layout.entries.empty() || !file.open(QIODevice::ReadWrite))
        return false;
    const int64_t field = writer.entry_field_offset(entry_field::first_block);
    char link[4];
    store_le32(link, static_cast<uint32_t>(lib.layout.entries.front().blocks.front()));
    for (const written_entry& entry : lib.layout.entries)
        if (!file.seek(entry.record + field) || file.write(link, 4) != 4)
            return false;
    return true;
}

// The Unicode library of `entries` entries, written at first use; with
// `one_block`, damaged by name_one_block.
inline const written_library& unicode_library(int entries, bool one_block = false,
                                              name_script names = name_script::latin) {
    static std::map<std::tuple<int, bool, name_script>, written_library> made;
    auto it = made.find({entries, one_block, names});
    if (it == made.end()) {
        library_writer writer(library_form::unicode);
        add_objects(writer, entries, library_form::unicode, names);
        written_library lib;
        lib.path = work_dir().filePath(
            QStringLiteral("%1%2_%3.pbl")
                .arg(one_block ? QStringLiteral("one_block") : QStringLiteral("unicode"),
                     names == name_script::latin ? QString() : QStringLiteral("_rtl"))
                .arg(entries));
        if (!writer.write_file(lib.path, &lib.layout) ||
            (one_block && !name_one_block(writer, lib)))
            lib.path.clear();
        it = made.emplace(std::tuple(entries, one_block, names), std::move(lib)).first;
    }
    return it->second;
}

}  // namespace tarnvik::bench
