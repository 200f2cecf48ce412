/*
 * Writes the project in the form the reader accepts, with identifiers in declaration order. Each
 * identifier's head is built as a JSON object, its closing brace is taken off, and its values are
 * streamed behind it row by row. The whole text is finished in memory before it goes to a
 * ReplacementFile, so a failure while building it leaves the target untouched.
 */
#include "ProjectWriter.h"

#include <nlohmann/json.hpp>
#include <sstream>

#include "ProjectFormat.h"
#include "ReplacementFile.h"
#include "Text.h"

namespace vorpasim {
namespace {

using Json = nlohmann::ordered_json;

// Integer elements are stored shifted by an offset; taking it off gives the number itself. The
// element is widened first so that the subtraction does not overflow int.
Json labelJson(const ElementSet& set, int element) {
    if (set.isIntegerSet()) return static_cast<long long>(element) - kIntegerElementOffset;
    return toUtf8(set.label(element));
}

void describeKind(const Identifier& identifier, Json& out) {
    for (const KindName& name : kKindNames) {
        IdentifierType type = identifier.type();
        // The kind table has no subset types, so they are looked up as their roots; the "subsetOf"
        // key restores the difference on reading.
        if (type == IdentifierType::SimpleSetSubset) type = IdentifierType::SimpleSetRoot;
        if (type == IdentifierType::CompoundSetSubset) type = IdentifierType::CompoundSetRoot;
        if (name.type != type) continue;
        out["kind"] = name.kind;
        if (name.values != nullptr) out["values"] = name.values;
        return;
    }
}

Json names(const std::vector<Identifier*>& identifiers) {
    Json list = Json::array();
    for (const Identifier* identifier : identifiers) list.push_back(toUtf8(identifier->name()));
    return list;
}

// Element values sit in the number store as doubles and are turned back into labels. Storage other
// than double is written without a fraction, 3 and not 3.0. Values that are not finite become
// texts, since the library would dump them as null.
Json valueJson(const Identifier& identifier, double number) {
    if (identifier.valueKind() == ValueKind::Element)
        return labelJson(*identifier.range()->asElementSet(), static_cast<int>(number));
    if (identifier.storage() != Storage::Double) return static_cast<long long>(number);
    if (const char* text = specialNumberText(number)) return text;
    return number;
}

// One line per data row keeps large files readable and diffable.
template <class T, class ToJson>
void writeRows(std::ostream& out, const Identifier& identifier, const ValueStore<T>& store,
               ToJson toJson) {
    const int dimension = identifier.dimension();
    // Still true at the end if the store yields no values; then neither bracket is written and the
    // identifier has no "data" key.
    bool first = true;
    store.forEach([&](const int* tuple, typename ValueStore<T>::View value) {
        if (dimension == 0) {
            out << ", \"data\": " << toJson(value).dump();
            return;
        }
        out << (first ? ", \"data\": [\n      " : ",\n      ");
        first = false;
        Json row = Json::array();
        for (int i = 0; i < dimension; ++i)
            row.push_back(labelJson(identifier.domainSet(i), tuple[i]));
        row.push_back(toJson(value));
        out << row.dump();
    });
    if (!first) out << "\n    ]";
}

void writeIdentifier(std::ostream& out, const Identifier& identifier) {
    Json head;
    head["name"] = toUtf8(identifier.name());
    describeKind(identifier, head);
    if (identifier.superset() != nullptr) head["subsetOf"] = toUtf8(identifier.superset()->name());
    if (identifier.range() != nullptr) head["range"] = toUtf8(identifier.range()->name());
    // Double is left out; without the key, the reader leaves the storage the identifier was
    // created with.
    if (identifier.valueKind() == ValueKind::Number && identifier.storage() != Storage::Double) {
        for (const StorageName& name : kStorageNames)
            if (name.storage == identifier.storage()) head["storage"] = name.name;
    }
    if (!identifier.domain().empty()) head["index"] = names(identifier.domain());
    if (const ElementSet* set = identifier.set(); set != nullptr && identifier.isSimpleSet()) {
        Json elements = Json::array();
        // Ordinals run from 1 to card(), and writing in that order keeps the set's order when it
        // is read back.
        for (int ordinal = 1; ordinal <= set->card(); ++ordinal)
            elements.push_back(labelJson(*set, *set->elementAtOrdinal(ordinal)));
        head["elements"] = std::move(elements);
    }
    std::string text = head.dump();
    // The head holds at least the name, so the comma that writeRows() puts before "data" follows a
    // member.
    text.pop_back();  // the closing brace: data rows follow
    out << "    " << text;
    if (identifier.valueKind() == ValueKind::String) {
        writeRows(out, identifier, identifier.texts(),
                  [](std::wstring_view value) { return Json(toUtf8(std::wstring(value))); });
    } else if (identifier.holdsValues()) {
        writeRows(out, identifier, identifier.numbers(),
                  [&](double value) { return valueJson(identifier, value); });
    }
    out << "}";
}

}  // namespace

void writeProject(const Project& project, const std::wstring& path) {
    std::ostringstream text;
    text << "{\n  \"identifiers\": [\n";
    bool first = true;
    for (const Identifier* identifier : project.declared()) {
        if (!first) text << ",\n";
        first = false;
        writeIdentifier(text, *identifier);
    }
    text << "\n  ]\n}\n";
    ReplacementFile file(path);
    file.write(text.str());
    // Until commit() succeeds, a regular target keeps its old content, and the destructor removes
    // the temporary file.
    file.commit();
}

}  // namespace vorpasim
