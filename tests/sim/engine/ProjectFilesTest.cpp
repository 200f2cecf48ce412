// Reading project files (the faults they can have and how they are reported) and writing
// the current data back.
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <sstream>

#include "EngineFixture.h"

namespace simtest {
namespace {

// Writes the JSON to a temporary file, tries to open it and gives back the engine's last error. If
// the open succeeds, the project is closed and "(opened)" comes back, which holds none of the
// expected mentions, so the calling case fails with a readable text.
std::string openFailure(const std::string& json) {
    TempFile file(json);
    int project = 0;
    // A nonzero return means success here, unlike the error code read below, where nonzero means a
    // fault. The close matters because the caller counts live handles after each case.
    if (VorpaServerProjectOpenW(file.widePath().c_str(), &project) != 0) {
        VorpaProjectClose(project, 0);
        return "(opened)";
    }
    int code = 0;
    wchar_t message[512];
    VorpaAPILastErrorW(&code, message);
    std::wstring wide(message);
    // Cuts each wide character down to a char, which is exact for ASCII only. The mentions looked
    // for in this text are therefore ASCII too.
    std::string text(wide.begin(), wide.end());
    // Every message names the file.
    EXPECT_NE(text.find(file.path()), std::string::npos) << text;
    // The checks in this function have to be EXPECT: an ASSERT returns without a value, which a
    // function returning a string does not allow.
    EXPECT_NE(code, 0);
    return text;
}

// Reads the whole file as bytes, with no newline translation. A file that cannot be opened gives
// an empty string and not a failure.
std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Puts the given entries after two ready sets, S with the labels a and b and Y with the integers 1
// and 2. The first entry passed in is thus entry 3 of the file. The text ends in a comma before
// the entries, so an empty argument would itself be a syntax error.
std::string withIdentifiers(const std::string& entries) {
    return R"({ "identifiers": [ { "name": "S", "kind": "set", "elements": ["a", "b"] },
        { "name": "Y", "kind": "set", "subsetOf": "Integers", "elements": [1, 2] }, )" +
           entries + "] }";
}

struct BadFile {
    const char* what;
    std::string json;
    // Substrings that must all occur in the message, in any order. The rest of the wording is
    // free.
    std::vector<std::string> mentions;
};

TEST(ProjectFilesTest, FaultyFilesFailToOpenWithAMessageThatSaysWhereAndWhat) {
    const BadFile cases[] = {
        {"empty file", "", {"not valid JSON", "line 1"}},
        {"syntax error",
         "{ \"identifiers\": [\n  { \"name\": \"S\",\n    \"kind\" \"set\" } ] }",
         {"not valid JSON", "line 3"}},
        {"invalid UTF-8",
         "{ \"identifiers\": [ { \"name\": \"S\xff\", \"kind\": \"set\" } ] }",
         {"not valid JSON"}},
        {"not an object", "[1, 2]", {"\"identifiers\""}},
        {"unknown top-level key", R"({ "identifiers": [], "sets": [] })", {"'sets'"}},
        {"entry not an object", R"({ "identifiers": [ 5 ] })", {"entry 1", "not an object"}},
        {"entry without name",
         R"({ "identifiers": [ { "name": "A", "kind": "set" }, { "kind": "set" } ] })",
         {"entry 2", "\"name\""}},
        {"unknown kind", withIdentifiers(R"({ "name": "P", "kind": "sett" })"), {"'P'", "'sett'"}},
        {"unknown values",
         withIdentifiers(R"({ "name": "P", "kind": "parameter", "values": "text" })"),
         {"'P'", "'text'"}},
        {"unknown key",
         withIdentifiers(R"({ "name": "T", "kind": "set", "subsetof": "S" })"),
         {"'T'", "'subsetof'"}},
        {"declared twice", withIdentifiers(R"({ "name": "S", "kind": "set" })"), {"'S'", "twice"}},
        {"Integers redeclared",
         withIdentifiers(R"({ "name": "Integers", "kind": "set" })"),
         {"'Integers'", "twice"}},
        {"unknown superset",
         withIdentifiers(R"({ "name": "T", "kind": "set", "subsetOf": "Nope" })"),
         {"'T'", "'Nope'"}},
        {"superset not a set",
         withIdentifiers(
             R"({ "name": "P", "kind": "parameter" }, { "name": "T", "kind": "set", "subsetOf": "P" })"),
         {"'T'", "not a set"}},
        {"subset cycle",
         withIdentifiers(
             R"({ "name": "A", "kind": "set", "subsetOf": "B" }, { "name": "B", "kind": "set", "subsetOf": "A" })"),
         {"leads back"}},
        {"subset element outside superset",
         withIdentifiers(
             R"({ "name": "T", "kind": "set", "subsetOf": "S", "elements": ["a", "z"] })"),
         {"'T'", "'z'", "superset"}},
        {"element listed twice",
         withIdentifiers(R"({ "name": "T", "kind": "set", "elements": ["a", "a"] })"),
         {"'T'", "twice"}},
        {"integer set with text",
         withIdentifiers(R"({ "name": "T", "kind": "set", "subsetOf": "Y", "elements": ["x"] })"),
         {"'T'", "'x'"}},
        {"string set with a number",
         withIdentifiers(R"({ "name": "T", "kind": "set", "elements": [5] })"),
         {"'T'", "must be a string"}},
        {"index without range",
         withIdentifiers(R"({ "name": "i", "kind": "index" })"),
         {"'i'", "\"range\""}},
        {"domain names a parameter",
         withIdentifiers(
             R"({ "name": "P", "kind": "parameter" }, { "name": "Q", "kind": "parameter", "index": ["P"] })"),
         {"'Q'", "\"index\""}},
        {"label outside its set",
         withIdentifiers(
             R"({ "name": "P", "kind": "parameter", "index": ["S"], "data": [["a", 1], ["z", 2]] })"),
         {"'P'", "data row 2", "'z'", "'S'"}},
        {"row of the wrong length",
         withIdentifiers(
             R"({ "name": "P", "kind": "parameter", "index": ["S", "Y"], "data": [["a", 1]] })"),
         {"'P'", "data row 1"}},
        {"text for a number",
         withIdentifiers(
             R"({ "name": "P", "kind": "parameter", "index": ["S"], "data": [["a", "1"]] })"),
         {"'P'", "data row 1", "not a number"}},
        {"fraction for int storage",
         withIdentifiers(
             R"({ "name": "P", "kind": "parameter", "storage": "int", "index": ["Y"], "data": [[1, 2.5]] })"),
         {"'P'", "not an integer"}},
        {"binary out of range",
         withIdentifiers(
             R"({ "name": "P", "kind": "parameter", "storage": "binary", "index": ["Y"], "data": [[1, 2]] })"),
         {"'P'", "0 or 1"}},
        {"number for a string",
         withIdentifiers(R"({ "name": "P", "kind": "parameter", "values": "string", "data": 5 })"),
         {"'P'", "not a string"}},
        {"element outside the range",
         withIdentifiers(
             R"({ "name": "E", "kind": "parameter", "values": "element", "range": "S", "index": ["Y"], "data": [[1, "z"]] })"),
         {"'E'", "'z'"}},
        {"element parameter without range",
         withIdentifiers(R"({ "name": "E", "kind": "parameter", "values": "element" })"),
         {"'E'", "\"range\""}},
        {"storage for strings",
         withIdentifiers(
             R"({ "name": "P", "kind": "parameter", "values": "string", "storage": "int" })"),
         {"'P'", "\"storage\""}},
        {"unknown storage",
         withIdentifiers(R"({ "name": "P", "kind": "parameter", "storage": "float" })"),
         {"'P'", "'float'"}},
        {"repeated row",
         withIdentifiers(
             R"({ "name": "P", "kind": "parameter", "index": ["S"], "data": [["a", 1], ["a", 2]] })"),
         {"'P'", "data row 2", "earlier row"}},
        {"data without values",
         withIdentifiers(R"({ "name": "R", "kind": "set relation", "data": [] })"),
         {"'R'", "'data'"}},
        {"rows for a scalar",
         withIdentifiers(R"({ "name": "P", "kind": "parameter", "data": [[1]] })"),
         {"'P'", "not a number"}},
        // JSON carries a NUL character, which the engine's NUL-terminated texts would cut:
        // refused wherever a text of the file becomes one of the engine's, and shown whole.
        {"NUL in a set's label",
         withIdentifiers(R"({ "name": "T", "kind": "set", "elements": ["a", "b\u0000c"] })"),
         {"'T'", "label 'b\\u0000c'", "NUL character", "at character 2", "cannot hold"}},
        {"NUL in a label of a data row",
         withIdentifiers(
             R"({ "name": "P", "kind": "parameter", "index": ["S"], "data": [["a\u0000", 1]] })"),
         {"'P'", "data row 1", "label 'a\\u0000'", "NUL character"}},
        {"NUL in a text value",
         withIdentifiers(
             R"({ "name": "P", "kind": "parameter", "values": "string", "index": ["S"], "data": [["a", "x"], ["b", "one\u0000two"]] })"),
         {"'P'", "data row 2", "text 'one\\u0000two'", "NUL character", "at character 4"}},
        {"NUL in a scalar text",
         withIdentifiers(
             R"({ "name": "P", "kind": "parameter", "values": "string", "data": "\u0000" })"),
         {"'P'", "data: text '\\u0000'", "NUL character"}},
        {"NUL in an element value",
         withIdentifiers(
             R"({ "name": "E", "kind": "parameter", "values": "element", "range": "S", "index": ["Y"], "data": [[1, "a\u0000"]] })"),
         {"'E'", "data row 1", "label 'a\\u0000'", "NUL character"}},
        {"NUL in an identifier's name",
         withIdentifiers(R"({ "name": "P\u0000Q", "kind": "parameter" })"),
         {"entry 3", "the name 'P\\u0000Q'", "NUL character"}},
        {"NUL in a name referred to",
         withIdentifiers(R"({ "name": "P", "kind": "parameter", "index": ["S\u0000"] })"),
         {"'P'", "the name 'S\\u0000'", "NUL character"}},
        {"NUL in a key",
         withIdentifiers(R"({ "name": "T", "kind": "set", "sub\u0000setOf": "S" })"),
         {"'T'", "'sub\\u0000setOf'", "does not apply"}},
    };
    for (const BadFile& bad : cases) {
        // Adds the case's name to each failure reported in this round of the loop, including those
        // from inside openFailure.
        SCOPED_TRACE(bad.what);
        const std::string message = openFailure(bad.json);
        for (const std::string& mention : bad.mentions)
            EXPECT_NE(message.find(mention), std::string::npos)
                << "'" << mention << "' not in: " << message;
        // A failed open must leave no handle behind. Counting after each case, and not once at the
        // end, ties a leak to the file that caused it.
        EXPECT_EQ(VorpaSimLiveHandleCount(), 0);
    }
}

TEST(ProjectFilesTest, UnreadableFilesNameTheFileAndTheReason) {
    // Relies on /tmp being a directory and on /tmp/no-such-dir not existing. The reasons are the
    // system's own texts for these two errors, the first one shortened.
    const std::pair<const wchar_t*, const wchar_t*> cases[] = {
        {L"/tmp/no-such-dir/model.json", L"No such file"},
        {L"/tmp", L"Is a directory"},
    };
    for (const auto& [path, reason] : cases) {
        int project = 0;
        ASSERT_EQ(VorpaServerProjectOpenW(path, &project), 0);
        wchar_t message[512];
        int code = 0;
        VorpaAPILastErrorW(&code, message);
        EXPECT_NE(std::wstring(message).find(path), std::wstring::npos);
        EXPECT_NE(std::wstring(message).find(reason), std::wstring::npos);
    }
}

class ProjectFileContentTest : public EngineTest {
  protected:
    // Replaces the base fixture's SetUp with nothing, so no project is open when a test starts.
    // Each test has to call open before it asks for a handle.
    void SetUp() override {}
};

// Small stands before the set it is a subset of, so its labels can only be numbered once Big is
// known. The integer labels mix text and numbers, both in a set's elements and in a data row, and
// must mean the same.
TEST_F(ProjectFileContentTest, SupersetsMayFollowTheirSubsetsAndIntegerLabelsMayBeText) {
    open(R"({ "identifiers": [
        { "name": "Small", "kind": "set", "subsetOf": "Big", "elements": ["b"] },
        { "name": "Big", "kind": "set", "elements": ["a", "b"] },
        { "name": "Y", "kind": "set", "subsetOf": "Integers", "elements": ["2024", 7] },
        { "name": "P", "kind": "parameter", "index": ["Small", "Y", "Integers"], "data": [["b", "7", 12, 1.5]] }
    ] })");
    // "b" is the second label of Big and keeps that number in Small, although it is Small's only
    // element.
    EXPECT_EQ(elements(handle(L"Small")), (std::vector<int>{2}));
    // Integer elements are ordered by value and not as listed: the file has 2024 before 7.
    EXPECT_EQ(labels(handle(L"Y")), (std::vector<std::wstring>{L"7", L"2024"}));
    // One row with a number from each kind of domain: 2 for "b" from the string set, and value
    // plus offset for the integers. The 12 is in no listed set; the domain Integers takes it all
    // the same.
    EXPECT_EQ(doubles(handle(L"P"), 3),
              (std::vector<Row>{{{2, kIntegerOffset + 7, kIntegerOffset + 12}, 1.5}}));
}

TEST_F(ProjectFileContentTest, LabelsAreUtf8InTheFileAndWideInTheEngine) {
    open(
        R"({ "identifiers": [ { "name": "Städte", "kind": "set", "elements": ["Zürich", "東京"] } ] })");
    // The lengths differ between the two forms: "Zürich" is seven bytes in the file and six wide
    // characters here, "東京" six bytes and two characters. The name of the set goes through the
    // same conversion, or handle would not find it.
    EXPECT_EQ(labels(handle(L"Städte")), (std::vector<std::wstring>{L"Zürich", L"東京"}));
}

// Changes the model, saves it beside the original, takes a text snapshot, then closes, reopens the
// saved file and compares a second snapshot with the first.
TEST_F(ProjectFileContentTest, SavedDataReopensToTheSameProject) {
    open(kModel);
    // Changes of every kind: a label added deep in a subset chain, a new year, values.
    int element = 0;
    ASSERT_NE(VorpaSetAddElementRecursiveW(handle(L"Capitals"), L"Zürich", &element), 0);
    ASSERT_NE(VorpaSetAddElementRecursiveW(handle(L"Years"), L"2031", &element), 0);
    // The model has four cities, so the new Zürich is element 5, and the year 2031 is its value
    // plus the offset. Neither number exists before the two additions above, so these must come
    // first.
    int stock[2] = {5, kIntegerOffset + 2031};
    VorpaValueW value = integer(-4);
    ASSERT_NE(VorpaValueAssignW(handle(L"Stock"), stock, &value), 0) << lastError();
    int route = 1;
    value = integer(5);
    ASSERT_NE(VorpaValueAssignW(handle(L"Route"), &route, &value), 0) << lastError();
    // One third has no finite binary or decimal form, so it shows whether the file keeps enough
    // digits to give the same double back.
    value = number(1.0 / 3.0);
    ASSERT_NE(VorpaValueAssignW(handle(L"Budget"), nullptr, &value), 0);
    // The quotes and the line break must be escaped in the JSON, or the saved file would not
    // parse.
    wchar_t text[] = L"quote \" and\nnewline";
    // Length counts the characters without the terminating NUL.
    value.Length = static_cast<int>(wcslen(text));
    value.String = text;
    ASSERT_NE(VorpaValueAssignW(handle(L"Motto"), nullptr, &value), 0);

    // Numbers JSON cannot write, as R's missing values and infinities arrive.
    for (auto [city, special] :
         {std::pair{1, std::nan("")}, std::pair{2, HUGE_VAL}, std::pair{3, -HUGE_VAL}}) {
        // The snapshot compares these values as text. That is needed for the NaN, which as a
        // double is not equal even to itself.
        value = number(special);
        ASSERT_NE(VorpaValueAssignW(handle(L"x"), &city, &value), 0);
    }

    const std::string saved = m_File->sibling("saved.json");
    ASSERT_NE(VorpaSimProjectSaveW(std::wstring(saved.begin(), saved.end()).c_str()), 0)
        << lastError();

    // Lists the elements as number=label and the data as name:tuple,value. Handles are looked up
    // by name on each call, so the same lambda serves the project before the close and the one
    // opened after it.
    const auto snapshot = [&] {
        std::vector<std::wstring> parts;
        for (const wchar_t* set : {L"Cities", L"Hubs", L"Capitals", L"Years", L"Integers"})
            for (int e : elements(handle(set)))
                parts.push_back(std::to_wstring(e) + L"=" + elementName(handle(set), e));
        for (const wchar_t* name :
             {L"Distance", L"Stock", L"Nearest", L"Route", L"Budget", L"Label", L"Motto", L"x"}) {
            const int h = handle(name);
            int type = 0, dimension = 0, sliced = 0;
            VorpaAttributeType(h, &type);
            VorpaAttributeDimension(h, &dimension, &sliced);
            // One more than the dimension, so that a scalar, with dimension 0, still has storage
            // behind tuple.data().
            std::vector<int> tuple(dimension + 1);
            wchar_t buffer[128];
            VorpaValueW v{};
            // Puts the reading back at the first row. The loop below then steps until
            // VorpaValueNextW returns 0.
            VorpaValueResetHandle(h);
            for (;;) {
                // Offers the whole buffer again for each row, whatever the call before left in the
                // record.
                v.Length = 128;
                v.String = buffer;
                if (!VorpaValueNextW(h, tuple.data(), &v)) break;
                std::wstring row = std::wstring(name) + L":";
                for (int i = 0; i < dimension; ++i) row += std::to_wstring(tuple[i]) + L",";
                // The value is read from a different place by parameter: text from the buffer,
                // Budget, Distance and x from Double, the others from Int. The -4 stored in Stock,
                // for example, shows up as an Int. A parameter added to the list above needs its
                // place in this choice too.
                if (type == 32)
                    row += buffer;
                else if (name == std::wstring(L"Budget") || name == std::wstring(L"Distance") ||
                         name == std::wstring(L"x"))
                    row += std::to_wstring(v.Double);
                else
                    row += std::to_wstring(v.Int);
                parts.push_back(row);
            }
        }
        return parts;
    };
    // Must be taken before closeProject, while the changed project can still be read.
    const auto before = snapshot();
    closeProject();
    int project = 0;
    ASSERT_NE(VorpaServerProjectOpenW(std::wstring(saved.begin(), saved.end()).c_str(), &project),
              0)
        << lastError();
    // The project was opened here directly and not through the fixture's open, so the fixture has
    // to be given its handle.
    m_Project = project;
    // Element numbers are part of the snapshot, so the file must bring back the labels in an order
    // that gives the same numbers, such as 5 for Zürich.
    EXPECT_EQ(snapshot(), before);
    value = {};
    ASSERT_NE(VorpaValueRetrieveW(handle(L"Budget"), nullptr, &value), 0);
    // Exact comparison on purpose. The snapshot prints doubles with six decimals, so it would not
    // notice a value saved as 0.333333.
    EXPECT_EQ(value.Double, 1.0 / 3.0);
}

TEST_F(ProjectFileContentTest, SavingToAnUnwritablePlaceFailsNamingIt) {
    open(kModel);
    // The folder does not exist, so no file can be created in it, temporary or final. The error
    // must name the path as the caller gave it.
    EXPECT_EQ(VorpaSimProjectSaveW(L"/tmp/no-such-dir/out.json"), 0);
    EXPECT_NE(lastError().find("/tmp/no-such-dir/out.json"), std::string::npos) << lastError();
}

// Both values are NaN to std::isnan and differ only in their bits. The file tells them apart as
// the strings "NA" and "NaN", and the reopened project must give R's exact bit pattern back.
TEST_F(ProjectFileContentTest, RsMissingValueAndNaNStayApartThroughASave) {
    open(kModel);
    uint64_t bits = 0x7FF00000000007A2ULL;  // as R writes its missing value
    double missing;
    // Copies the bits unchanged. This pattern has the quiet bit clear, and arithmetic on the value
    // could set it, which the exact check further down would report.
    std::memcpy(&missing, &bits, sizeof missing);
    for (auto [city, special] : {std::pair{1, missing}, std::pair{2, std::nan("")}}) {
        VorpaValueW value = number(special);
        ASSERT_NE(VorpaValueAssignW(handle(L"x"), &city, &value), 0);
    }
    const std::string saved = m_File->sibling("saved.json");
    ASSERT_NE(VorpaSimProjectSaveW(std::wstring(saved.begin(), saved.end()).c_str()), 0)
        << lastError();
    // Both are written as JSON strings, since JSON has no number for them. City 1 is Amsterdam and
    // city 2 is Berlin.
    EXPECT_NE(slurp(saved).find(R"(["Amsterdam","NA"])"), std::string::npos) << slurp(saved);
    EXPECT_NE(slurp(saved).find(R"(["Berlin","NaN"])"), std::string::npos) << slurp(saved);

    closeProject();
    int project = 0;
    ASSERT_NE(VorpaServerProjectOpenW(std::wstring(saved.begin(), saved.end()).c_str(), &project),
              0)
        << lastError();
    m_Project = project;
    const std::vector<Row> rows = doubles(handle(L"x"), 1);
    // An ASSERT, because the lines below index both rows. It also shows that a NaN counts as a
    // stored value and is not dropped as if it were empty.
    ASSERT_EQ(rows.size(), 2u);
    std::memcpy(&bits, &rows[0].number, sizeof bits);
    EXPECT_EQ(bits, 0x7FF00000000007A2ULL);
    EXPECT_TRUE(std::isnan(rows[1].number));
    std::memcpy(&bits, &rows[1].number, sizeof bits);
    // The low 32 bits of R's missing value are 1954, which is the 0x7A2 at the end of the pattern
    // above. An ordinary NaN must not come back carrying them.
    EXPECT_NE(bits & 0xFFFFFFFFULL, 1954u);
}

// Limits the size of files this process writes, with the signal ignored so that a write past
// the limit fails instead of ending the test program, as a full disk would fail it.
class FileSizeLimit {
  public:
    // Saves the old limit and handler first, then ignores the signal before the limit drops, so
    // that no write can meet the limit while the signal still ends the program.
    explicit FileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &m_Old);
        m_OldHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = m_Old;
        // Lowers only the soft limit. The hard limit stays, so the destructor can raise the soft
        // one again without special rights.
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    // Undoes the constructor in an order that keeps the signal ignored until the old limit is
    // back.
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &m_Old);
        std::signal(SIGXFSZ, m_OldHandler);
    }
    // A copy would restore the process-wide settings a second time, at the end of its own life.
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

  private:
    rlimit m_Old{};
    void (*m_OldHandler)(int) = nullptr;
};

// Gives the bare names of the entries directly in the directory. They are sorted because the
// iterator's order is unspecified and callers compare whole lists.
std::vector<std::string> filesIn(const std::string& directory) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(directory))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Saves onto the very file the project was opened from, with a limit that stops the write part
// way. Content and folder are recorded first and must be unchanged afterwards.
TEST_F(ProjectFileContentTest, ASaveThatFailsPartWayLeavesTheOldFileAsItWas) {
    open(kModel);
    // Enough rows that the file outgrows the limit.
    int element = 0;
    // Each label has at least 13 characters, so 400 of them come to more than 5200 bytes, beyond
    // the 4096 allowed below whatever else the file holds.
    for (int i = 0; i < 400; ++i)
        ASSERT_NE(VorpaSetAddElementRecursiveW(
                      handle(L"Cities"), (L"City number " + std::to_wstring(i)).c_str(), &element),
                  0);
    const std::string target = m_File->path();
    const std::string before = slurp(target);
    const std::string folder = target.substr(0, target.rfind('/'));
    const std::vector<std::string> filesBefore = filesIn(folder);
    {
        // The limit holds for the whole process, so the block contains only the save. The checks
        // that follow run with the old limit back, and what they print is not cut short by it.
        FileSizeLimit limit(4096);
        EXPECT_EQ(VorpaSimProjectSaveW(m_File->widePath().c_str()), 0);
    }
    EXPECT_NE(lastError().find(target), std::string::npos) << lastError();
    // The system's text for a write past the size limit, so the cause of the failed write must
    // reach the caller.
    EXPECT_NE(lastError().find("File too large"), std::string::npos) << lastError();
    // Byte for byte the same, which a save that wrote straight into the target could not achieve
    // once it had begun.
    EXPECT_EQ(slurp(target), before);
    EXPECT_EQ(filesIn(folder), filesBefore);  // no temporary file left behind
}

// Saves through a symbolic link. The new content must arrive in the file the link points to, the
// link must stay a link, and the file must keep its mode.
TEST_F(ProjectFileContentTest, ASaveReplacesTheFileKeepingItsPermissionsAndLinks) {
    open(kModel);
    VorpaValueW value = number(42.5);
    ASSERT_NE(VorpaValueAssignW(handle(L"Budget"), nullptr, &value), 0);
    const std::string target = m_File->path();
    const std::string link = m_File->sibling("saved.json");
    // A mode set explicitly, so that the check does not rest on the one the temporary file was
    // created with.
    ASSERT_EQ(chmod(target.c_str(), 0640), 0);
    ASSERT_EQ(symlink(target.c_str(), link.c_str()), 0);

    ASSERT_NE(VorpaSimProjectSaveW(std::wstring(link.begin(), link.end()).c_str()), 0)
        << lastError();
    struct stat status;
    // lstat looks at the link itself, while the stat below follows it. If the save had renamed a
    // new file over the link's name, this would show a regular file.
    ASSERT_EQ(lstat(link.c_str(), &status), 0);
    EXPECT_TRUE(S_ISLNK(status.st_mode));
    ASSERT_EQ(stat(target.c_str(), &status), 0);
    // The mask leaves out the file type, which st_mode also carries, and keeps the permission and
    // special bits.
    EXPECT_EQ(status.st_mode & 07777, 0640u);
    EXPECT_NE(slurp(target).find("42.5"), std::string::npos);
    // The two expected names are the opened file and the link, in sorted order. Anything more
    // would be a leftover of the save.
    EXPECT_EQ(filesIn(target.substr(0, target.rfind('/'))),
              (std::vector<std::string>{"project.json", "saved.json"}));
}

// A pipe cannot be replaced by a renamed file without ceasing to be one, so the save has to write
// into it directly.
TEST_F(ProjectFileContentTest, ASaveToAPipeWritesIntoItAndLeavesItAPipe) {
    open(kModel);
    const std::string pipe = m_File->sibling("saved.json");
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    // Held open for reading and writing, so that the save's open does not wait for a reader;
    // the saved project fits in the pipe's buffer.
    const int reader = ::open(pipe.c_str(), O_RDWR | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    ASSERT_NE(VorpaSimProjectSaveW(std::wstring(pipe.begin(), pipe.end()).c_str()), 0)
        << lastError();
    std::string received(65536, '\0');
    // The descriptor is non-blocking, so if the save wrote nothing this returns -1 at once and the
    // check on got fails, where a blocking read would hang the test.
    const ssize_t got = read(reader, received.data(), received.size());
    close(reader);
    ASSERT_GT(got, 0);
    // Cuts off the unused zero bytes, so that the search and any failure message see only what was
    // received.
    received.resize(static_cast<size_t>(got));
    EXPECT_NE(received.find("\"Distance\""), std::string::npos) << received;
    struct stat status;
    ASSERT_EQ(lstat(pipe.c_str(), &status), 0);
    EXPECT_TRUE(S_ISFIFO(status.st_mode));
}

}  // namespace
}  // namespace simtest
