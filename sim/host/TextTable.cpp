/*
 * Lays out collected rows in columns. Printing takes two passes: the first finds each column's
 * widest cell, the second writes titles, rule and rows through printRow.
 */
#include "TextTable.h"

#include <algorithm>

#include "Utf8.h"

namespace vorpahost {

TextTable::TextTable(std::vector<std::wstring> titles, std::vector<bool> rightAligned)
    : m_Titles(std::move(titles)), m_RightAligned(std::move(rightAligned)) {}

void TextTable::print(std::ostream& out) const {
    std::vector<size_t> widths;
    for (const auto& title : m_Titles) widths.push_back(title.size());
    // widths has one entry per title, so a row must not hold more cells than there are titles.
    for (const auto& row : m_Rows)
        for (size_t c = 0; c < row.size(); ++c) widths[c] = std::max(widths[c], row[c].size());
    printRow(out, m_Titles, widths);
    std::vector<std::wstring> rules;
    for (size_t width : widths) rules.emplace_back(width, L'-');
    printRow(out, rules, widths);
    for (const auto& row : m_Rows) printRow(out, row, widths);
}

void TextTable::printRow(std::ostream& out, const std::vector<std::wstring>& row,
                         const std::vector<size_t>& widths) const {
    std::wstring line;
    for (size_t c = 0; c < row.size(); ++c) {
        // With width 5, the cell 42 gets three blanks, in front if right-aligned, else behind. The
        // unsigned subtraction relies on print having measured each row it passes.
        const std::wstring padding(widths[c] - row[c].size(), L' ');
        if (c > 0) line += L"  ";
        line += m_RightAligned[c] ? padding + row[c] : row[c] + padding;
    }
    // No trailing blanks: the last column is often left-aligned text.
    while (!line.empty() && line.back() == L' ') line.pop_back();
    out << toUtf8(line) << '\n';
}

}  // namespace vorpahost
