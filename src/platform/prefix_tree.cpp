/*
 * Stores words in a tree with one node per byte and answers prefix queries in insertion order; a
 * UTF-8 lower-casing helper follows. Insertion only links nodes and marks the index stale. The
 * next lookup with a non-empty prefix rebuilds the index, a depth-first list of word numbers in
 * which each node's subtree is one contiguous span. A lookup then finds the prefix's node, takes
 * its span and puts the numbers back in ascending order.
 */
#include "platform/prefix_tree.h"

#include <algorithm>
#include <bit>

namespace Expo::Platform {

// Node 0 is the root and stands for the empty prefix. Insert and FindNode start there without
// checking, so it must exist at all times, also after Clear.
PrefixTree::PrefixTree() {
    m_nodes.emplace_back();
}

void PrefixTree::Clear() {
    m_nodes.clear();
    m_nodes.emplace_back();
    m_words.clear();
    m_nextWord.clear();
    m_order.clear();
    m_spans.clear();
    m_indexed = false;
}

void PrefixTree::Insert(std::string_view word) {
    std::uint32_t node = 0;
    for (char ch : word) {
        const auto byte = static_cast<std::uint8_t>(ch);
        std::uint32_t prev = kNone;
        std::uint32_t child = m_nodes[node].firstChild;
        // Siblings ascend by unsigned byte, so the walk stops at the byte itself or at the place
        // where it belongs.
        while (child != kNone && m_nodes[child].byte < byte) {
            prev = child;
            child = m_nodes[child].nextSibling;
        }
        if (child == kNone || m_nodes[child].byte != byte) {
            const auto created = static_cast<std::uint32_t>(m_nodes.size());
            Node fresh;
            fresh.byte = byte;
            fresh.nextSibling = child;
            // This can move the whole array, which is why nodes are held by index and not by
            // reference.
            m_nodes.push_back(fresh);
            if (prev == kNone) {
                m_nodes[node].firstChild = created;
            } else {
                m_nodes[prev].nextSibling = created;
            }
            child = created;
        }
        node = child;
    }
    m_indexed = false;
    const auto index = static_cast<std::uint32_t>(m_words.size());
    m_words.emplace_back(word);
    // The word goes to the head of its node's list, so duplicates are chained newest first;
    // lookups restore the order.
    m_nextWord.push_back(m_nodes[node].firstWord);
    m_nodes[node].firstWord = index;
}

std::uint32_t PrefixTree::FindNode(std::string_view prefix) const {
    std::uint32_t node = 0;
    for (char ch : prefix) {
        const auto byte = static_cast<std::uint8_t>(ch);
        std::uint32_t child = m_nodes[node].firstChild;
        while (child != kNone && m_nodes[child].byte < byte) {
            child = m_nodes[child].nextSibling;
        }
        if (child == kNone || m_nodes[child].byte != byte) {
            return kNone;
        }
        node = child;
    }
    return node;
}

// Inserting "an", "at", "an" gives m_order 2, 0, 1: the node for "a" spans [0, 3), "an" [0, 2) and
// "at" [2, 3). It writes mutable members from a const method, so lookups from several threads need
// the index built beforehand.
void PrefixTree::BuildIndex() const {
    if (m_indexed) {
        return;
    }
    m_order.clear();
    m_order.reserve(m_words.size());
    m_spans.assign(m_nodes.size(), Span{});
    auto addWords = [this](std::uint32_t node) {
        m_spans[node].begin = static_cast<std::uint32_t>(m_order.size());
        for (std::uint32_t w = m_nodes[node].firstWord; w != kNone; w = m_nextWord[w]) {
            m_order.push_back(w);
        }
    };
    // Depth first without recursion (names can be long): each frame is a node and
    // the next of its children to visit.
    struct Frame {
        std::uint32_t node;
        std::uint32_t nextChild;
    };
    std::vector<Frame> stack;
    addWords(0);
    stack.push_back({0, m_nodes[0].firstChild});
    while (!stack.empty()) {
        const std::uint32_t child = stack.back().nextChild;
        if (child == kNone) {
            // With no child left, all words below this node have been appended, so its span ends
            // here.
            m_spans[stack.back().node].end = static_cast<std::uint32_t>(m_order.size());
            stack.pop_back();
            continue;
        }
        // Advance the parent before pushing: the push may move the frames, and the parent must
        // resume at the next sibling.
        stack.back().nextChild = m_nodes[child].nextSibling;
        addWords(child);
        stack.push_back({child, m_nodes[child].firstChild});
    }
    m_indexed = true;
}

std::vector<std::uint32_t> PrefixTree::IndicesWithPrefix(std::string_view prefix) const {
    std::vector<std::uint32_t> found;
    // An empty prefix matches every word, so the numbers are simply counted out without the index.
    if (prefix.empty()) {
        found.resize(m_words.size());
        for (std::uint32_t i = 0; i < found.size(); ++i) {
            found[i] = i;
        }
        return found;
    }
    const std::uint32_t start = FindNode(prefix);
    if (start == kNone) {
        return found;
    }
    BuildIndex();
    const Span span = m_spans[start];
    const std::size_t count = span.end - span.begin;
    found.reserve(count);
    // Back to insertion order: a sort for a few matches, a bit per word for many.
    if (count * 256 < m_words.size()) {
        // With 100,000 words this branch takes up to 390 matches, since 391 * 256 already exceeds
        // the total.
        found.assign(m_order.begin() + span.begin, m_order.begin() + span.end);
        std::sort(found.begin(), found.end());
        return found;
    }
    // One bit per word, rounded up to whole 64-bit units. Each word number occurs once in m_order,
    // so no match is lost by sharing a bit.
    std::vector<std::uint64_t> bits((m_words.size() + 63) / 64);
    for (std::uint32_t i = span.begin; i < span.end; ++i) {
        // Word 70 sets bit 6 of unit 1.
        bits[m_order[i] >> 6] |= std::uint64_t{1} << (m_order[i] & 63);
    }
    for (std::size_t w = 0; w < bits.size(); ++w) {
        // `x &= x - 1` clears the lowest set bit, so numbers come out ascending without a sort.
        for (std::uint64_t x = bits[w]; x != 0; x &= x - 1) {
            found.push_back(
                static_cast<std::uint32_t>(w * 64 + static_cast<std::size_t>(std::countr_zero(x))));
        }
    }
    return found;
}

std::vector<std::string> PrefixTree::WordsWithPrefix(std::string_view prefix) const {
    std::vector<std::string> words;
    const std::vector<std::uint32_t> indices = IndicesWithPrefix(prefix);
    words.reserve(indices.size());
    for (std::uint32_t i : indices) {
        words.push_back(m_words[i]);
    }
    return words;
}

namespace {

char32_t LowerCodePoint(char32_t c) {
    if (c >= U'A' && c <= U'Z') {
        return c + 32;
    }
    if (c < 0xC0) {
        return c;
    }
    if (c <= 0xDE) {
        return c == 0xD7 ? c : c + 32;  // U+00D7 is the multiplication sign
    }
    if (c >= 0x100 && c <= 0x17F) {
        if (c == 0x130) {
            // Becomes a plain ASCII i, so two bytes of input shrink to one.
            return U'i';
        }
        if (c == 0x178) {
            return 0xFF;
        }
        // Capitals sit on even code points in some runs (0x100 to 0x101) and on odd ones in others
        // (0x139 to 0x13A). 0x138, 0x149 and 0x17F fall in neither run and stay as they are.
        const bool evenUpper = (c <= 0x137) || (c >= 0x14A && c <= 0x177);
        const bool oddUpper = (c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E);
        if ((evenUpper && c % 2 == 0) || (oddUpper && c % 2 == 1)) {
            return c + 1;
        }
        return c;
    }
    // 0x3A2 is an unassigned gap in the Greek capitals.
    if (c >= 0x391 && c <= 0x3A9 && c != 0x3A2) {
        return c + 32;
    }
    if (c == 0x386) {
        return 0x3AC;
    }
    if (c >= 0x388 && c <= 0x38A) {
        // Accented Greek capitals do not share the offset of 32: 0x388 maps to 0x3AD.
        return c + 37;
    }
    if (c == 0x38C) {
        return 0x3CC;
    }
    if (c == 0x38E || c == 0x38F) {
        return c + 63;
    }
    if (c >= 0x410 && c <= 0x42F) {
        return c + 32;
    }
    if (c >= 0x400 && c <= 0x40F) {
        return c + 80;
    }
    return c;
}

void AppendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

}  // namespace

// Bytes D0 96 decode to 0x416, map to 0x436 and are written as D0 B6. No step writes more bytes
// than it consumes, so the reserved size is enough.
std::string ToLowerUtf8(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const auto b0 = static_cast<unsigned char>(text[i]);
        if (b0 < 0x80) {
            out += static_cast<char>(b0 >= 'A' && b0 <= 'Z' ? b0 + 32 : b0);
            ++i;
            continue;
        }
        // Only two-byte sequences hold letters this maps; everything else is copied as is.
        if (b0 >= 0xC2 && b0 <= 0xDF && i + 1 < text.size()) {
            const auto b1 = static_cast<unsigned char>(text[i + 1]);
            if ((b1 & 0xC0) == 0x80) {
                AppendUtf8(out, LowerCodePoint((static_cast<char32_t>(b0 & 0x1F) << 6) | (b1 & 0x3F)));
                i += 2;
                continue;
            }
        }
        // A lead byte without a valid continuation is copied alone and the next byte is examined
        // afresh: C3 41 gives C3 61.
        out += static_cast<char>(b0);
        ++i;
    }
    return out;
}

}  // namespace Expo::Platform
