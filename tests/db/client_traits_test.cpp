/*
 * Runs db::takesUtf8Parameters over a table of client signs, three flags and a version text, and
 * compares its yes or no with the one in the row. The signs are plain data, so the test itself
 * opens no connection.
 */
#include "db/client_traits.h"

#include <gtest/gtest.h>

namespace {

// Which clients take the attachment's texts as UTF-8: a Firebird client of
// version 3 or later, known by its entry points and its version text, never
// by a number alone.
TEST(ClientTraits, OnlyFirebird3AndLaterTakeUtf8Parameters)
{
    const struct {
        const char *name;
        // Filled by position. Swapping two of the bool members would still compile and quietly
        // change what the rows mean.
        db::ClientSigns signs;
        bool utf8;
    } rows[] = {
        {"Firebird 3 (Debian's client)", {true, true, true, "LI-V6.3.11.33637 Firebird 3.0"}, true},
        {"Firebird 5 on Windows", {true, true, true, "WI-V6.3.1.1469 Firebird 5.0"}, true},
        {"a later major version", {true, true, true, "LI-V6.3.0.1 Firebird 12.0"}, true},
        {"Firebird 2.5: the flag covers the file name only",
         {true, true, false, "WI-V2.5.9.27139 Firebird 2.5"},
         false},
        {"Firebird 2.1: no cancel", {true, false, false, "WI-V2.1.7.18553 Firebird 2.1"}, false},
        {"Firebird 1.5: no fb_interpret", {false, false, false, "WI-V1.5.6.5026 Firebird 1.5"}, false},
        {"InterBase, with numbers of its own", {false, false, false, "WI-V10.0.5.595"}, false},
        {"InterBase 6: no version call", {false, false, false, ""}, false},
        {"Firebird 3's text without Firebird's entry points (a stand-in)",
         {false, false, false, "LI-V6.3.11.33637 Firebird 3.0"},
         false},
        {"Firebird 3's text, fb_interpret alone", {true, false, false, "LI-V6.3.11.33637 Firebird 3.0"}, false},
        {"every entry point, an InterBase text", {true, true, true, "WI-V7.5.1.80"}, false},
        {"every entry point, an older Firebird text", {true, true, true, "LI-V2.5.9.27139 Firebird 2.5"}, false},
        {"every entry point, no text", {true, true, true, ""}, false},
        {"a release without its point", {true, true, true, "Firebird 3"}, false},
        {"the word twice, the release after the second", {true, true, true, "Firebird client Firebird 4.0"}, true},
    };
    for (const auto &row : rows)
        EXPECT_EQ(db::takesUtf8Parameters(row.signs), row.utf8) << row.name;
}

}  // namespace
