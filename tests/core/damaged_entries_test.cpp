/*
 * Builds a sound library in each of the two forms, overwrites random bytes in a copy of it and
 * runs the readers over the result, 200 rounds to a form. The node parser takes the node blocks
 * and gives the rows, which the entry reader then completes from the file on disk. Both then go on
 * to the cross-reference. What the rows say is not checked, only that their number and that of the
 * blocks stay as they were.
 */
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <random>

#include "base/file_access.h"
#include "core/unv_entity.h"
#include "core/unv_entity_w.h"
#include "core/unv_node.h"
#include "core/unv_node_w.h"
#include "node_blocks.h"
#include "support/library_writer/library_payloads.h"
#include "support/test_files.h"

namespace tarnvik {

// Libraries with random bytes overwritten: every reader ends, reads nothing
// outside its bytes (the sanitizers watch) and keeps its row counts.
TEST(damaged_entries, random_damage_ends_every_reader) {
    // The seed is fixed and one generator serves both forms and every round, so a failure comes
    // back on the next run. A draw added or removed changes all the damage after it.
    std::mt19937 random(20261212);
    const unv_pbversion table(QByteArray("333,16517,window\r\n"));
    QTemporaryDir dir;
    for (const library_form form : {library_form::ansi, library_form::unicode}) {
        library_writer writer(form);
        for (int i = 0; i < 30; ++i) {
            const QString name = QStringLiteral("w_%1").arg(i);
            writer.add_entry({name + ".srw", source_data(form, "forward"), "Comment", 1});
            writer.add_entry({name + ".win", compiled_class_data(333, 16517, 1, 2, 900)});
            writer.add_entry({name + ".srd", datawindow_source_data(form, "12.5"), "c"});
        }
        // Ninety entries at 25 to a node need at least four nodes, so there are links between
        // nodes to damage.
        writer.set_entries_per_node(25);
        library_layout layout;
        const QByteArray sound = writer.build(&layout);

        for (int round = 0; round < 200; ++round) {
            SCOPED_TRACE(round);
            // The copy is detached at the first write, so each round starts from sound bytes.
            QByteArray file = sound;
            // Damage the node blocks and the first data blocks alike.
            const int changes = 1 + static_cast<int>(random() % 40);
            for (int c = 0; c < changes; ++c) {
                const auto& node = layout.nodes[random() % layout.nodes.size()];
                const qsizetype at =
                    (random() % 2) ? node.offset + 32 + random() % 600 : random() % file.size();
                file[at] = static_cast<char>(random() % 4 == 0 ? 0xFF : random());
            }
            // Rounds 0, 10, 20 and so on also lose their tail, down to an empty file at the
            // extreme. The cut comes last because the offsets above are drawn from the full
            // length.
            if (round % 10 == 0)
                file.truncate(static_cast<qsizetype>(random() % file.size()));
            const QString path = test::write_file(dir, "damaged.pbl", file);

            std::unique_ptr<unv_node> parser;
            std::unique_ptr<unv_entity> entity;
            if (form == library_form::unicode) {
                parser = std::make_unique<unv_node_w>();
                entity = std::make_unique<unv_entity_w>(table);
            } else {
                parser = std::make_unique<unv_node>();
                entity = std::make_unique<unv_entity>(table);
            }
            for (const QByteArray& block : test::node_blocks(file, layout))
                parser->uf_first_block(block);
            std::vector<s_libentry> rows;
            parser->uf_parse(rows);
            const std::size_t count = rows.size();
            const int16_t number = file_open_read(path);
            entity->uf_parse_entry_information(number, rows);
            file_close(number);
            EXPECT_EQ(rows.size(), count);

            std::vector<s_xref_libentry> owners;
            parser->uf_parse_xref(owners);
            std::vector<s_xref_block> blocks(static_cast<std::size_t>(file.size() / 512));
            // The links run from -1 to two past the last index: with 100 blocks, from -1 to 101.
            // That gives loops, shared blocks and links out of range on both sides.
            for (std::size_t b = 0; b < blocks.size(); ++b)
                blocks[b].l_next_block = static_cast<int32_t>(random() % (blocks.size() + 3)) - 1;
            entity->uf_build_xref_information(owners, blocks);
            EXPECT_EQ(blocks.size(), static_cast<std::size_t>(file.size() / 512));
        }
    }
}

}  // namespace tarnvik
