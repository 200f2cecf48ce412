// A table of text cells printed in aligned columns under a title row and a rule.
#ifndef VORPA_SIM_HOST_TEXT_TABLE_H
#define VORPA_SIM_HOST_TEXT_TABLE_H

#include <ostream>
#include <string>
#include <vector>

namespace vorpahost {

class TextTable {
  public:
    TextTable(std::vector<std::wstring> titles, std::vector<bool> rightAligned);

    void add(std::vector<std::wstring> row) { m_Rows.push_back(std::move(row)); }
    size_t rows() const { return m_Rows.size(); }
    // Written as UTF-8; widths count characters, which is right for the labels models use.
    void print(std::ostream& out) const;

  private:
    void printRow(std::ostream& out, const std::vector<std::wstring>& row,
                  const std::vector<size_t>& widths) const;

    std::vector<std::wstring> m_Titles;
    std::vector<bool> m_RightAligned;
    std::vector<std::vector<std::wstring>> m_Rows;
};

}  // namespace vorpahost

#endif
