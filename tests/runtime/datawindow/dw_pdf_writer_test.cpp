#include "runtime/datawindow/dw_pdf_writer.h"

#include "base/whole_write.h"
#include "runtime/datawindow/dw_page_record.h"
#include "support/file_size_limit.h"
#include "support/test_files.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <cerrno>
#include <cstring>
#include <memory>

using namespace tarnvik;

namespace {

// A page holding a 300x300 picture of noise, which no compression shrinks:
// the writer hands it to the file in one write far past Qt's 16 KiB buffer.
std::shared_ptr<const dw_page_record> noise_page(const dw_pdf_writer& writer) {
    QImage image(300, 300, QImage::Format_RGB32);
    QRandomGenerator random(47);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, random.generate() | 0xff000000u);
    auto page = std::make_shared<dw_page_record>(writer.page_size(), dw_pdf_writer::resolution,
                                                 dw_pdf_writer::resolution);
    QPainter painter(page.get());
    painter.drawImage(QRectF(1200, 1200, 3000, 3000), image);
    return page;
}

whole_file write_noise_pdf(const QString& path) {
    const QPageLayout paper(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF());
    return write_file_whole(path, [&paper](QFileDevice& file) {
        dw_pdf_writer writer(file, paper, QStringLiteral("Noise"),
                             dw_page_record::shaped_on_pdf::marked);
        return writer.add(noise_page(writer)) && writer.finish();
    });
}

}  // namespace

// The PDF writer streams through QDataStream, which stops at the first write
// the disk cuts short and tells no one. Wherever the disk fills during the
// document, the old file stays byte for byte, nothing is left beside it, and
// the system's reason is given.
TEST(dw_pdf_writer, a_document_the_disk_cuts_short_anywhere_keeps_the_old_file) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString whole = dir.filePath(QStringLiteral("whole.pdf"));
    ASSERT_TRUE(write_noise_pdf(whole));
    const qint64 size = QFileInfo(whole).size();
    ASSERT_GT(size, 4 * 16384);  // the picture is far larger than Qt's buffer
    ASSERT_TRUE(QFile::remove(whole));

    const QByteArray old_bytes = "old";
    const QString path = dir.filePath(QStringLiteral("list.pdf"));
    const QString too_large = QString::fromLocal8Bit(std::strerror(EFBIG));
    for (int step = 1; step <= 24; ++step) {
        const qint64 room = step < 24 ? size * step / 24 : size - 1;
        SCOPED_TRACE(room);
        ASSERT_NO_FATAL_FAILURE(test::write_all(path, old_bytes));
        whole_file result;
        {
            test::file_size_limit full(static_cast<rlim_t>(room));
            if (!full.holds())
                GTEST_SKIP() << "no file size limit can be set";
            result = write_noise_pdf(path);
        }
        EXPECT_FALSE(result);
        EXPECT_EQ(result.reason, too_large);
        EXPECT_EQ(test::read_all(path), old_bytes);
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System),
                  QStringList{QStringLiteral("list.pdf")});
    }
}
