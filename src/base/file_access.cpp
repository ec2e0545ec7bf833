#include "base/file_access.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <memory>
#include <mutex>
#include <vector>

#include "base/regular_file.h"

namespace tarnvik {

namespace {

// Slot n - 1 holds the file of number n; closed numbers leave an empty slot
// that the next open takes.
std::vector<std::unique_ptr<QFile>>& open_files() {
    static std::vector<std::unique_ptr<QFile>> files;
    return files;
}

// Guards the table, not the files: a number is read through by the one thread
// that opened it, while other threads open and close numbers of their own.
std::mutex& table_lock() {
    static std::mutex lock;
    return lock;
}

constexpr std::size_t max_open_files = 32767;

}  // namespace

int16_t file_open_read(const QString& name) {
    if (name.isEmpty())
        return -1;
    auto file = std::make_unique<QFile>(name);
    if (!open_regular_file(*file))
        return -1;
    const std::lock_guard guard(table_lock());
    auto& files = open_files();
    for (std::size_t i = 0; i < files.size(); ++i) {
        if (!files[i]) {
            files[i] = std::move(file);
            return static_cast<int16_t>(i + 1);
        }
    }
    if (files.size() >= max_open_files)
        return -1;
    files.push_back(std::move(file));
    return static_cast<int16_t>(files.size());
}

QFile* file_device(int16_t file) {
    const std::lock_guard guard(table_lock());
    auto& files = open_files();
    if (file < 1 || static_cast<std::size_t>(file) > files.size())
        return nullptr;
    return files[file - 1].get();
}

int64_t file_seek(int16_t file, int64_t distance, seek_origin origin) {
    QFile* device = file_device(file);
    if (!device)
        return -1;
    int64_t base = 0;
    if (origin == seek_origin::current)
        base = device->pos();
    else if (origin == seek_origin::end)
        base = device->size();
    const int64_t target = base + distance;
    if (target < 0 || !device->seek(target))
        return -1;
    return target;
}

int64_t file_read(int16_t file, QByteArray& bytes, int64_t max) {
    bytes.clear();
    QFile* device = file_device(file);
    if (!device || max < 1)
        return -1;
    // Never ask for more than the file still holds: a count from a damaged
    // file must not become a huge allocation.
    const int64_t left = device->size() - device->pos();
    if (left < 1)
        return -1;
    bytes.resize(std::min(max, left));
    const int64_t count = device->read(bytes.data(), bytes.size());
    if (count < 1) {
        bytes.clear();
        return -1;
    }
    bytes.truncate(count);
    return count;
}

bool file_close(int16_t file) {
    std::unique_ptr<QFile> closing;
    {
        const std::lock_guard guard(table_lock());
        auto& files = open_files();
        if (file < 1 || static_cast<std::size_t>(file) > files.size() || !files[file - 1])
            return false;
        closing = std::move(files[file - 1]);
    }
    return true;
}

int64_t file_length(const QString& name) {
    const QFileInfo info(name);
    return info.exists() ? info.size() : -1;
}

}  // namespace tarnvik
