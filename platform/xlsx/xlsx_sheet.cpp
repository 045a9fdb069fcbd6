/*
 * Holds one worksheet's XML for editing and writing back. The constructor moves every row out of
 * sheetData into a separate holder document and indexes it in rows_, sorted by row number, each
 * row with its cells sorted by column: a cell carrying only a style and a shared-string index
 * becomes a compact PlainCell and leaves the XML, any other stays as its node, and cells with
 * formulas are also tracked in formulaCells_. Row numbers can be shifted lazily through offset_,
 * which Settle folds in. Row edits need CheckShift before ShiftRows, and CopyRows, CheckPlacement
 * and PlaceRows before Tidy restates references; Serialize then writes the document with the
 * indexed rows where sheetData stands.
 */
#include "platform/xlsx/xlsx_sheet.h"

#include <algorithm>
#include <array>
#include <optional>

#include "platform/xlsx/xlsx_xml.h"

namespace platform::xlsx {
namespace {

// A row without an r attribute gives 0 here.
int RowNumber(const pugi::xml_node& row) { return row.attribute("r").as_int(); }

// Column from the cell's r reference, or 0 when it is missing or does not parse.
int ColumnOf(const pugi::xml_node& cell) {
    const auto address = ParseCell(cell.attribute("r").value());
    return address ? address->column : 0;
}

// Rewrites the row's r and every cell's r to the given row, keeping each cell's column; cell C7
// renumbered to 9 becomes C9.
void Renumber(pugi::xml_node row, int number) {
    SetAttribute(row, "r", std::to_string(number));
    for (pugi::xml_node cell : Elements(row, "c")) {
        SetAttribute(cell, "r", CellName(number, ColumnOf(cell)));
    }
}

// Depth-first, appending every element below node, not node itself, whose local name matches, in
// document order.
void Descendants(const pugi::xml_node& node, std::string_view local, std::vector<pugi::xml_node>& found) {
    for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling()) {
        if (child.type() != pugi::node_element) continue;
        if (LocalName(child) == local) found.push_back(child);
        Descendants(child, local, found);
    }
}

// Only "1" and "true" count as true; any other value, including that of a missing attribute, is
// false.
bool IsTrue(const pugi::xml_attribute& attribute) {
    const std::string_view value = attribute.value();
    return value == "1" || value == "true";
}

// Bounds are inclusive on both axes, so two areas sharing a single cell overlap.
bool Overlap(const Area& a, const Area& b) {
    return a.top <= b.bottom && b.top <= a.bottom && a.left <= b.right && b.left <= a.right;
}

// Adds an area to a list, joining it to an area of the same columns that it continues.
void AddArea(std::vector<Area>& areas, const Area& added) {
    // Only a vertical join is made: same left and right columns, and the added area starts the row
    // after one ends or ends the row before one starts. B2:C4 plus B5:C6 becomes B2:C6, while
    // B5:D6 would be appended as a separate area. Only the first matching area is widened.
    for (Area& area : areas) {
        if (area.left != added.left || area.right != added.right) continue;
        if (area.bottom + 1 == added.top || added.bottom + 1 == area.top) {
            area.top = std::min(area.top, added.top);
            area.bottom = std::max(area.bottom, added.bottom);
            return;
        }
    }
    areas.push_back(added);
}

// The worksheet's children stand in the schema's order; a new one goes after those that precede it.
constexpr std::array kPartOrder = {"sheetPr",
                                   "dimension",
                                   "sheetViews",
                                   "sheetFormatPr",
                                   "cols",
                                   "sheetData",
                                   "sheetCalcPr",
                                   "sheetProtection",
                                   "protectedRanges",
                                   "scenarios",
                                   "autoFilter",
                                   "sortState",
                                   "dataConsolidate",
                                   "customSheetViews",
                                   "mergeCells",
                                   "phoneticPr",
                                   "conditionalFormatting",
                                   "dataValidations",
                                   "hyperlinks"};

// An existing child of that name is returned as it is. Otherwise the first element child whose
// name is not in kPartOrder up to and including local, a later part or one the list does not name,
// is given to AddChild as the node to precede; adding dimension to a worksheet holding sheetPr and
// sheetData picks sheetData. When none qualifies the handle stays null.
pugi::xml_node EnsurePart(pugi::xml_node worksheet, std::string_view local) {
    if (pugi::xml_node existing = Child(worksheet, local)) return existing;
    const auto position = std::find(kPartOrder.begin(), kPartOrder.end(), local);
    pugi::xml_node before;
    for (pugi::xml_node child = worksheet.first_child(); child; child = child.next_sibling()) {
        if (child.type() != pugi::node_element) continue;
        if (std::find(kPartOrder.begin(), position + 1, LocalName(child)) == position + 1) {
            before = child;
            break;
        }
    }
    return AddChild(worksheet, local, before);
}

}  // namespace

// Points at one list of areas: either an sqref attribute on element, or an element whose text is
// the list, as under extLst, where element is that text element's parent. travels marks the lists
// CopyRows carries along with copied rows.
struct Sheet::AreaList {
    pugi::xml_node element;         // removed when no area is left
    pugi::xml_attribute attribute;  // the list, or ...
    pugi::xml_node textElement;     // ... the element whose text is the list
    bool travels = false;           // goes with copied cells
    std::string Get() const { return attribute ? attribute.value() : textElement.text().get(); }
    void Set(const std::string& text) const {
        // Handles are cheap copies that point into the document.
        pugi::xml_attribute list = attribute;
        pugi::xml_node holder = textElement;
        if (list)
            list.set_value(text.c_str());
        else
            holder.text().set(text.c_str());
    }
};

// Removes element, then walks up its ancestors: a count attribute is reset to ElementCount of that
// ancestor, a manualBreakCount is recounted from brk children marked man, and an ancestor on the
// kContainers list left with no elements is removed in turn. The walk stops at the first ancestor
// that is not such a container or still has elements; deleting the last mergeCell removes
// mergeCells too.
void RemoveElement(pugi::xml_node element) {
    static constexpr std::array kContainers = {
        "mergeCells", "dataValidations",        "hyperlinks", "ignoredErrors", "protectedRanges",
        "rowBreaks",  "conditionalFormattings", "ext",        "extLst",        "definedNames"};
    pugi::xml_node parent = element.parent();
    parent.remove_child(element);
    while (parent) {
        if (pugi::xml_attribute count = parent.attribute("count")) count.set_value(ElementCount(parent));
        if (pugi::xml_attribute manual = parent.attribute("manualBreakCount")) {
            int breaks = 0;
            for (pugi::xml_node brk : Elements(parent, "brk")) breaks += IsTrue(brk.attribute("man")) ? 1 : 0;
            manual.set_value(breaks);
        }
        const bool container =
            std::find(kContainers.begin(), kContainers.end(), LocalName(parent)) != kContainers.end();
        if (!container || ElementCount(parent) != 0) break;
        pugi::xml_node above = parent.parent();
        above.remove_child(parent);
        parent = above;
    }
}

Sheet::Sheet(pugi::xml_document& doc) : doc_(doc), worksheet_(doc.document_element()) {
    sheetData_ = Child(worksheet_, "sheetData");
    // A worksheet without sheetData gets one in its schema place, so rows always have a place to
    // be written back.
    if (!sheetData_) sheetData_ = EnsurePart(worksheet_, "sheetData");
    // The holder is a same-named element in rowsDoc_; rows live there while indexed, leaving
    // sheetData_ empty until Serialize writes them.
    rowsHolder_ = rowsDoc_.append_child(sheetData_.name());
    // Rows and cells may leave their reference to their place; ours always state it.
    int previousRow = 0;
    for (pugi::xml_node original : Elements(sheetData_, "row")) {
        pugi::xml_node row = rowsHolder_.append_copy(original);
        sheetData_.remove_child(original);
        // A row without r takes the previous row's number plus one: after row 4 it becomes 5, and
        // a first row without r becomes 1. Cells without r follow the same rule from the previous
        // cell's column.
        const int number = row.attribute("r") ? RowNumber(row) : previousRow + 1;
        if (!row.attribute("r")) SetAttribute(row, "r", std::to_string(number));
        int previousColumn = 0;
        for (pugi::xml_node cell : Elements(row, "c")) {
            if (!cell.attribute("r")) SetAttribute(cell, "r", CellName(number, previousColumn + 1));
            previousColumn = ColumnOf(cell);
        }
        previousRow = number;
        // Indexing comes after the references are filled in, since it reads each cell's column
        // from its r.
        rows_.push_back(Indexed(row, number));
    }
    // Rows out of order would mislead every search; they are put in order, as a spreadsheet reads them.
    const auto byNumber = [](const RowEntry& a, const RowEntry& b) { return a.number < b.number; };
    // stable_sort keeps rows with equal numbers in document order.
    if (!std::is_sorted(rows_.begin(), rows_.end(), byNumber))
        std::stable_sort(rows_.begin(), rows_.end(), byNumber);
}

namespace {

// The number a text states in its plain decimal form, as written for a style or a string index.
std::optional<int> PlainNumber(std::string_view text) {
    // At most 9 digits keeps the value below 10^9, inside an int; a leading zero is refused except
    // in "0" itself, so "07" and "" give nullopt while "0" gives 0.
    if (text.empty() || text.size() > 9 || (text.size() > 1 && text.front() == '0')) return std::nullopt;
    int value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + (c - '0');
    }
    return value;
}

// The cell as a PlainCell when it is nothing more: attributes r, s and t="s" only, and a value only
// with t="s".
std::optional<PlainCell> AsPlain(const pugi::xml_node& cell, int column) {
    // -1 for style and value means absent. Any attribute other than r, s and t="s", including a t
    // with another value, rules the cell out, as does an s that is not a PlainNumber.
    PlainCell plain{column, -1, -1};
    bool shared = false;
    for (pugi::xml_attribute a = cell.first_attribute(); a; a = a.next_attribute()) {
        const std::string_view name = a.name();
        if (name == "r") continue;
        if (name == "s") {
            const auto style = PlainNumber(a.value());
            if (!style) return std::nullopt;
            plain.style = *style;
        } else if (name == "t" && std::string_view(a.value()) == "s") {
            shared = true;
        } else {
            return std::nullopt;
        }
    }
    const pugi::xml_node value = cell.first_child();
    // With no children the cell is plain only without t="s"; a shared-string cell must carry its
    // index.
    if (!value) return shared ? std::nullopt : std::optional<PlainCell>(plain);
    // The only child allowed is one v element without attributes, holding a single text node that
    // is a PlainNumber: <c r="B2" t="s"><v>12</v></c> gives value 12, while a v holding a comment
    // or two text nodes keeps the cell as a node.
    if (!shared || value.next_sibling() || value.type() != pugi::node_element || LocalName(value) != "v" ||
        value.first_attribute()) {
        return std::nullopt;
    }
    const pugi::xml_node text = value.first_child();
    if (!text || text.next_sibling() || text.type() != pugi::node_pcdata) return std::nullopt;
    const auto index = PlainNumber(text.value());
    if (!index) return std::nullopt;
    plain.value = *index;
    return plain;
}

}  // namespace

// Builds a row's index entry, with number and written both set to the given number. Plain cells
// are moved out of the row's XML into the entry; other cells stay as nodes, listed with a
// placeholder PlainCell carrying only their column, and those with an f child join formulaCells_.
Sheet::RowEntry Sheet::Indexed(pugi::xml_node row, int number) {
    RowEntry entry{number, number, row, {}};
    for (pugi::xml_node cell = row.first_child(); cell;) {
        // The next sibling is taken first because a plain cell is removed from the row before
        // moving on.
        const pugi::xml_node next = cell.next_sibling();
        if (cell.type() == pugi::node_element && LocalName(cell) == "c") {
            const int column = ColumnOf(cell);
            if (const auto plain = AsPlain(cell, column)) {
                entry.cells.push_back({*plain, {}});
                row.remove_child(cell);
            } else {
                entry.cells.push_back({{column, -1, -1}, cell});
                if (Child(cell, "f")) formulaCells_.insert(cell);
            }
        }
        cell = next;
    }
    const auto byColumn = [](const CellEntry& a, const CellEntry& b) { return a.column() < b.column(); };
    if (!std::is_sorted(entry.cells.begin(), entry.cells.end(), byColumn))
        std::stable_sort(entry.cells.begin(), entry.cells.end(), byColumn);
    return entry;
}

pugi::xml_node Sheet::Part(std::string_view local) const { return Child(worksheet_, local); }

// Binary search for the first index whose row number is at least row, or rows_.size() when every
// row is lower; with rows 2, 5, 9, row 5 gives 1 and row 6 gives 2. It relies on rows_ being
// sorted by number.
std::size_t Sheet::RowAtOrAfter(int row) const {
    std::size_t low = 0, high = rows_.size();
    while (low < high) {
        const std::size_t middle = low + (high - low) / 2;
        if (NumberAt(middle) < row)
            low = middle + 1;
        else
            high = middle;
    }
    return low;
}

Sheet::RowEntry* Sheet::FindRow(int row) {
    const std::size_t found = RowAtOrAfter(row);
    return found < rows_.size() && NumberAt(found) == row ? &rows_[found] : nullptr;
}

const Sheet::RowEntry* Sheet::FindRow(int row) const {
    const std::size_t found = RowAtOrAfter(row);
    return found < rows_.size() && NumberAt(found) == row ? &rows_[found] : nullptr;
}

// Adds the pending offset to every stored number and clears it, after which stored numbers are the
// true ones.
void Sheet::Settle() {
    if (offset_ != 0) {
        for (RowEntry& entry : rows_) entry.number += offset_;
    }
    offset_ = 0;
}

// Moves the rows from index first onward by `by`, touching only the shorter side. When the rows
// above are fewer, they move by -by and the common offset by +by, which leaves them in place and
// moves the rest: with 10 rows, first 3 and by 2, rows 0 to 2 drop by 2, offset_ becomes 2, and
// after Settle rows 3 to 9 are 2 higher.
void Sheet::ShiftFrom(std::size_t first, int by) {
    // Whichever side is shorter moves: the rows above, against the common offset, or those below.
    if (first < rows_.size() - first) {
        for (std::size_t i = 0; i < first; ++i) rows_[i].number -= by;
        offset_ += by;
    } else {
        for (std::size_t i = first; i < rows_.size(); ++i) rows_[i].number += by;
    }
}

// The entry's true number is turned into a stored one against the pending offset, so it reads
// right once Settle adds offset_; index must keep rows_ sorted.
Sheet::RowEntry& Sheet::InsertRow(std::size_t index, RowEntry entry) {
    entry.number -= offset_;
    return *rows_.insert(rows_.begin() + static_cast<std::ptrdiff_t>(index), std::move(entry));
}

// Returns the existing row of that number, or creates an empty row element in the holder and
// inserts its entry at its sorted place.
Sheet::RowEntry& Sheet::MakeRow(int row) {
    if (RowEntry* existing = FindRow(row)) return *existing;
    pugi::xml_node created = AddChild(rowsHolder_, "row");
    SetAttribute(created, "r", std::to_string(row));
    return InsertRow(RowAtOrAfter(row), RowEntry{row, row, created, {}});
}

namespace {

// lower_bound over cells sorted by column, for const and non-const cell lists alike.
template <typename Cells>
auto CellAtOrAfter(Cells& cells, int column) {
    return std::lower_bound(cells.begin(), cells.end(), column,
                            [](const auto& cell, int at) { return cell.column() < at; });
}

}  // namespace

const Sheet::CellEntry* Sheet::FindCell(int row, int column) const {
    const RowEntry* entry = FindRow(row);
    if (entry == nullptr) return nullptr;
    const auto found = CellAtOrAfter(entry->cells, column);
    return found != entry->cells.end() && found->column() == column ? &*found : nullptr;
}

// The style a new cell would show: the row's s when customFormat is true and s is present,
// otherwise the style of the first col range holding the column, otherwise 0.
int Sheet::InheritedStyle(const pugi::xml_node& row, int column) const {
    if (IsTrue(row.attribute("customFormat")) && row.attribute("s")) return row.attribute("s").as_int();
    for (pugi::xml_node col : Elements(Part("cols"), "col")) {
        if (col.attribute("min").as_int() <= column && column <= col.attribute("max").as_int()) {
            return col.attribute("style").as_int();
        }
    }
    return 0;
}

Sheet::CellEntry& Sheet::MakeCell(int row, int column) {
    RowEntry& entry = MakeRow(row);
    const auto at = CellAtOrAfter(entry.cells, column);
    if (at != entry.cells.end() && at->column() == column) return *at;
    const int style = InheritedStyle(entry.node, column);
    // A new cell starts without a value; a style of 0 is kept as -1, so no s attribute is written
    // for it.
    return *entry.cells.insert(at, CellEntry{{column, style > 0 ? style : -1, -1}, {}});
}

// Strips the f, v and is children and the t, cm and vm attributes, leaving r, s and anything else;
// the node also leaves formulaCells_.
void Sheet::ClearValueOf(pugi::xml_node cell) {
    for (const char* local : {"f", "v", "is"}) {
        while (pugi::xml_node old = Child(cell, local)) cell.remove_child(old);
    }
    for (const char* name : {"t", "cm", "vm"}) cell.remove_attribute(name);
    formulaCells_.erase(cell);
}

void Sheet::ClearValue(int row, int column) {
    // The const lookup is reused; this method itself is non-const, so the entry found may be
    // written.
    auto* cell = const_cast<CellEntry*>(FindCell(row, column));
    // A missing cell stays missing rather than being created.
    if (cell == nullptr) return;
    if (cell->node)
        ClearValueOf(cell->node);
    else
        cell->plain.value = -1;
}

// A plain cell only takes the index and keeps its style; a cell kept as a node loses its old value
// and gets t="s" and a v element, placed before an extLst child when one exists.
void Sheet::SetSharedString(int row, int column, int index) {
    CellEntry& cell = MakeCell(row, column);
    if (!cell.node) {
        cell.plain.value = index;
        return;
    }
    ClearValueOf(cell.node);
    SetAttribute(cell.node, "t", "s");
    AddChild(cell.node, "v", Child(cell.node, "extLst")).text().set(index);
}

// Collects the sheet's formula elements: the f of each tracked cell, each conditional format
// rule's formula, formula1 and formula2 of each data validation, and every f anywhere under
// extLst.
std::vector<pugi::xml_node> Sheet::FormulaElements() const {
    std::vector<pugi::xml_node> found;
    for (const pugi::xml_node& cell : formulaCells_) found.push_back(Child(cell, "f"));
    for (pugi::xml_node format : Elements(worksheet_, "conditionalFormatting")) {
        for (pugi::xml_node rule : Elements(format, "cfRule")) {
            for (pugi::xml_node formula : Elements(rule, "formula")) found.push_back(formula);
        }
    }
    for (pugi::xml_node validation : Elements(Part("dataValidations"), "dataValidation")) {
        for (const char* local : {"formula1", "formula2"}) {
            if (pugi::xml_node formula = Child(validation, local)) found.push_back(formula);
        }
    }
    // Extensions (conditional formats and validations of newer versions) keep theirs in xm:f.
    Descendants(Part("extLst"), "f", found);
    return found;
}

// Counts cells holding a shared-string reference: t="s" on a node cell, or a non-negative value on
// a plain cell.
long long Sheet::SharedStringCells() const {
    long long count = 0;
    for (const RowEntry& row : rows_) {
        for (const CellEntry& cell : row.cells) {
            if (cell.node ? std::string_view(cell.node.attribute("t").value()) == "s" : cell.plain.value >= 0)
                ++count;
        }
    }
    return count;
}

// Gathers the sheet's lists of areas in this order: conditional formats, data validations, ignored
// errors, protected ranges, then each sqref element under extLst. Ignored errors and protected
// ranges do not travel with copied rows.
std::vector<Sheet::AreaList> Sheet::AreaLists() const {
    std::vector<AreaList> lists;
    for (pugi::xml_node format : Elements(worksheet_, "conditionalFormatting")) {
        lists.push_back({format, format.attribute("sqref"), {}, true});
    }
    const auto add = [&](std::string_view container, std::string_view local, bool travels) {
        for (pugi::xml_node element : Elements(Part(container), local)) {
            lists.push_back({element, element.attribute("sqref"), {}, travels});
        }
    };
    add("dataValidations", "dataValidation", true);
    add("ignoredErrors", "ignoredError", false);
    add("protectedRanges", "protectedRange", false);
    std::vector<pugi::xml_node> extended;
    Descendants(Part("extLst"), "sqref", extended);
    for (pugi::xml_node sqref : extended) lists.push_back({sqref.parent(), {}, sqref, true});
    return lists;
}

// Checks up front what ShiftRows relies on, so ShiftRows can dereference parse results without
// testing them. An insert is refused when the last row lies at or after the insertion point and
// would end past kLastRow; merges, area lists, hyperlinks and the filter must all parse; shared
// formulas and data tables refuse any shift.
Status Sheet::CheckShift(const RowShift& shift) const {
    if (shift.inserts() && !rows_.empty() && NumberAt(rows_.size() - 1) >= shift.at() &&
        NumberAt(rows_.size() - 1) + shift.count() > kLastRow) {
        return Status::Refused("the rows would be pushed off the end of the sheet");
    }
    for (pugi::xml_node merge : Elements(Part("mergeCells"), "mergeCell")) {
        if (!ParseArea(merge.attribute("ref").value()))
            return Status::Refused("a merged area does not parse");
    }
    for (const AreaList& list : AreaLists()) {
        if (!ParseSqref(list.Get())) return Status::Refused("an area list does not parse: " + list.Get());
    }
    for (pugi::xml_node link : Elements(Part("hyperlinks"), "hyperlink")) {
        if (!ParseArea(link.attribute("ref").value()))
            return Status::Refused("a hyperlink's cell does not parse");
    }
    if (pugi::xml_node filter = Part("autoFilter"); filter && !ParseArea(filter.attribute("ref").value())) {
        return Status::Refused("the filter's area does not parse");
    }
    for (const pugi::xml_node& cell : formulaCells_) {
        const pugi::xml_node f = Child(cell, "f");
        const std::string_view type = f.attribute("t").value();
        if (type == "shared" || type == "dataTable") {
            return Status::Refused("shared formulas and data tables cannot be moved");
        }
        if (type != "array") continue;
        const auto area = ParseArea(f.attribute("ref").value());
        if (!area) return Status::Refused("an array formula's area does not parse");
        // An array formula may move whole or vanish whole; a shift that changes its height, such
        // as deleting some of its rows, is refused.
        const auto moved = shift.Move(*area);
        const bool whole = !moved || moved->bottom - moved->top == area->bottom - area->top;
        if (!whole) return Status::Refused("part of an array formula cannot be moved");
    }
    return Status::Ok();
}

// Needs CheckShift to have accepted this shift first. An insert only renumbers rows from
// shift.at() on; a delete first drops the indexed rows from at through last, then moves the rest
// up by count. Merges, area lists, hyperlinks, the filter, manual row breaks and array formula
// areas are then moved the same way, and those the shift deletes are removed.
void Sheet::ShiftRows(const RowShift& shift) {
    // Removes rows [from, to) from the holder document and the index, first taking their node
    // cells out of formulaCells_ so it keeps no removed node.
    const auto drop = [&](std::size_t from, std::size_t to) {
        for (std::size_t row = from; row != to; ++row) {
            for (const CellEntry& cell : rows_[row].cells) {
                if (cell.node) formulaCells_.erase(cell.node);
            }
            rowsHolder_.remove_child(rows_[row].node);
        }
        rows_.erase(rows_.begin() + static_cast<std::ptrdiff_t>(from),
                    rows_.begin() + static_cast<std::ptrdiff_t>(to));
    };
    const std::size_t first = RowAtOrAfter(shift.at());
    if (shift.inserts()) {
        ShiftFrom(first, shift.count());
    } else {
        // After the erase, index first holds the row that followed the deleted ones, so the same
        // index starts the shift.
        drop(first, RowAtOrAfter(shift.last() + 1));
        ShiftFrom(first, -shift.count());
    }
    // What an insert pushes off the end of the sheet is gone.
    drop(RowAtOrAfter(kLastRow + 1), rows_.size());
    for (pugi::xml_node merge : Elements(Part("mergeCells"), "mergeCell")) {
        const auto moved = shift.Move(*ParseArea(merge.attribute("ref").value()));
        // A merge cut down to one cell is no merge.
        if (!moved || (moved->top == moved->bottom && moved->left == moved->right))
            RemoveElement(merge);
        else
            SetAttribute(merge, "ref", AreaName(*moved));
    }
    for (const AreaList& list : AreaLists()) {
        // ShiftSqref's result is dereferenced on CheckShift's word that every list parsed; an
        // empty result means every area was deleted, and the element carrying the list goes with
        // RemoveElement.
        const std::string moved = *ShiftSqref(list.Get(), shift);
        if (moved.empty())
            RemoveElement(list.element);
        else
            list.Set(moved);
    }
    for (pugi::xml_node link : Elements(Part("hyperlinks"), "hyperlink")) {
        const auto moved = shift.Move(*ParseArea(link.attribute("ref").value()));
        if (!moved)
            RemoveElement(link);
        else
            SetAttribute(link, "ref", AreaName(*moved));
    }
    if (pugi::xml_node filter = Part("autoFilter")) {
        const auto moved = shift.Move(*ParseArea(filter.attribute("ref").value()));
        if (!moved)
            worksheet_.remove_child(filter);
        else
            SetAttribute(filter, "ref", AreaName(*moved));
    }
    // A break whose row the shift deletes is removed; the others take the row number the shift
    // gives them.
    for (pugi::xml_node brk : Elements(Part("rowBreaks"), "brk")) {
        const auto moved = shift.Row(brk.attribute("id").as_int());
        if (!moved)
            RemoveElement(brk);
        else
            SetAttribute(brk, "id", std::to_string(*moved));
    }
    // Only the ref of array formulas is moved here, and only when the shift keeps their area.
    for (const pugi::xml_node& cell : formulaCells_) {
        pugi::xml_node f = Child(cell, "f");
        if (std::string_view(f.attribute("t").value()) != "array") continue;
        if (const auto moved = shift.Move(*ParseArea(f.attribute("ref").value()))) {
            SetAttribute(f, "ref", AreaName(*moved));
        }
    }
}

// Copies rows first through last into block without changing the sheet. Each row's XML, now
// holding only its node cells, is copied, with its plain cells kept in plainCells at the same
// position; a row whose references lag its number is renumbered in the copy. Merges wholly inside
// the rows, parts of travelling area lists on those rows, and hyperlinks cut to those rows go
// along. Any cell with a formula refuses the copy.
Status Sheet::CopyRows(int first, int last, RowBlock& block) const {
    block = RowBlock();
    block.first = first;
    block.last = last;
    for (std::size_t at = RowAtOrAfter(first); at < rows_.size() && NumberAt(at) <= last; ++at) {
        const RowEntry& row = rows_[at];
        std::vector<PlainCell> plain;
        for (const CellEntry& cell : row.cells) {
            if (cell.node && formulaCells_.count(cell.node))
                return Status::Refused("rows holding formulas cannot be copied");
            if (!cell.node) plain.push_back(cell.plain);
        }
        pugi::xml_node copy = block.rows->append_copy(row.node);
        if (row.written != NumberAt(at)) Renumber(copy, NumberAt(at));
        block.plainCells.push_back(std::move(plain));
    }
    for (pugi::xml_node merge : Elements(Part("mergeCells"), "mergeCell")) {
        const auto area = ParseArea(merge.attribute("ref").value());
        if (!area) return Status::Refused("a merged area does not parse");
        // A merge reaching outside the rows is left behind rather than cut.
        if (area->top >= first && area->bottom <= last) block.merges.push_back(*area);
    }
    for (const AreaList& list : AreaLists()) {
        if (!list.travels) continue;
        const auto areas = ParseSqref(list.Get());
        if (!areas) return Status::Refused("an area list does not parse: " + list.Get());
        for (const Area& area : *areas) {
            // Each area is cut to the copied rows and kept with the element it came from, so
            // PlaceRows can extend that same list.
            if (const auto part = AreaOnRows(area, first, last))
                block.formatParts.push_back({list.element, *part});
        }
    }
    for (pugi::xml_node link : Elements(Part("hyperlinks"), "hyperlink")) {
        const auto area = ParseArea(link.attribute("ref").value());
        if (!area) return Status::Refused("a hyperlink's cell does not parse");
        if (const auto part = AreaOnRows(*area, first, last)) {
            SetAttribute(block.hyperlinks->append_copy(link), "ref", AreaName(*part));
        }
    }
    return Status::Ok();
}

// Refuses when a copied merge, moved to start at row at, would overlap an existing merge as the
// shift leaves it; merges the shift deletes are ignored. With block.first 5 and at 12 the offset
// is 7.
Status Sheet::CheckPlacement(const RowBlock& block, int at, const RowShift& shift) const {
    const int offset = at - block.first;
    for (pugi::xml_node merge : Elements(Part("mergeCells"), "mergeCell")) {
        const auto area = ParseArea(merge.attribute("ref").value());
        if (!area) return Status::Refused("a merged area does not parse");
        const auto moved = shift.Move(*area);
        if (!moved) continue;
        for (Area copied : block.merges) {
            copied.top += offset;
            copied.bottom += offset;
            if (Overlap(copied, *moved)) return Status::Refused("the copy would overlap merged cells");
        }
    }
    return Status::Ok();
}

// Adds block's rows starting at row at: a block of rows 5 and 6 placed at 12 lands on 12 and 13.
// Each row is indexed under its new number but keeps written at its old one, so Tidy must run
// before its XML references are right. Area lists and hyperlinks are extended only on the same
// sheet, since the block records them against that sheet's elements; the placed hyperlinks are
// returned.
std::vector<pugi::xml_node> Sheet::PlaceRows(const RowBlock& block, int at, bool sameSheet) {
    const int offset = at - block.first;
    std::size_t k = 0;
    for (pugi::xml_node copied : Elements(*block.rows, "row")) {
        const int number = RowNumber(copied) + offset;
        pugi::xml_node placed = rowsHolder_.append_copy(copied);
        // Its references still state the original's row until Tidy renumbers it.
        RowEntry entry = Indexed(placed, number);
        entry.written = RowNumber(copied);
        // Plain cells are restored from the matching plainCells entry and sorted by column
        // together with the node cells.
        if (k < block.plainCells.size()) {
            for (const PlainCell& plain : block.plainCells[k]) entry.cells.push_back({plain, {}});
            std::stable_sort(entry.cells.begin(), entry.cells.end(),
                             [](const CellEntry& a, const CellEntry& b) { return a.column() < b.column(); });
        }
        ++k;
        // Inserting at RowAtOrAfter(number + 1) places the row after any row already holding that
        // number.
        InsertRow(RowAtOrAfter(number + 1), std::move(entry));
    }
    if (!block.merges.empty()) {
        pugi::xml_node merges = EnsurePart(worksheet_, "mergeCells");
        for (Area area : block.merges) {
            area.top += offset;
            area.bottom += offset;
            SetAttribute(AddChild(merges, "mergeCell"), "ref", AreaName(area));
        }
        // count is reset to the number of elements mergeCells now holds.
        SetAttribute(merges, "count", std::to_string(ElementCount(merges)));
    }
    std::vector<pugi::xml_node> links;
    if (!sameSheet) return links;
    for (const AreaList& list : AreaLists()) {
        auto areas = *ParseSqref(list.Get());
        bool changed = false;
        // Each area from this list is moved by the offset and joined with AddArea, so a copy
        // placed directly below its source widens the source area: B5:B6 copied to row 7 turns
        // that list's B5:B6 into B5:B8.
        for (const RowBlock::Part& part : block.formatParts) {
            if (part.holder != list.element) continue;
            Area area = part.area;
            area.top += offset;
            area.bottom += offset;
            AddArea(areas, area);
            changed = true;
        }
        if (changed) list.Set(SqrefText(areas));
    }
    // Links are copied only where a hyperlinks element already exists.
    if (pugi::xml_node container = Part("hyperlinks")) {
        for (pugi::xml_node copied : Elements(*block.hyperlinks, "hyperlink")) {
            Area area = *ParseArea(copied.attribute("ref").value());
            area.top += offset;
            area.bottom += offset;
            pugi::xml_node placed = container.append_copy(copied);
            SetAttribute(placed, "ref", AreaName(area));
            links.push_back(placed);
        }
    }
    return links;
}

// Clearing only removes tabSelected from the first sheetView, if any; selecting creates sheetViews
// and a sheetView with workbookViewId 0 when there is no sheetView.
void Sheet::SetTabSelected(bool selected) {
    pugi::xml_node views = Part("sheetViews");
    pugi::xml_node view = Child(views, "sheetView");
    if (!selected) {
        view.remove_attribute("tabSelected");
        return;
    }
    if (!view) {
        views = EnsurePart(worksheet_, "sheetViews");
        view = AddChild(views, "sheetView");
        SetAttribute(view, "workbookViewId", "0");
    }
    SetAttribute(view, "tabSelected", "1");
}

// Brings the XML in line with the index: the pending offset is folded in, each row whose
// references lag its number is renumbered, an existing spans attribute is set to the first and
// last cell column or removed from a row without cells, and the dimension becomes the rectangle
// around all cells, or A1 when there are none. Row 2 with cells B to D and row 5 with A to C give
// A2:D5.
void Sheet::Tidy() {
    Settle();
    std::optional<Area> extent;
    for (RowEntry& entry : rows_) {
        if (entry.written != entry.number) {
            Renumber(entry.node, entry.number);
            entry.written = entry.number;
        }
        pugi::xml_node row = entry.node;
        const int left = entry.cells.empty() ? 0 : entry.cells.front().column();
        const int right = entry.cells.empty() ? 0 : entry.cells.back().column();
        if (row.attribute("spans")) {
            if (left == 0)
                row.remove_attribute("spans");
            else
                SetAttribute(row, "spans", std::to_string(left) + ":" + std::to_string(right));
        }
        if (left == 0) continue;
        const int number = entry.number;
        if (!extent) extent = Area{number, left, number, right};
        extent->top = std::min(extent->top, number);
        extent->bottom = std::max(extent->bottom, number);
        extent->left = std::min(extent->left, left);
        extent->right = std::max(extent->right, right);
    }
    SetAttribute(EnsurePart(worksheet_, "dimension"), "ref", extent ? AreaName(*extent) : "A1");
}

// Writes a row by hand: its start tag with the node's attributes, the cells in column order (node
// cells as their XML, plain cells rebuilt), then the row's non-cell children. Plain cells take
// their reference from written, so they agree with the references the row's own XML still states.
void Sheet::WriteRow(const RowEntry& entry, std::string& out) const {
    const std::string_view rowName = entry.node.name();
    // The prefix is whatever precedes the local name, "x:" for x:row, and is reused for the c and
    // v elements written.
    const std::string_view prefix = rowName.substr(0, rowName.size() - LocalName(entry.node).size());
    out += '<';
    out += rowName;
    for (pugi::xml_attribute a = entry.node.first_attribute(); a; a = a.next_attribute()) {
        out += ' ';
        out += a.name();
        out += "=\"";
        AppendEscaped(out, a.value(), true);
        out += '"';
    }
    // Children other than cells (extensions) follow the cells.
    pugi::xml_node others = entry.node.first_child();
    while (others && others.type() == pugi::node_element && LocalName(others) == "c")
        others = others.next_sibling();
    // A row with no cells and no other children is closed as an empty element.
    if (entry.cells.empty() && !others) {
        out += "/>";
        return;
    }
    out += '>';
    for (const CellEntry& cell : entry.cells) {
        if (cell.node) {
            AppendXml(cell.node, out);
            continue;
        }
        out += '<';
        out += prefix;
        out += "c r=\"";
        out += CellName(entry.written, cell.column());
        out += '"';
        if (cell.plain.style >= 0) {
            out += " s=\"";
            out += std::to_string(cell.plain.style);
            out += '"';
        }
        if (cell.plain.value < 0) {
            out += "/>";
            continue;
        }
        out += " t=\"s\"><";
        out += prefix;
        out += "v>";
        out += std::to_string(cell.plain.value);
        out += "</";
        out += prefix;
        out += "v></";
        out += prefix;
        out += "c>";
    }
    for (pugi::xml_node child = entry.node.first_child(); child; child = child.next_sibling()) {
        if (child.type() == pugi::node_element && LocalName(child) == "c") continue;
        AppendXml(child, out);
    }
    out += "</";
    out += rowName;
    out += '>';
}

// With no rows the document is written as it is, its sheetData left empty by the constructor.
// Otherwise the rows go through WriteRow where sheetData stands, with a size estimate of 40 bytes
// a row and 48 a cell, so 100 rows of 10 cells give 52,000. Tidy is not called here, so references
// are as last written.
std::string Sheet::Serialize() {
    Settle();
    if (rows_.empty()) return SerializeXml(doc_);
    std::size_t cells = 0;
    for (const RowEntry& entry : rows_) cells += entry.cells.size();
    return SerializeXmlAround(doc_, sheetData_, rows_.size() * 40 + cells * 48, [&](std::string& out) {
        for (const RowEntry& entry : rows_) WriteRow(entry, out);
    });
}

}  // namespace platform::xlsx
