// Definitions, expressions, Modify commands and imports come from files and
// users: damaged or crafted text must give an error, never a crash or a hang.
#include "runtime/datawindow/dw_model_fixtures.h"
#include "runtime/datawindow/dw_store.h"

#include <gtest/gtest.h>

#include <random>

using namespace tarnvik;

// Each text here would drive a plainly recursive parser or evaluator very deep. The test asks for
// an orderly answer, which a stack overflow would never give.
TEST(dw_hostile_input, deep_nesting_and_long_chains_are_refused_or_handled) {
    dw_store store;
    ASSERT_EQ(store.Create(test::small_list_syntax()), 1);
    store.InsertRow(0);
    // The four shapes go deep in different ways: brackets, a chain of one operator, and two kinds
    // of prefix operator.
    const QString deep_parens = QString(100000, u'(') + "1" + QString(100000, u')');
    const QString long_chain = "1" + QString("+1").repeated(100000);
    const QString many_minus = QString(100000, u'-') + "1";
    const QString many_nots = QString("not ").repeated(50000) + "1 = 1";
    for (const QString& e : {deep_parens, long_chain, many_minus, many_nots}) {
        QString error;
        EXPECT_TRUE(dw_is_null(store.Evaluate(e, 1, &error)));
        EXPECT_FALSE(error.isEmpty());
        // A filter must refuse the same text when it is set, before any row is tested against it.
        EXPECT_EQ(store.SetFilter(e), -1);
    }
    // Computed fields that read each other in a circle.
    EXPECT_EQ(store.Modify("create compute(band=detail name=c1 expression=\"c2 + 1\") "
                           "create compute(band=detail name=c2 expression=\"c1 + 1\")"),
              "");
    // c1 needs c2, which needs c1 again. Modify accepts both fields, so the circle has to be
    // stopped when a value is asked for, and it ends in null.
    EXPECT_TRUE(dw_is_null(store.object_value("c1", 1)));

    const QString deep_syntax =
        "release 9; text(a=" + QString(100000, u'(') + QString(100000, u')') + ")";
    QString error;
    dw_store other;
    other.Create(deep_syntax, &error);  // accepted raw or refused, but answered
    EXPECT_EQ(store.Modify("name.x=" + QString(50000, u'(')).isEmpty(), false);
}

TEST(dw_hostile_input, mutated_definitions_and_commands_never_crash) {
    const QString sources[] = {test::progress_syntax(), test::small_list_syntax(),
                               test::column_values_syntax("long")};
    // A fixed seed gives the same sequence of mutations on each run, so a failing round can be
    // repeated.
    std::mt19937 rng(7);
    // Mostly characters with a meaning in the syntax, such as quotes, brackets and the tilde, as
    // these upset a parser more than letters do.
    const QString alphabet = "()=\"'~t \t\r\n,.;#%_abc019-+*/<>";
    int created = 0;
    for (int round = 0; round < 600; ++round) {
        QString text = sources[round % 3];
        const int edits = 1 + int(rng() % 6);
        // An edit can leave the text empty; the loop must stop then, since the position below is
        // taken modulo its size.
        for (int e = 0; e < edits && !text.isEmpty(); ++e) {
            const qsizetype at = qsizetype(rng() % text.size());
            switch (rng() % 4) {
                case 0:
                    text.remove(at, 1 + rng() % 8);
                    break;
                case 1:
                    text.insert(at, alphabet[rng() % alphabet.size()]);
                    break;
                case 2:
                    text[at] = alphabet[rng() % alphabet.size()];
                    break;
                default:
                    text.truncate(at);
                    break;
            }
        }
        dw_store store;
        QString error;
        if (store.Create(text, &error) == 1) {
            ++created;
            store.InsertRow(0);
            store.ImportString("1\t2\t3\t4\t5\n");
            // A definition that was accepted, however damaged, must be written out in a form that
            // Create accepts again.
            const QString syntax = store.Describe("datawindow.syntax");
            dw_store again;
            EXPECT_EQ(again.Create(syntax, &error), 1) << error.toStdString();
            // Reads each property of each object for row 1, so that expressions changed by the
            // mutation are evaluated too.
            for (const auto& o : store.definition().objects)
                for (const auto& a : o.properties.attrs())
                    store.property_value(o.name(), a.name, 1);
            store.Describe("datawindow.objects datawindow.data");
        } else {
            EXPECT_FALSE(error.isEmpty());
        }
        // The same mutation as a Modify command and a filter.
        store.Modify(text.mid(0, 300));
        store.SetFilter(text.mid(0, 120));
        store.Filter();
    }
    // If no mutation were accepted, the checks in the first branch would never have run and the
    // test would prove little.
    EXPECT_GT(created, 0);
}
