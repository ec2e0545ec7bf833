#include <gtest/gtest.h>

#include <QFile>

namespace tarnvik {

namespace {

QByteArray utf16(const char* text) {
    const QString string = QString::fromLatin1(text);
    return QByteArray(reinterpret_cast<const char*>(string.utf16()), string.size() * 2);
}

}  // namespace

TEST(sample_library, the_build_assembles_a_unicode_library_from_the_samples) {
    QFile file(QStringLiteral(TARNVIK_SAMPLE_LIBRARY));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << TARNVIK_SAMPLE_LIBRARY;
    const QByteArray bytes = file.readAll();
    EXPECT_TRUE(bytes.startsWith("HDR*" + utf16("PowerBuilder")));
    EXPECT_EQ(bytes.size() % 512, 0);
    for (const char* name :
         {"sample.sra", "sample.apl", "w_main.srw", "w_main.win", "d_orders.srd", "d_orders.dwo",
          "f_month_start.fun", "m_main.men", "s_order.str", "n_order_service.udo",
          "q_open_orders.srq", "sample.srj", "Main window: this month's orders", "SCC*"}) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(bytes.contains(utf16(name)) || bytes.contains(name));
    }
}

}  // namespace tarnvik
