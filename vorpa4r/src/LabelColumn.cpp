#include "LabelColumn.h"

#include <algorithm>
#include <cwchar>

#include "RText.h"

namespace R {

namespace {
// Labels whose strings are made in whatever order their rows come, before rows wait: a few
// thousand strings stay in the cache.
const size_t StreamedLabels = 4096;

SEXP stringOf(const wchar_t* text) { return wideToCharsxp(text, std::wcslen(text)); }
}  // namespace

template <class T>
T& LabelColumn::slotOf(Vorpa::LargeVector<T>& table, IdMap<T>& far, int id) {
    const size_t slot = static_cast<size_t>(id);
    if (slot >= table.size() && slot < limit()) table.resize(slot + 1, T());
    return slot < table.size() ? table[slot] : far[id];
}

void LabelColumn::addNewLabel(const void* source, int id, const wchar_t* text) {
    // Ids are those of one set; a column that met another set's would confuse them.
    if (m_Source == nullptr) m_Source = source;
    if (source != m_Source || id < 0) return addText(text);
    // Room first: a new string is unprotected until it is in the column.
    m_Column.makeRoom();
    // The string's slot in the table, which grows as far as the rows read allow; beyond
    // that the map, which a row that waits must not fill with empty entries.
    const size_t slot = static_cast<size_t>(id);
    if (slot >= m_StringById.size() && slot < limit()) m_StringById.resize(slot + 1, nullptr);
    SEXP* string = slot < m_StringById.size() ? &m_StringById[slot] : nullptr;
    if (string == nullptr) {
        if (const SEXP* far = m_FarStringById.find(id)) return m_Column.push(*far);
    }
    if (!m_Waiting && (id > m_LastNewId || m_Made < StreamedLabels)) {
        m_LastNewId = std::max(m_LastNewId, id);
        ++m_Made;
        SEXP made = stringOf(text);
        (string != nullptr ? *string : m_FarStringById[id]) = made;
        return m_Column.push(made);
    }
    m_Waiting = true;
    Waiting& waiting = slotOf(m_WaitingById, m_FarWaitingById, id);
    if (waiting.text == nullptr) waiting = {text, m_Column.size()};
    m_WaitingRows.push_back({m_Column.size(), id});
    m_Column.push(R_BlankString);
}

void LabelColumn::addText(const wchar_t* text) {
    m_Column.makeRoom();
    m_Column.push(stringOf(text));
}

void LabelColumn::makeWaitingStrings() {
    // Labels that came before the table reached their ids join it now if it may grow that
    // far for the rows read: strings made in the order of a map would undo that of the ids.
    size_t farthest = 0;
    m_FarWaitingById.forEach(
        [&](int id, const Waiting&) { farthest = std::max(farthest, static_cast<size_t>(id)); });
    if (!m_FarWaitingById.empty() && farthest < limit()) {
        if (farthest >= m_WaitingById.size()) m_WaitingById.resize(farthest + 1, Waiting());
        m_FarWaitingById.forEach([&](int id, const Waiting& waiting) {
            Waiting& slot = m_WaitingById[static_cast<size_t>(id)];
            if (slot.text == nullptr || waiting.firstRow < slot.firstRow) slot = waiting;
        });
        m_FarWaitingById.clear();
    }
    // Each string goes to the first row that waits for it as soon as it is made; the other
    // rows take it in a loop that allocates nothing, so no garbage collection runs between.
    const auto make = [&](int id, const Waiting& waiting) {
        SEXP string = stringOf(waiting.text);
        m_Column.replace(waiting.firstRow, string);
        slotOf(m_StringById, m_FarStringById, id) = string;
    };
    for (size_t id = 0; id < m_WaitingById.size(); ++id)
        if (m_WaitingById[id].text != nullptr) make(static_cast<int>(id), m_WaitingById[id]);
    m_FarWaitingById.forEach(make);
    // The rows come in order but their labels in any: each row's string is a miss in the
    // table of ids and another on the string itself, whose header R's SET_STRING_ELT reads
    // and writes (its count of references). Both are asked for a few rows ahead.
    constexpr size_t Ahead = 16;
    const auto tabled = [&](size_t i) -> SEXP* {
        const size_t slot = static_cast<size_t>(m_WaitingRows[i].id);
        return slot < m_StringById.size() ? &m_StringById[slot] : nullptr;
    };
    const size_t rows = m_WaitingRows.size();
    for (size_t i = 0; i < rows; ++i) {
        if (i + Ahead < rows)
            if (SEXP* later = tabled(i + Ahead)) __builtin_prefetch(later);
        if (i + Ahead / 2 < rows)
            if (SEXP* sooner = tabled(i + Ahead / 2); sooner && *sooner)
                __builtin_prefetch(*sooner, 1);
        SEXP* string = tabled(i);
        m_Column.replace(m_WaitingRows[i].row,
                         string && *string ? *string : *m_FarStringById.find(m_WaitingRows[i].id));
    }
}

SEXP LabelColumn::firstString() {
    if (m_Column.size() == 0) return NA_STRING;
    if (m_Waiting) makeWaitingStrings();
    forgetLabels();
    return m_Column.at(0);
}

void LabelColumn::forgetLabels() {
    m_Source = nullptr;
    m_StringById = {};
    m_FarStringById.clear();
    m_LastNewId = -1;
    m_Made = 0;
    m_Waiting = false;
    m_WaitingById = {};
    m_FarWaitingById.clear();
    m_WaitingRows = {};
}

SEXP LabelColumn::finish() {
    if (m_Waiting) makeWaitingStrings();
    forgetLabels();
    return m_Column.finish();
}

}  // namespace R
