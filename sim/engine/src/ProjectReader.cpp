/*
 * Turns the JSON text of a project file into a Project in several passes over its entries. The
 * first pass adds an identifier for each entry, so an entry may name one further down; the next
 * passes build the element sets, link ranges and set index domains, and data comes last because
 * its labels are looked up in those sets. The passes share a list that pairs each identifier with
 * its JSON entry. The first fault ends the reading: helpers throw a bare description, and handlers
 * put the data row, the identifier and the file name in front of it on the way up.
 */
#include "ProjectReader.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <unordered_map>

#include "EngineError.h"
#include "ProjectFormat.h"
#include "Text.h"
#include "Tuple.h"

namespace vorpasim {
namespace {

using Json = nlohmann::json;

// What a failure inside one declaration carries up to the file-level message.
struct DeclarationFault {
    // Names neither the file nor the identifier; the handlers it passes through add those in
    // front.
    std::wstring message;
};

// A NUL character in a message would end it early: it is shown as JSON writes it.
std::wstring showingNul(const std::wstring& text) {
    std::wstring shown;
    for (const wchar_t c : text)
        shown += c == L'\0' ? std::wstring(L"\\u0000") : std::wstring(1, c);
    return shown;
}

// File text for messages.
std::wstring wide(const std::string& utf8) {
    // This runs while a message is being built, so bad UTF-8 yields a fixed text; letting the
    // EngineError out would hide the fault being reported.
    try {
        return showingNul(fromUtf8(utf8));
    } catch (const EngineError&) {
        return L"(text that is not UTF-8)";
    }
}

// A text of the file as the engine holds it. JSON can carry a NUL character ("\u0000"),
// which the engine's texts, NUL-terminated at its C interface, cannot: such a name, label or
// value would reach callers cut short at the NUL, so it is refused, as other faulty content is.
std::wstring fileText(const std::string& utf8, const wchar_t* what) {
    // Bad UTF-8 leaves here as an EngineError, not a DeclarationFault, so callers that add context
    // have to catch both types.
    std::wstring text = fromUtf8(utf8);
    const size_t nul = text.find(L'\0');
    if (nul == std::wstring::npos) return text;
    // The position counts from 1: a NUL right after "ab" is found at index 2 and reported as
    // character 3.
    throw DeclarationFault{std::wstring(what) + L" " + inQuotes(showingNul(text)) +
                           L" holds a NUL character (\\u0000) at character " +
                           std::to_wstring(nul + 1) + L", which the engine's texts cannot hold"};
}

// Shows a value as compact JSON for messages. More than 60 bytes are cut to the first 57 plus
// three dots, 60 again, so a large nested array cannot swamp the message.
std::wstring describe(const Json& value) {
    std::string text = value.dump();
    if (text.size() > 60) text = text.substr(0, 57) + "...";
    return wide(text);
}

// The entry points into the document held by read() and the identifier into the project being
// built, so a Declaration is usable only while read() runs.
struct Declaration {
    const Json* entry = nullptr;
    Identifier* identifier = nullptr;
    std::string kind;
};

class ProjectReader {
  public:
    explicit ProjectReader(std::wstring path) : m_Path(std::move(path)) {}

    std::unique_ptr<Project> read() {
        const Json document = parse(load());
        // The order of the tests matters: on a const object, operator[] is undefined for an absent
        // key, so contains() has to come first. The helpers below keep to the same order.
        if (!document.is_object() || !document.contains("identifiers") ||
            !document["identifiers"].is_array())
            fail(L"the file must hold an object with an array \"identifiers\"");
        for (auto it = document.begin(); it != document.end(); ++it)
            if (it.key() != "identifiers")
                fail(L"unknown top-level key " + inQuotes(wide(it.key())));
        m_Project = std::make_unique<Project>(m_Path);
        const Json& entries = document["identifiers"];
        for (size_t i = 0; i < entries.size(); ++i) declare(entries[i], i + 1);
        inDeclarations([&](Declaration& d) { resolveSet(d); });
        inDeclarations([&](Declaration& d) { resolveRange(d); });
        inDeclarations([&](Declaration& d) { resolveDomain(d); });
        // Needs the three passes before it: storeValue() dereferences the range's set, and
        // loadData() takes the dimension and the label sets from the domain.
        inDeclarations([&](Declaration& d) { loadData(d); });
        // A member is not moved implicitly on return, and a unique_ptr cannot be copied.
        return std::move(m_Project);
    }

  private:
    // Ends the reading with the complete message. Code that runs inside forIdentifier() calls
    // fault() instead: an EngineError thrown there is caught and would get the file name put in
    // front a second time.
    [[noreturn]] void fail(const std::wstring& what) const {
        throw EngineError(ErrorCode::ProjectFile,
                          L"project file " + inQuotes(m_Path) + L": " + what);
    }
    [[noreturn]] static void fault(const std::wstring& what) { throw DeclarationFault{what}; }

    // Runs one pass in file order. The step holds a reference into m_Declarations, so it must not
    // add declarations.
    void inDeclarations(const std::function<void(Declaration&)>& step) {
        for (Declaration& declaration : m_Declarations)
            forIdentifier(declaration.identifier->name(), [&] { step(declaration); });
    }

    // A fault in reading one identifier's declaration names the identifier.
    template <class Step>
    void forIdentifier(const std::wstring& name, Step&& step) const {
        try {
            step();
        } catch (const DeclarationFault& f) {
            fail(L"identifier " + inQuotes(name) + L": " + f.message);
        } catch (const EngineError& e) {
            // Refusals by the engine itself, for example from Project::add, keep their text but
            // leave with the code ProjectFile.
            fail(L"identifier " + inQuotes(name) + L": " + e.message());
        }
    }

    std::string load() const {
        const std::string file = toUtf8(m_Path);
        std::ifstream in(file, std::ios::binary);
        if (!in) {
            // Copied at once, because the calls that build the message may overwrite errno.
            const int error = errno;
            fail(L"cannot open: " + wide(std::strerror(error)));
        }
        std::error_code ignored;
        // On Linux a directory can be opened for reading and fails only when read, so it is tested
        // separately. The error_code overload reports a failed test as false and does not throw.
        if (std::filesystem::is_directory(file, ignored)) fail(L"cannot open: Is a directory");
        std::ostringstream content;
        // An empty file adds nothing here and is then refused by parse() as invalid JSON.
        content << in.rdbuf();
        if (in.bad()) fail(L"cannot read");
        return content.str();
    }

    Json parse(const std::string& text) const {
        try {
            return Json::parse(text);
        } catch (const Json::parse_error& e) {
            // The library's text carries line and column; its "[json.exception...]" tag is noise.
            std::string message = e.what();
            // The search anchored at position 0 asks whether the text starts with the tag:
            // "[json.exception.parse_error.101] parse error" becomes "parse error", while a text
            // without the tag stays whole.
            if (auto close = message.find("] ");
                message.rfind("[json.exception", 0) == 0 && close != std::string::npos)
                message = message.substr(close + 2);
            fail(L"not valid JSON (byte " + std::to_wstring(e.byte) + L"): " + wide(message));
        }
    }

    // Looks the kind up with at(), which throws std::out_of_range for one that is not listed, and
    // forIdentifier() does not catch that. declare() calls kindOf() first, so just the kinds of
    // kKindNames arrive; a kind added to that table needs a row here too.
    static const std::set<std::string>& allowedKeys(const std::string& kind) {
        static const std::map<std::string, std::set<std::string>> kAllowed = {
            {"set", {"name", "kind", "subsetOf", "elements"}},
            {"index", {"name", "kind", "range"}},
            {"parameter", {"name", "kind", "values", "storage", "range", "index", "data"}},
            {"variable", {"name", "kind", "storage", "index", "data"}},
            {"element variable", {"name", "kind", "range", "index", "data"}},
            {"compound set", {"name", "kind", "subsetOf", "index"}},
            {"set relation", {"name", "kind", "index"}},
            {"indexed set", {"name", "kind", "index"}},
        };
        return kAllowed.at(kind);
    }

    // An absent key and an empty text both come back empty. A parameter with "values": "" is
    // therefore read as a numeric one, while "storage": "" is refused because no storage has that
    // name.
    static std::string optionalString(const Json& entry, const char* key) {
        if (!entry.contains(key)) return {};
        if (!entry[key].is_string()) fault(L"\"" + wide(key) + L"\" must be a string");
        return entry[key].get<std::string>();
    }

    // Adds one entry's identifier and records it for the later passes. The name is settled first,
    // since faults after that are reported under it; until then the entry's number has to serve.
    void declare(const Json& entry, size_t number) {
        const std::wstring name = declaredName(entry, number);
        if (m_Project->find(name) != nullptr)
            fail(L"identifier " + inQuotes(name) + L" is declared twice");
        forIdentifier(name, [&] {
            if (!entry.contains("kind") || !entry["kind"].is_string()) fault(L"no \"kind\"");
            const std::string kind = entry["kind"].get<std::string>();
            const KindName& known = kindOf(kind, optionalString(entry, "values"));
            // A misspelt or misplaced key is refused, because ignoring it would silently drop what
            // it was meant to set.
            for (auto it = entry.begin(); it != entry.end(); ++it)
                if (!allowedKeys(kind).count(it.key()))
                    fault(L"key " + inQuotes(wide(it.key())) + L" does not apply to a " +
                          wide(kind));
            // The kind table lists root types alone; "subsetOf" turns a root into its subset type.
            // The writer folds the two together again in describeKind().
            IdentifierType type = known.type;
            if (entry.contains("subsetOf") && type == IdentifierType::SimpleSetRoot)
                type = IdentifierType::SimpleSetSubset;
            if (entry.contains("subsetOf") && type == IdentifierType::CompoundSetRoot)
                type = IdentifierType::CompoundSetSubset;
            Identifier& identifier = m_Project->add(name, type);
            m_Declarations.push_back({&entry, &identifier, kind});
            if (entry.contains("storage")) declareStorage(identifier, entry);
        });
    }

    // Calls fail() directly with the entry's number, because without a name forIdentifier() has
    // nothing to report under.
    std::wstring declaredName(const Json& entry, size_t number) const {
        const std::wstring where = L"entry " + std::to_wstring(number) + L" of \"identifiers\"";
        if (!entry.is_object()) fail(where + L" is not an object");
        if (!entry.contains("name") || !entry["name"].is_string() ||
            entry["name"].get<std::string>().empty())
            fail(where + L" has no \"name\"");
        try {
            return fileText(entry["name"].get<std::string>(), L"the name");
        } catch (const EngineError&) {
            fail(where + L": the name is not UTF-8");
        } catch (const DeclarationFault& f) {
            fail(where + L": " + f.message);
        }
    }

    // Finds the row where both kind and "values" match. For "parameter" with "element", the first
    // parameter row is passed over because it needs empty values, and the next gives
    // ElementParameter. A parameter with empty values matches the first row, so the "unknown
    // values" fault below has a text to show.
    static const KindName& kindOf(const std::string& kind, const std::string& values) {
        for (const KindName& candidate : kKindNames) {
            if (kind != candidate.kind) continue;
            if ((candidate.values == nullptr && values.empty()) ||
                (candidate.values != nullptr && values == candidate.values))
                return candidate;
        }
        if (kind != "parameter" && !values.empty()) fault(L"\"values\" applies to parameters only");
        if (kind == "parameter") fault(L"unknown \"values\" " + inQuotes(wide(values)));
        fault(L"unknown kind " + inQuotes(wide(kind)));
    }

    static void declareStorage(Identifier& identifier, const Json& entry) {
        // The kind table lets "storage" through for parameters of string, element or unit values
        // too; they are refused here by value kind.
        if (identifier.valueKind() != ValueKind::Number)
            fault(L"\"storage\" applies to numeric parameters and variables only");
        const std::string storage = optionalString(entry, "storage");
        for (const StorageName& candidate : kStorageNames) {
            if (storage == candidate.name) {
                identifier.setNumericStorage(candidate.storage);
                return;
            }
        }
        fault(L"unknown storage " + inQuotes(wide(storage)));
    }

    // Callers make sure the key is present, since an absent one would be looked up as an empty
    // name. The named entry may stand later in the file: the whole list is declared by now.
    Identifier& named(const Json& entry, const char* key) const {
        const std::wstring name = fileText(optionalString(entry, key), L"the name");
        Identifier* identifier = m_Project->find(name);
        if (identifier == nullptr)
            fault(L"\"" + wide(key) + L"\" names " + inQuotes(name) + L", which is not declared");
        return *identifier;
    }

    Identifier& namedSet(const Json& entry, const char* key) const {
        Identifier& identifier = named(entry, key);
        if (!identifier.isSimpleSet())
            fault(L"\"" + wide(key) + L"\" names " + inQuotes(identifier.name()) +
                  L", which is not a set");
        return identifier;
    }

    // Gives null for an identifier that has no entry in the file, such as the predeclared
    // Integers.
    Declaration* declarationOf(const Identifier& identifier) {
        for (Declaration& d : m_Declarations)
            if (d.identifier == &identifier) return &d;
        return nullptr;
    }

    // Supersets first, whatever their place in the file.
    void resolveSet(Declaration& declaration) {
        Identifier& identifier = *declaration.identifier;
        const Json& entry = *declaration.entry;
        // Uses named(), as namedSet() would refuse a superset that is not a simple set.
        if (declaration.kind == "compound set" && entry.contains("subsetOf"))
            identifier.setSuperset(&named(entry, "subsetOf"));
        // A set may have been built already on behalf of a subset listed before it. With B, a
        // subset of A, ahead of A in the file, B's turn builds A, and A's own turn stops here
        // instead of adding its elements again.
        if (!identifier.isSimpleSet() || identifier.set() != nullptr) return;
        // Holds the sets begun but not yet built. If A is a subset of B and B of A, resolving A
        // leads to B and back to A, whose second insertion fails; without this the recursion would
        // not end.
        if (!m_Resolving.insert(&identifier).second)
            fault(L"its \"subsetOf\" chain leads back to itself");
        if (entry.contains("subsetOf")) {
            Identifier& superset = namedSet(entry, "subsetOf");
            if (superset.set() == nullptr) {
                Declaration* parent = declarationOf(superset);
                try {
                    // Builds the superset together with its elements, so the membership test below
                    // sees its full list. The result of declarationOf() is used directly: a set
                    // without an entry must already hold its element set.
                    resolveSet(*parent);
                } catch (const DeclarationFault& f) {
                    fault(L"its superset " + inQuotes(superset.name()) + L" is faulty: " +
                          f.message);
                }
            }
            identifier.setSuperset(&superset);
            identifier.makeSet(std::make_unique<ElementSet>(identifier.name(), *superset.set()));
        } else {
            identifier.makeSet(
                std::make_unique<ElementSet>(identifier.name(), ElementSet::Root::Strings));
        }
        m_Resolving.erase(&identifier);
        if (!entry.contains("elements")) return;
        const Json& elements = entry["elements"];
        if (!elements.is_array()) fault(L"\"elements\" must be an array");
        ElementSet& set = *identifier.set();
        for (size_t i = 0; i < elements.size(); ++i) {
            const std::wstring label = labelText(set, elements[i]);
            const std::wstring where =
                L"element " + std::to_wstring(i + 1) + L" (" + inQuotes(label) + L")";
            if (set.find(label)) fault(where + L" is listed twice");
            ElementSet* parent = set.parent();
            // A root set, or a direct subset of the integer root, takes new labels. A subset of
            // another set may list just what that set holds: with a superset of "a" and "b", the
            // label "c" is a fault.
            if (parent == nullptr || (parent->isRoot() && parent->isIntegerSet())) {
                set.addRecursive(label);
            } else {
                auto element = parent->find(label);
                if (!element) fault(where + L" is not in its superset " + inQuotes(parent->name()));
                set.addMember(*element);
            }
        }
    }

    void resolveRange(Declaration& declaration) {
        Identifier& identifier = *declaration.identifier;
        // The check works both ways: an index or element-valued identifier must have a range, and
        // "range" on a numeric parameter is refused, although the key list allows it for
        // parameters.
        const bool needsRange =
            identifier.isIndex() || identifier.valueKind() == ValueKind::Element;
        if (needsRange && !declaration.entry->contains("range")) fault(L"no \"range\" set");
        if (!needsRange && declaration.entry->contains("range"))
            fault(L"\"range\" applies to indices and element-valued identifiers only");
        if (needsRange) identifier.setRange(&namedSet(*declaration.entry, "range"));
    }

    void resolveDomain(Declaration& declaration) {
        const Json& entry = *declaration.entry;
        if (!entry.contains("index")) return;
        const Json& index = entry["index"];
        if (!index.is_array()) fault(L"\"index\" must be an array of names");
        std::vector<Identifier*> domain;
        for (const Json& position : index) {
            if (!position.is_string()) fault(L"\"index\" must be an array of names");
            Identifier* member =
                m_Project->find(fileText(position.get<std::string>(), L"the name"));
            if (member == nullptr || !(member->isIndex() || member->isSimpleSet()))
                fault(L"\"index\" entry " + describe(position) +
                      L" is not a declared index or set");
            // Order carries meaning: position i of the domain says in which set loadData() looks
            // up label i of a row.
            domain.push_back(member);
        }
        declaration.identifier->setDomain(std::move(domain));
    }

    // The text of a label as given: integers may be written as numbers or as text.
    static std::wstring labelText(const ElementSet& set, const Json& label) {
        // The number 7 and the text "7" both give the label "7". The number 7.0 is a float to the
        // JSON library and is refused as a label.
        if (set.isIntegerSet() && label.is_number_integer())
            return std::to_wstring(label.get<long long>());
        if (!label.is_string())
            fault(L"label " + describe(label) + L" must be " +
                  (set.isIntegerSet() ? L"an integer" : L"a string"));
        return fileText(label.get<std::string>(), L"label");
    }

    // The element of a label in set; labels of the integer root join it as they are met.
    // Big files repeat the same labels in every row, so each set's labels are looked up by
    // their file text once.
    int elementOf(ElementSet& set, const Json& label) {
        // Spares the conversion to text for numeric labels. The root is left out because a label
        // new to it has to be added, and a value not in the set falls through to the lookup below,
        // which reports it.
        if (set.isIntegerSet() && label.is_number_integer() && !set.isRoot()) {
            auto element = integerValueToElement(label.get<long long>());
            if (element && set.contains(*element)) return *element;
        }
        // The cache is kept per set, since one text can be an element of one set and missing from
        // another. Entries stay valid because loading data adds elements to the integer root but
        // removes none.
        std::unordered_map<std::string, int>* known =
            label.is_string() ? &m_KnownLabels[&set] : nullptr;
        if (known != nullptr) {
            auto it = known->find(label.get_ref<const std::string&>());
            if (it != known->end()) return it->second;
        }
        const std::wstring text = labelText(set, label);
        int element = 0;
        if (set.isRoot() && set.isIntegerSet()) {
            // Tested before adding, so a text such as "x" is refused before it reaches the integer
            // root.
            if (!integerLabelToElement(text))
                fault(L"label " + inQuotes(text) + L" is not an integer");
            element = set.addRecursive(text);
        } else {
            auto found = set.find(text);
            if (!found)
                fault(inQuotes(text) + L" is not an element of set " + inQuotes(set.name()));
            element = *found;
        }
        if (known != nullptr) known->emplace(label.get<std::string>(), element);
        return element;
    }

    static double numberOf(const Identifier& identifier, const Json& value) {
        // The texts NA, NaN, Inf and -Inf stand for numbers under double storage alone; with int
        // storage "NA" ends in the fault below.
        if (value.is_string() && identifier.storage() == Storage::Double) {
            for (const SpecialNumber& special : kSpecialNumbers)
                if (value.get<std::string>() == special.text) return special.value;
        }
        if (!value.is_number()) fault(describe(value) + L" is not a number");
        const double number = value.get<double>();
        if (identifier.storage() == Storage::Double) return number;
        // Whole numbers written as floats pass: 3.0 is accepted and 3.5 refused. The limits of int
        // are tested next, so 3000000000 is out of range.
        if (!value.is_number_integer() && std::floor(number) != number)
            fault(describe(value) + L" is not an integer, as the storage needs");
        if (number < INT_MIN || number > INT_MAX)
            fault(describe(value) + L" is out of the integer range");
        if (identifier.storage() == Storage::Binary && number != 0 && number != 1)
            fault(describe(value) + L" is not 0 or 1, as binary storage needs");
        return number;
    }

    // Stores one value in the identifier's text or number store; the tuple is null for an
    // identifier without indices. The last argument of assign() marks a default, which is an empty
    // text or zero. Element values are not marked so.
    void storeValue(Identifier& identifier, const int* tuple, const Json& value) {
        switch (identifier.valueKind()) {
            case ValueKind::String: {
                if (!value.is_string()) fault(describe(value) + L" is not a string");
                std::wstring text = fileText(value.get<std::string>(), L"text");
                const bool isDefault = text.empty();
                identifier.texts().assign(tuple, text, isDefault);
                break;
            }
            case ValueKind::Element: {
                const int element = elementOf(*identifier.range()->set(), value);
                identifier.numbers().assign(tuple, element, false);
                break;
            }
            default: {
                const double number = numberOf(identifier, value);
                // A NaN is unequal to 0.0, so a missing value does not count as the default.
                identifier.numbers().assign(tuple, number, number == 0.0);
                break;
            }
        }
    }

    void loadData(Declaration& declaration) {
        Identifier& identifier = *declaration.identifier;
        const Json& entry = *declaration.entry;
        if (!entry.contains("data")) return;
        if (!identifier.holdsValues()) fault(L"\"data\" applies to identifiers with values only");
        const Json& data = entry["data"];
        const int dimension = identifier.dimension();
        // Without indices, "data" is the bare value, as in "data": 5, not an array of rows.
        if (dimension == 0) {
            try {
                storeValue(identifier, nullptr, data);
            } catch (const DeclarationFault& f) {
                fault(L"data: " + f.message);
            }
            return;
        }
        if (!data.is_array()) fault(L"\"data\" must be an array of rows");
        std::vector<int> tuple(dimension);
        std::vector<int> previous(dimension);
        for (size_t row = 0; row < data.size(); ++row) {
            try {
                const Json& cells = data[row];
                // A row holds one label per index and then the value: with two indices, ["a", "b",
                // 5] has the three cells expected.
                if (!cells.is_array() || cells.size() != static_cast<size_t>(dimension) + 1)
                    fault(L"expected " + std::to_wstring(dimension) +
                          L" labels and a value, found " + describe(cells));
                for (int i = 0; i < dimension; ++i)
                    tuple[i] = elementOf(*identifier.domain()[i]->asElementSet(), cells[i]);
                // Rows in ascending order cannot repeat one; a repeated row of a default value
                // goes unnoticed, which changes nothing.
                if (row > 0 && !tupleLess(previous.data(), tuple.data(), dimension) &&
                    (identifier.numbers().find(tuple.data()) ||
                     identifier.texts().find(tuple.data())))
                    fault(L"the same labels as an earlier row");
                previous = tuple;
                storeValue(identifier, tuple.data(), cells[dimension]);
            } catch (const DeclarationFault& f) {
                fault(L"data row " + std::to_wstring(row + 1) + L": " + f.message);
            } catch (const EngineError& e) {
                // Engine refusals are caught here as well, since forIdentifier() could name the
                // identifier but not the row.
                fault(L"data row " + std::to_wstring(row + 1) + L": " + e.message());
            }
        }
    }

    std::wstring m_Path;
    std::unique_ptr<Project> m_Project;
    // In file order, and filled by declare() alone; the later passes walk this list.
    std::vector<Declaration> m_Declarations;
    std::set<const Identifier*> m_Resolving;
    // For each set, the element found for a label's file text. Keys are addresses, so a set must
    // not be rebuilt once data is loading.
    std::unordered_map<const ElementSet*, std::unordered_map<std::string, int>> m_KnownLabels;
};

}  // namespace

// Uses a fresh reader for each call, so no state carries over. On a fault the half-built project
// is destroyed with the reader.
std::unique_ptr<Project> readProject(const std::wstring& path) {
    return ProjectReader(path).read();
}

}  // namespace vorpasim
