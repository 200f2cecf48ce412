#include "SetIdentifier.h"

#include <cstdio>
#include <optional>

#include "EngineHandle.h"
#include "EngineText.h"
#include "TextConversion.h"
#include "VorpaException.h"

namespace Vorpa {

namespace {
const int LabelCapacity = 300;
const int MaxSetDepth = 1000;

// How far the offset table may extend beyond the number of labels before elements go to
// the hash map: a subset of a large set or an integer set must not cost a huge table.
size_t tableLimit(size_t labels) { return 4 * labels + 1024; }

// Unicode's white space, no-break spaces included, whatever the locale says.
bool isWhiteSpace(wchar_t c) {
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F ||
           c == 0x205F || c == 0x3000;
}

// Characters that print as nothing, or merge into the character before them as a decomposed
// accent does: a label holding one can look exactly like a label of the set.
bool showsAsNothing(wchar_t c) {
    const auto in = [c](wchar_t first, wchar_t last) { return c >= first && c <= last; };
    return c < 0x20 || in(0x7F, 0x9F) || c == 0xAD || in(0x300, 0x36F) || in(0x1AB0, 0x1AFF) ||
           in(0x1DC0, 0x1DFF) || in(0x200B, 0x200F) || in(0x202A, 0x202E) || in(0x2060, 0x2064) ||
           in(0x20D0, 0x20FF) || in(0xFE00, 0xFE0F) || in(0xFE20, 0xFE2F) || c == 0xFEFF;
}

// What an unknown label's message cannot show: white space at its ends, and the first of its
// characters that shows as nothing, or, inside it, shows as a plain space but is none (a
// no-break space, as text copied from a web page or a spreadsheet holds, or a tab): "New York"
// with a no-break space reads exactly as the set's "New York". Empty when the label has none.
std::string hiddenDifference(std::wstring_view label) {
    std::string hints;
    const auto add = [&hints](const std::string& hint) {
        hints += (hints.empty() ? " (" : "; ") + hint;
    };
    if (!label.empty() && isWhiteSpace(label.front())) add("the label begins with white space");
    if (!label.empty() && isWhiteSpace(label.back())) add("the label ends with white space");
    for (size_t i = 0; i < label.size(); ++i) {
        const bool inside = i > 0 && i + 1 < label.size();
        const bool otherSpace = inside && isWhiteSpace(label[i]) && label[i] != L' ';
        if (!otherSpace && (!showsAsNothing(label[i]) || isWhiteSpace(label[i]))) continue;
        char code[16];
        std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(label[i]));
        add(std::string("its character ") + std::to_string(i + 1) + " is " + code +
            (otherSpace ? ", white space other than the plain space"
                        : ", which shows as nothing or as part of the character before it"));
        break;
    }
    return hints.empty() ? hints : hints + ")";
}
}  // namespace

SetIdentifier::SetIdentifier(std::wstring identifierName, std::wstring identifierPrefix,
                             std::shared_ptr<IVorpa> api, int handle, SetElementType type)
    : BaseIdentifier(std::move(identifierName), std::move(identifierPrefix), std::move(api),
                     handle),
      m_Type(type) {
    if (!m_API->ValueCard(m_Handle, &m_Card))
        throw VorpaException("SetIdentifier::ctor::ValueCard", m_API);
    // An empty set has no first element yet: the first label added gives it one.
    if (m_Card == 0) return;
    if (!m_API->SetOrdinalToElement(m_Handle, 1, &m_First))
        throw VorpaException("SetIdentifier::ctor::SetOrdinalToElement", m_API);
    if (!load()) throw VorpaException("SetIdentifier::ctor::load", m_API);
}

SetIdentifier::~SetIdentifier() = default;

bool SetIdentifier::fetchLabel(int element, std::wstring& label) {
    static wchar_t buffer[LabelCapacity];
    VorpaStringW record{LabelCapacity, buffer};
    return fetchEngineText(
        record, buffer, LabelCapacity,
        [&](VorpaStringW& r) { return m_API->SetElementToNameW(m_Handle, element, &r); }, label);
}

bool SetIdentifier::fetchName(int handle, std::wstring& name) const {
    return fetchAttributeName(*m_API, handle, name);
}

bool SetIdentifier::encloses(const SetIdentifier& subset) const {
    if (&subset == this) return true;
    std::wstring ownName, name;
    if (!fetchName(m_Handle, ownName) || !fetchName(subset.m_Handle, name)) return false;
    if (name == ownName) return true;
    // The subset's own handle stays its own; each set above it is asked through a handle of
    // this walk's, released as the walk moves on.
    int handle = subset.m_Handle;
    std::optional<EngineHandle> held;
    // Deeper than any model declares sets: an engine whose declarations went round in a circle
    // must not hold the write forever.
    for (int depth = 0; depth < MaxSetDepth; ++depth) {
        int dimension = 0, sliced = 0;
        if (!m_API->AttributeDimension(handle, &dimension, &sliced) || dimension != 1 ||
            sliced != 1)
            return false;
        int declaredIn = 0;
        if (!m_API->AttributeDeclarationDomain(handle, &declaredIn) || declaredIn == 0)
            return false;
        EngineHandle next(m_API, declaredIn);
        std::wstring nextName;
        // A root set is declared within itself.
        if (!fetchName(declaredIn, nextName) || nextName == name) return false;
        if (nextName == ownName) return true;
        held.emplace(std::move(next));
        handle = held->get();
        name = std::move(nextName);
    }
    return false;
}

int SetIdentifier::registerLabel(const std::wstring& label, int element) {
    if (m_First == -1) m_First = element;
    LabelIndex::Entry* known = m_LabelsToElements.find(label);
    int id;
    if (known == nullptr) {
        id = static_cast<int>(m_Labels.size());
        const std::wstring& kept = m_Labels.emplace_back(label);
        try {
            m_LabelTexts.push_back(&kept);
            m_LabelChars.push_back(kept.c_str());
            m_LabelsToElements.add(kept, {id, element - m_First});
        } catch (...) {
            // Out of memory: the label is not known at all, rather than half known.
            m_LabelTexts.resize(static_cast<size_t>(id));
            m_LabelChars.resize(static_cast<size_t>(id));
            m_Labels.pop_back();
            throw;
        }
    } else {
        // A label seen twice keeps the later element.
        known->offset = element - m_First;
        id = known->id;
    }
    const long long offset = static_cast<long long>(element) - m_First;
    if (offset >= 0 && static_cast<size_t>(offset) < tableLimit(m_LabelTexts.size())) {
        if (static_cast<size_t>(offset) >= m_LabelIdsByOffset.size())
            m_LabelIdsByOffset.resize(static_cast<size_t>(offset) + 1, -1);
        m_LabelIdsByOffset[static_cast<size_t>(offset)] = id;
    } else {
        m_LabelIdsOutsideTable[element] = id;
    }
    return id;
}

void SetIdentifier::reserveForAdded(size_t added) {
    const size_t labels = m_LabelTexts.size() + added;
    m_LabelsToElements.reserve(labels);
    m_LabelTexts.reserve(labels);
    m_LabelChars.reserve(labels);
}

bool SetIdentifier::load() {
    if (m_Card == -1 || m_First == -1) return false;
    m_LabelIdsByOffset.reserve(static_cast<size_t>(m_Card));
    m_LabelsToElements.reserve(static_cast<size_t>(m_Card));
    m_LabelTexts.reserve(static_cast<size_t>(m_Card));
    m_LabelChars.reserve(static_cast<size_t>(m_Card));
    loadFromOrdinal(1);
    return true;
}

void SetIdentifier::loadFromOrdinal(int first) {
    std::wstring label;
    for (int ordinal = first;; ++ordinal) {
        int element = 0;
        if (!m_API->SetOrdinalToElement(m_Handle, ordinal, &element)) return;
        // A label that cannot be read must not be replaced by the one read before it.
        if (!fetchLabel(element, label)) throw VorpaException("SetIdentifier::load", m_API);
        // A label known already is registered again with the same result: one lookup, not two.
        registerLabel(label, element);
        m_OrdinalsRead = ordinal;
        m_LastElement = element;
    }
}

void SetIdentifier::refresh() {
    int card = 0;
    if (!m_API->ValueCard(m_Handle, &card))
        throw VorpaException("SetIdentifier::refresh::ValueCard", m_API);
    int last = 0;
    if (m_OrdinalsRead > 0 && card >= m_OrdinalsRead &&
        m_API->SetOrdinalToElement(m_Handle, m_OrdinalsRead, &last) && last == m_LastElement) {
        if (card > m_OrdinalsRead) loadFromOrdinal(m_OrdinalsRead + 1);
        m_Card = static_cast<int>(m_LabelTexts.size());
        return;
    }
    m_LabelsToElements.clear();
    m_Labels.clear();
    m_LabelTexts.clear();
    m_LabelChars.clear();
    m_LabelIdsByOffset.clear();
    m_LabelIdsOutsideTable.clear();
    m_OrdinalsRead = 0;
    m_Card = card;
    m_First = -1;
    if (card == 0) return;
    if (!m_API->SetOrdinalToElement(m_Handle, 1, &m_First))
        throw VorpaException("SetIdentifier::refresh::SetOrdinalToElement", m_API);
    if (!load()) throw VorpaException("SetIdentifier::refresh::load", m_API);
}

int SetIdentifier::labelIdOutsideTable(int element) {
    auto entry = m_LabelIdsOutsideTable.find(element);
    if (entry != m_LabelIdsOutsideTable.end()) return entry->second;
    std::wstring label;
    if (!fetchLabel(element, label)) return -1;
    return registerLabel(label, element);
}

std::wstring SetIdentifier::getElementName(int element) {
    if (m_Card == -1) return std::wstring();
    const int id = labelIdOf(element);
    return id < 0 ? std::wstring() : labelText(id);
}

int SetIdentifier::getElementFromLabel(std::wstring_view label) {
    if (const LabelIndex::Entry* known = m_LabelsToElements.find(label))
        return m_First + known->offset;
    // Made only for a refusal: a write in mode 1 comes here for every label it adds.
    const auto notFound = [&] {
        return "Couldn't find set element with label " +
               messageText(toNarrowText(std::wstring(label))) + " in Set " +
               toNarrowText(m_IdentifierName) + hiddenDifference(label);
    };
    if (modeForUnknownElements != 1) throw UnknownLabelException(notFound());
    if (addMissingElement(std::wstring(label)))
        return m_First + m_LabelsToElements.find(label)->offset;
    // Why the engine would not add it (a label its set cannot hold) is what the user needs.
    throw UnknownLabelException(notFound() + ", and the engine refused to add it: " +
                                VorpaException("SetIdentifier::addMissingElement", m_API).what());
}

bool SetIdentifier::addMissingElement(const std::wstring& label) {
    int newElementNumber = 0;
    if (!m_API->SetAddElement(m_Handle, const_cast<wchar_t*>(label.c_str()), &newElementNumber))
        return false;
    registerLabel(label, newElementNumber);
    m_Card = static_cast<int>(m_LabelTexts.size());
    return true;
}

}  // namespace Vorpa
