/*
 * Pins down prefix lookup over inserted words and the lower-casing of UTF-8 text. Words are found
 * byte for byte and come back in insertion order, either as strings or as indices that count
 * insertions from 0. A small fixture covers the edge cases, and two larger trees compare lookups
 * with a count and a plain scan. Lookup itself does not fold case, so a caller that wants that has
 * to lower-case both sides.
 */
#include "platform/prefix_tree.h"

#include <gtest/gtest.h>

namespace {

using Expo::Platform::PrefixTree;
using Expo::Platform::ToLowerUtf8;
using Words = std::vector<std::string>;

class PrefixTreeTest : public ::testing::Test {
protected:
    // Runs before each test, so Clear in one test does not affect another. The order matters: the
    // tests rely on positions such as 0 and 3 for the two "tech valley" entries, 2 for "techno"
    // and 6 for the empty word.
    void SetUp() override {
        for (const char* w : {"tech valley", "bright tech", "techno", "tech valley", "te", "zeta", "",
                              "caf\xC3\xA9 one", "caf\xC3\xA8", "cafe"}) {
            tree.Insert(w);
        }
    }
    PrefixTree tree;
};

TEST_F(PrefixTreeTest, ListsWordsWithThePrefixInInsertionOrder) {
    struct Case {
        const char* prefix;
        Words expected;
    };
    const Case cases[] = {
        {"tech", {"tech valley", "techno", "tech valley"}},  // duplicates kept, insertion order
        {"te", {"tech valley", "techno", "tech valley", "te"}},
        {"tech valley", {"tech valley", "tech valley"}},
        {"tech valley!", {}},  // longer than any word
        {"b", {"bright tech"}},
        {"valley", {}},  // not a prefix match inside a name
        {"x", {}},
        {"T", {}},  // byte-exact: case matters
        {"caf", {"caf\xC3\xA9 one", "caf\xC3\xA8", "cafe"}},
        {"caf\xC3", {"caf\xC3\xA9 one", "caf\xC3\xA8"}},  // a partial UTF-8 sequence is still a byte prefix
        {"caf\xC3\xA9", {"caf\xC3\xA9 one"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(tree.WordsWithPrefix(c.prefix), c.expected) << "'" << c.prefix << "'";
    }
}

TEST_F(PrefixTreeTest, EmptyPrefixListsEverythingIncludingTheEmptyWord) {
    const Words all = tree.WordsWithPrefix("");
    ASSERT_EQ(all.size(), tree.Size());
    EXPECT_EQ(all.front(), "tech valley");
    EXPECT_EQ(all[6], "");
    EXPECT_EQ(tree.IndicesWithPrefix("tech"), (std::vector<std::uint32_t>{0, 2, 3}));
    EXPECT_EQ(tree.Word(2), "techno");
}

TEST_F(PrefixTreeTest, ClearEmptiesAndAllowsReuse) {
    tree.Clear();
    EXPECT_EQ(tree.Size(), 0u);
    EXPECT_TRUE(tree.WordsWithPrefix("").empty());
    EXPECT_TRUE(tree.WordsWithPrefix("t").empty());
    tree.Insert("again");
    EXPECT_EQ(tree.WordsWithPrefix("a"), Words{"again"});
}

TEST(PrefixTreeLarge, SelectivePrefixFindsExactlyTheMatches) {
    PrefixTree tree;
    std::size_t expected = 0;
    for (int i = 0; i < 100000; ++i) {
        // 7919 shares no factor with 100000, so each number from 0 to 99999 appears once, in
        // scattered order. The prefix then matches 4242 and 42420 to 42429, 11 names. The product
        // stays below 792 million, which fits a 32-bit int.
        const std::string name = "company " + std::to_string(i * 7919 % 100000);
        if (name.starts_with("company 4242")) {
            ++expected;
        }
        tree.Insert(name);
    }
    const Words found = tree.WordsWithPrefix("company 4242");
    EXPECT_EQ(found.size(), expected);
    for (const std::string& w : found) {
        EXPECT_TRUE(w.starts_with("company 4242")) << w;
    }
}

// Lookups between insertions, with few and with many matches, against a plain scan.
TEST(PrefixTreeLarge, LookupsBetweenInsertionsAgreeWithAScan) {
    PrefixTree tree;
    std::vector<std::string> words;
    // "a" and "c" each match a third of the words, "ab" one in 21 and "abc1" fewer still. "b7" and
    // "zz" match none, because the first three characters are letters and the first is a, b or c.
    const char* prefixes[] = {"a", "ab", "abc1", "b7", "c", "zz"};
    for (int batch = 0; batch < 4; ++batch) {
        for (int i = 0; i < 5000; ++i) {
            const int n = batch * 5000 + i;
            // The remainders of n choose three letters and a number: n = 162 gives 0, 1, 2 and
            // 162, so "abc162", which "abc1" finds.
            std::string w = std::string(1, static_cast<char>('a' + n % 3)) + static_cast<char>('a' + n % 7) +
                            static_cast<char>('a' + n % 5) + std::to_string(n % 997);
            tree.Insert(w);
            words.push_back(w);
        }
        // Asking after each batch checks that words added since the last lookup are found too,
        // with indices still in ascending order.
        for (const char* prefix : prefixes) {
            std::vector<std::uint32_t> scan;
            for (std::uint32_t i = 0; i < words.size(); ++i) {
                if (words[i].starts_with(prefix)) {
                    scan.push_back(i);
                }
            }
            EXPECT_EQ(tree.IndicesWithPrefix(prefix), scan) << "batch " << batch << " '" << prefix << "'";
        }
    }
}

TEST(ToLowerUtf8, LowersLettersAndKeepsEverythingElse) {
    // Some literals are split because a hex escape takes in every hex digit after it: "\x89"
    // directly followed by "C" would read as one escape. The multiplication sign sits among the
    // accented capitals, so adding 0x20 to the whole range would turn it into a division sign.
    // Omega changes its lead byte as well, from CE to CF.
    const std::pair<const char*, const char*> cases[] = {
        {"Tech VALLEY 42!", "tech valley 42!"},
        {"\xC3\x89"
         "COLE \xC3\x9C"
         "BER",
         "\xC3\xA9"
         "cole \xC3\xBC"
         "ber"},                   // ÉCOLE ÜBER
        {"\xC3\x97", "\xC3\x97"},  // multiplication sign stays
        {"\xC5\x81\xC3\x93"
         "D\xC5\xB9",
         "\xC5\x82\xC3\xB3"
         "d\xC5\xBA"},                                                                             // ŁÓDŹ
        {"\xCE\xA9\xCE\x9C\xCE\x95\xCE\x93\xCE\x91", "\xCF\x89\xCE\xBC\xCE\xB5\xCE\xB3\xCE\xB1"},  // ΩΜΕΓΑ
        {"\xD0\x9C\xD0\x9E\xD0\xA1\xD0\x9A\xD0\x92\xD0\x90",
         "\xD0\xBC\xD0\xBE\xD1\x81\xD0\xBA\xD0\xB2\xD0\xB0"},
        {"\xE6\x97\xA5\xE6\x9C\xAC", "\xE6\x97\xA5\xE6\x9C\xAC"},  // no case: unchanged
        {"\xFF\xC3", "\xFF\xC3"},                                  // broken bytes copied
    };
    for (const auto& [in, out] : cases) {
        EXPECT_EQ(ToLowerUtf8(in), out) << in;
    }
}

}  // namespace
