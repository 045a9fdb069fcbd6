#include "platform/xlsx/xlsx_strings.h"

#include <algorithm>
#include <cstdio>

#include "platform/xlsx/xlsx_xml.h"

namespace platform::xlsx {
namespace {

bool IsHex(char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f'); }

std::string Escape(unsigned code) {
    char text[16];
    std::snprintf(text, sizeof text, "_x%04X_", code);
    return text;
}

}  // namespace

std::string EscapeCellText(std::string_view utf8) {
    std::string out;
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        const auto c = static_cast<unsigned char>(utf8[i]);
        if ((c < 0x20 && c != '\t' && c != '\n') || c == 0x7F) {
            // A carriage return would come back as a line feed from any XML reader.
            out += Escape(c);
        } else if (c == '_' && i + 6 < utf8.size() && utf8[i + 1] == 'x' && IsHex(utf8[i + 2]) &&
                   IsHex(utf8[i + 3]) && IsHex(utf8[i + 4]) && IsHex(utf8[i + 5]) && utf8[i + 6] == '_') {
            out += Escape('_');
        } else if (c == 0xEF && i + 2 < utf8.size() && static_cast<unsigned char>(utf8[i + 1]) == 0xBF &&
                   (static_cast<unsigned char>(utf8[i + 2]) & 0xFE) == 0xBE) {
            out += Escape(0xFFFE + (static_cast<unsigned char>(utf8[i + 2]) & 1u));
            i += 2;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

SharedStrings::SharedStrings(pugi::xml_document& doc) : doc_(doc), sst_(doc.document_element()) {
    Rehash(64);
    for (pugi::xml_node si = sst_.first_child(); si; si = si.next_sibling()) {
        if (si.type() != pugi::node_element || LocalName(si) != "si") continue;
        // Only plain entries are shared again; a rich text keeps its runs to itself.
        const pugi::xml_node t = Child(si, "t");
        if (t && ElementCount(si) == 1) {
            const std::string_view text = t.text().get();
            if (slots_[Slot(text)] == 0) {
                keys_.push_back({texts_.size(), static_cast<std::uint32_t>(text.size()), unique_});
                texts_ += text;
                slots_[Slot(text)] = static_cast<std::uint32_t>(keys_.size());
                if (keys_.size() * 2 > slots_.size()) Rehash(slots_.size() * 2);
            }
        }
        ++unique_;
    }
    firstAdded_ = unique_;
}

std::size_t SharedStrings::Slot(std::string_view stored) const {
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t slot = std::hash<std::string_view>()(stored) & mask;; slot = (slot + 1) & mask) {
        if (slots_[slot] == 0 || TextOf(keys_[slots_[slot] - 1]) == stored) return slot;
    }
}

void SharedStrings::Rehash(std::size_t slots) {
    slots_.assign(slots, 0);
    for (std::size_t k = 0; k < keys_.size(); ++k)
        slots_[Slot(TextOf(keys_[k]))] = static_cast<std::uint32_t>(k + 1);
}

int SharedStrings::Index(std::string_view utf8) {
    const std::string stored = EscapeCellText(utf8);
    const std::size_t slot = Slot(stored);
    if (slots_[slot] != 0) return keys_[slots_[slot] - 1].index;
    keys_.push_back({texts_.size(), static_cast<std::uint32_t>(stored.size()), unique_});
    texts_ += stored;
    slots_[slot] = static_cast<std::uint32_t>(keys_.size());
    if (keys_.size() * 2 > slots_.size()) Rehash(slots_.size() * 2);
    return unique_++;
}

void SharedStrings::SetCounts(long long references) {
    const auto set = [&](const char* name, long long value) {
        pugi::xml_attribute attribute = sst_.attribute(name);
        if (!attribute) attribute = sst_.append_attribute(name);
        attribute.set_value(value);
    };
    set("count", references);
    set("uniqueCount", unique_);
}

std::string SharedStrings::Serialize() {
    const auto first =
        std::find_if(keys_.begin(), keys_.end(), [&](const Key& key) { return key.index >= firstAdded_; });
    if (first == keys_.end()) return SerializeXml(doc_);
    // The entries are named in the table's own namespace prefix.
    const std::string_view root = sst_.name();
    const std::size_t colon = root.find(':');
    const std::string prefix(colon == std::string_view::npos ? std::string_view()
                                                             : root.substr(0, colon + 1));
    const std::string open = "<" + prefix + "si><" + prefix + "t";
    const std::string close = "</" + prefix + "t></" + prefix + "si>";
    const std::size_t added = static_cast<std::size_t>(keys_.end() - first);
    const std::size_t expected = texts_.size() - first->offset + added * (open.size() + close.size() + 1);
    return SerializeXmlAround(doc_, sst_, expected, [&](std::string& out) {
        const auto isBlank = [](char c) { return c == ' ' || c == '\t' || c == '\n'; };
        for (auto key = first; key != keys_.end(); ++key) {
            const std::string_view text = TextOf(*key);
            out += open;
            if (!text.empty() && (isBlank(text.front()) || isBlank(text.back())))
                out += " xml:space=\"preserve\"";
            out += '>';
            AppendEscaped(out, text, false);
            out += close;
        }
    });
}

}  // namespace platform::xlsx
