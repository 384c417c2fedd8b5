// A prefix tree of strings: insert words, list the words that begin with a prefix.
//
// Words are byte strings and matching is byte-exact, so case matters: callers
// that want case-insensitive search lower-case both the words and the prefix
// (the lobby search does, with ToLowerUtf8). Multi-byte UTF-8 works as bytes.
// A word inserted twice is kept twice and listed twice. Results come in
// insertion order. After an index is built (by BuildIndex, or by the first
// lookup after an insertion, which costs a walk of the whole tree), a lookup
// costs the prefix length plus the number of matches, not the size of the
// subtree or of the whole tree.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace Expo::Platform {

class PrefixTree {
public:
    PrefixTree();

    void Insert(std::string_view word);                                       // Adds one occurrence of word.
    std::vector<std::string> WordsWithPrefix(std::string_view prefix) const;  // Matches, insertion order.
    std::vector<std::uint32_t> IndicesWithPrefix(
        std::string_view prefix) const;  // Insertion indices, ascending.
    const std::string& Word(std::uint32_t index) const {
        return m_words[index];
    }                                                    // The index-th inserted word.
    std::size_t Size() const { return m_words.size(); }  // Words inserted, duplicates counted.
    void Clear();                                        // Removes every word.
    void BuildIndex() const;  // Prepares lookups now rather than at the next one after an insertion.

private:
    static constexpr std::uint32_t kNone = 0xFFFFFFFFu;

    // First-child / next-sibling layout keeps a node at 16 bytes, which matters at
    // 100,000 names; siblings are kept sorted by byte.
    struct Node {
        std::uint32_t firstChild = kNone;
        std::uint32_t nextSibling = kNone;
        std::uint32_t firstWord = kNone;  // head of this node's word list (indices into m_nextWord)
        std::uint8_t byte = 0;
    };

    // A node's words and all words below it, as a span of m_order.
    struct Span {
        std::uint32_t begin = 0;
        std::uint32_t end = 0;
    };

    std::uint32_t FindNode(std::string_view prefix) const;

    std::vector<Node> m_nodes;
    std::vector<std::string> m_words;
    std::vector<std::uint32_t> m_nextWord;  // per word: the next word ending at the same node
    // The index: every word in depth-first order, so each subtree is one span.
    mutable std::vector<std::uint32_t> m_order;
    mutable std::vector<Span> m_spans;  // per node
    mutable bool m_indexed = false;
};

// Lower-cases ASCII and the common precomposed letters of Latin-1, Latin
// Extended-A, Greek and Cyrillic; other bytes are copied unchanged.
std::string ToLowerUtf8(std::string_view text);

}  // namespace Expo::Platform
