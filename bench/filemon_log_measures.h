// The FileMon log the benchmarks share, and what reading it costs without
// the list component: a log of a million lines is written once per program
// into the benchmarks' temporary folder, and both the store's import and the
// FileMon sheet are measured beside reading and splitting it.
#pragma once

#include <benchmark/benchmark.h>

#include <QFile>
#include <QString>
#include <QStringDecoder>
#include <QStringList>
#include <QStringView>
#include <cstdint>
#include <iterator>
#include <map>
#include <optional>
#include <random>
#include <utility>

#include "synthetic_library.h"

namespace tarnvik::bench {

// The log of `lines` lines, written once with a fixed seed: sequence, time,
// process, request, path, result and other details, tab-separated, lines
// ending in CR LF as the monitor saves them, or in `line_end`. About 120
// bytes a line. Empty when it cannot be written.
inline QString log_file(int lines, const QByteArray& line_end = "\r\n") {
    static std::map<std::pair<int, QByteArray>, QString> made;
    if (const auto it = made.find({lines, line_end}); it != made.end())
        return it->second;
    QString& written = made[{lines, line_end}];
    static const char* const programs[] = {
        "Explorer.EXE", "svchost.exe", "winlogon.exe",      "System",      "lsass.exe",
        "pb125.exe",    "OUTLOOK.EXE", "WINWORD.EXE",       "csrss.exe",   "services.exe",
        "spoolsv.exe",  "MsMpEng.exe", "SearchIndexer.exe", "taskhost.exe"};
    static const char* const requests[] = {"IRP_MJ_CREATE",
                                           "IRP_MJ_READ",
                                           "IRP_MJ_WRITE",
                                           "IRP_MJ_CLOSE",
                                           "IRP_MJ_CLEANUP",
                                           "IRP_MJ_QUERY_INFORMATION",
                                           "IRP_MJ_SET_INFORMATION",
                                           "IRP_MJ_DIRECTORY_CONTROL",
                                           "IRP_MJ_QUERY_VOLUME_INFORMATION",
                                           "IRP_MJ_FILE_SYSTEM_CONTROL",
                                           "IRP_MJ_LOCK_CONTROL",
                                           "IRP_MJ_FLUSH_BUFFERS",
                                           "FASTIO_READ",
                                           "FASTIO_WRITE",
                                           "FASTIO_QUERY_OPEN"};
    static const char* const results[] = {"SUCCESS",       "SUCCESS",         "SUCCESS",
                                          "SUCCESS",       "SUCCESS",         "NOT FOUND",
                                          "END OF FILE",   "BUFFER OVERFLOW", "ACCESS DENIED",
                                          "NO MORE FILES", "PATH NOT FOUND"};
    static const char* const roots[] = {"C:\\WINDOWS\\system32",
                                        "C:\\Program Files\\Sybase\\PowerBuilder 12.5",
                                        "C:\\Documents and Settings\\dev",
                                        "C:\\Projects\\orders\\lib",
                                        "C:\\WINDOWS\\Prefetch",
                                        "C:\\Program Files\\Microsoft Office\\OFFICE11",
                                        "C:\\Temp",
                                        "C:\\WINDOWS\\Temp"};
    static const char* const endings[] = {".dll", ".pbl", ".ini", ".log", ".exe", ".tmp"};

    std::mt19937 random(20'240'517);
    const auto pick = [&random](int n) { return int(random() % uint32_t(n)); };
    // About 60 processes: a program with one of a few process ids each.
    QStringList processes;
    for (const char* p : programs)
        for (int k = 0; k < 4; ++k)
            processes << QStringLiteral("%1:%2").arg(QLatin1String(p)).arg(300 + pick(3700));
    // About 3,000 distinct files under the roots.
    QStringList paths;
    for (int i = 0; i < 3'000; ++i)
        paths << QStringLiteral("%1\\f%2%3")
                     .arg(QLatin1String(roots[pick(std::size(roots))]))
                     .arg(i, 4, 10, QLatin1Char('0'))
                     .arg(QLatin1String(endings[pick(std::size(endings))]));

    QByteArray text;
    text.reserve(qsizetype(lines) * 128);
    int64_t ms = 9 * 3'600'000;  // the log starts at 09:00
    for (int line = 1; line <= lines; ++line) {
        ms += pick(7);
        const int64_t day_ms = ms % (24 * 3'600'000);
        const int shape = pick(10);
        QString path = paths[pick(int(paths.size()))];
        // Some lines name a file of their own, as temporary files do.
        if (shape < 3)
            path = QStringLiteral("C:\\Temp\\~DF%1.tmp")
                       .arg(uint32_t(random()), 8, 16, QLatin1Char('0'));
        const QString other = shape == 9 ? QStringLiteral("Options: Open  Access: All")
                                         : QStringLiteral("Offset: %1 Length: %2")
                                               .arg(int64_t(random() % 1'000'000))
                                               .arg(512 << pick(5));
        text += QStringLiteral("%1\t%2:%3:%4.%5\t%6\t%7\t%8\t%9\t")
                    .arg(line)
                    .arg(day_ms / 3'600'000, 2, 10, QLatin1Char('0'))
                    .arg(day_ms / 60'000 % 60, 2, 10, QLatin1Char('0'))
                    .arg(day_ms / 1'000 % 60, 2, 10, QLatin1Char('0'))
                    .arg(day_ms % 1'000, 3, 10, QLatin1Char('0'))
                    .arg(processes[pick(int(processes.size()))],
                         QLatin1String(requests[pick(std::size(requests))]), path,
                         QLatin1String(results[pick(std::size(results))]))
                    .toUtf8();
        text += other.toUtf8();
        text += line_end;
    }
    const QString path = work_dir().filePath(
        QStringLiteral("filemon_%1_%2.log").arg(lines).arg(QString::fromLatin1(line_end.toHex())));
    QFile file(path);
    if (file.open(QIODevice::WriteOnly) && file.write(text) == text.size() && file.flush())
        written = path;
    else
        QFile::remove(path);
    return written;
}

// The file's text: its bytes read whole and decoded as UTF-8, the way both
// the import and the plain split below start.
inline std::optional<QString> read_text(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray bytes = file.readAll();
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString text = utf8(bytes);
    if (utf8.hasError())
        return std::nullopt;
    return text;
}

inline void BM_read_split(benchmark::State& state) {
    const QString path = log_file(int(state.range(0)));
    if (path.isEmpty()) {
        state.SkipWithError("the log could not be written");
        return;
    }
    int64_t lines = 0, characters = 0;
    for (auto _ : state) {
        const auto text = read_text(path);
        if (!text) {
            state.SkipWithError("the log could not be read");
            return;
        }
        lines = characters = 0;
        for (QStringView line : QStringView(*text).tokenize(u'\n')) {
            if (line.endsWith(u'\r'))
                line.chop(1);
            if (line.isEmpty())
                continue;
            ++lines;
            for (QStringView field : line.tokenize(u'\t'))
                characters += field.size();
        }
        benchmark::DoNotOptimize(characters);
    }
    state.counters["rows"] = double(lines);
    state.counters["chars"] = double(characters);
}

}  // namespace tarnvik::bench
