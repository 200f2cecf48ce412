#ifndef VORPA4R_SETIDENTIFIER_H
#define VORPA4R_SETIDENTIFIER_H

#include <deque>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "BaseIdentifier.h"
#include "LabelIndex.h"

namespace Vorpa {

// The in-memory copy of one engine set: its labels, and the translation between labels
// and element numbers in both directions.
//
// Element numbers need not be contiguous (a subset keeps its root set's numbers, an
// integer set numbers elements by value), so each label gets a dense label id in the
// order it became known; element numbers map to label ids through a table indexed by the
// element's offset from the first element where that stays compact, and through a hash
// map for every element outside that table.
class SetIdentifier : public BaseIdentifier {
  public:
    enum SetElementType { STRING = 0, INTEGER = 1 };

    SetIdentifier(std::wstring identifierName, std::wstring identifierPrefix,
                  std::shared_ptr<IVorpa> api, int handle, SetElementType type);
    ~SetIdentifier() override;

    const SetElementType& getType() const { return m_Type; }
    void setModeForUnknownElements(int mode) { modeForUnknownElements = mode; }
    int getCard() const { return m_Card; }

    std::wstring getElementName(int element);
    int getElementFromLabel(std::wstring_view label);
    // The elements of `count` labels, labelAt(k) the k-th, into dest[k * stride]: what
    // getElementFromLabel gives for each, in the same order. A lookup in a large set misses
    // the cache on its slot and on the label's text; here those of the labels a few rows on
    // are fetched meanwhile, which halves a lookup in a set of 10^6 labels.
    template <class LabelAt>
    void getElementsFromLabels(size_t count, LabelAt labelAt, int* dest, size_t stride) {
        constexpr size_t Ahead = 8, Ring = 32;  // Ring: a power of two above 2 * Ahead
        struct Pending {
            std::wstring_view label;
            uint64_t hash;
        } pending[Ring];
        for (size_t k = 0; k < count + 2 * Ahead; ++k) {
            if (k < count) {
                Pending& next = pending[k % Ring];
                next.label = labelAt(k);
                next.hash = LabelIndex::hashOf(next.label);
                m_LabelsToElements.prefetchSlot(next.hash);
            }
            if (k >= Ahead && k - Ahead < count)
                m_LabelsToElements.prefetchText(pending[(k - Ahead) % Ring].hash);
            if (k >= 2 * Ahead) {
                const Pending& due = pending[(k - 2 * Ahead) % Ring];
                const LabelIndex::Entry* known = m_LabelsToElements.find(due.label, due.hash);
                dest[(k - 2 * Ahead) * stride] =
                    known ? m_First + known->offset : getElementFromLabel(due.label);
            }
        }
    }
    bool addMissingElement(const std::wstring& label);
    // Makes room for `added` more labels at once: the index grown by doubling as each comes
    // rehashes every label it holds again on each doubling.
    void reserveForAdded(size_t added);
    bool load();
    // Brings this copy up to date with the engine's set, which the model may have changed
    // since it was made: two engine calls when nothing changed, the new elements only when
    // elements were added at the end, the whole set otherwise.
    void refresh();
    // Whether labels added to `subset` reach this set too: the engine adds a label to a set
    // and to every set that set is declared within, up to its root. False when the engine
    // cannot say.
    bool encloses(const SetIdentifier& subset) const;

    // The label id of an element number, asking the engine for an element it has not seen
    // (added to the engine's set since this copy was made); -1 when the engine knows none.
    int labelIdOf(int element) {
        const long long offset = static_cast<long long>(element) - m_First;
        if (offset >= 0 && offset < static_cast<long long>(m_LabelIdsByOffset.size())) {
            const int id = m_LabelIdsByOffset[static_cast<size_t>(offset)];
            if (id >= 0) return id;
        }
        return labelIdOutsideTable(element);
    }
    // Whether this copy holds `element`, from its tables alone: no engine call, no label. A
    // set of integers spread wider than the offset table (identifiers up to 10^9, say) keeps
    // most of its elements in the hash map, and each row of a write asks.
    bool knowsElement(int element) const {
        const long long offset = static_cast<long long>(element) - m_First;
        if (m_First != -1 && offset >= 0 &&
            offset < static_cast<long long>(m_LabelIdsByOffset.size()) &&
            m_LabelIdsByOffset[static_cast<size_t>(offset)] >= 0)
            return true;
        return !m_LabelIdsOutsideTable.empty() && m_LabelIdsOutsideTable.count(element) != 0;
    }
    const std::wstring& labelText(int labelId) const { return *m_LabelTexts[labelId]; }
    const wchar_t* labelChars(int labelId) const { return m_LabelChars[labelId]; }

  private:
    int labelIdOutsideTable(int element);
    // Reads the elements from ordinal `first` on; labels already known stay as they are.
    void loadFromOrdinal(int first);
    int registerLabel(const std::wstring& label, int element);
    bool fetchLabel(int element, std::wstring& label);
    bool fetchName(int handle, std::wstring& name) const;

    SetElementType m_Type;
    // The labels, in the order they became known; a deque, so that the index's view of
    // each stays valid as labels are added.
    std::deque<std::wstring> m_Labels;
    LabelIndex m_LabelsToElements;                        // label -> its id and element offset
    std::vector<const std::wstring*> m_LabelTexts;        // label id -> label in m_Labels
    std::vector<const wchar_t*> m_LabelChars;             // label id -> its characters
    std::vector<int> m_LabelIdsByOffset;                  // element offset -> label id, or -1
    std::unordered_map<int, int> m_LabelIdsOutsideTable;  // element number -> label id
    int m_First = -1;
    int m_Card = -1;
    int m_OrdinalsRead = 0;  // the engine's ordinals this copy has read
    int m_LastElement = 0;   // the element at the last of them
    int modeForUnknownElements = 0;
};

}  // namespace Vorpa

#endif
