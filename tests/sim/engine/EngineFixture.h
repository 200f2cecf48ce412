// Opens a project written from JSON text for one test and closes it afterwards.
#ifndef VORPA_TESTS_SIM_ENGINE_FIXTURE_H
#define VORPA_TESTS_SIM_ENGINE_FIXTURE_H

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "vorpa3.h"

namespace simtest {

// A file in a fresh temporary directory, removed with it.
class TempFile {
  public:
    // mkdtemp replaces the X characters in place, so the pattern has to be a writable array. The
    // directory is new for each object, so the fixed file name cannot clash between tests running
    // side by side.
    explicit TempFile(const std::string& content, const std::string& name = "project.json") {
        char pattern[] = "/tmp/vorpa-sim-test-XXXXXX";
        m_Directory = mkdtemp(pattern);
        m_Path = m_Directory + "/" + name;
        // The temporary stream is destroyed at the end of this statement, which flushes and closes
        // the file before the engine opens it.
        std::ofstream(m_Path, std::ios::binary) << content;
    }
    // rmdir removes only an empty directory, so the files go first. Only the main file and
    // saved.json are known here; a test that writes a sibling under another name must remove it
    // itself.
    ~TempFile() {
        std::remove(m_Path.c_str());
        std::remove((m_Directory + "/saved.json").c_str());
        rmdir(m_Directory.c_str());
    }
    // A copy would share the directory, and the first of the two to be destroyed would delete it
    // under the other.
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;
    const std::string& path() const { return m_Path; }
    // Widens byte by byte, which is right for ASCII paths such as the ones built here.
    std::wstring widePath() const { return std::wstring(m_Path.begin(), m_Path.end()); }
    std::string sibling(const std::string& name) const { return m_Directory + "/" + name; }

  private:
    std::string m_Directory;
    std::string m_Path;
};

// The project most tests use: root sets, a subset, a subset of a subset, an integer set,
// and an identifier of every kind.
inline const char* kModel = R"({ "identifiers": [
  { "name": "Cities",   "kind": "set", "elements": ["Amsterdam", "Berlin", "Paris", "Rome"] },
  { "name": "Hubs",     "kind": "set", "subsetOf": "Cities", "elements": ["Rome", "Berlin"] },
  { "name": "Capitals", "kind": "set", "subsetOf": "Hubs", "elements": ["Rome"] },
  { "name": "Years",    "kind": "set", "subsetOf": "Integers", "elements": [2022, 2020, -5] },
  { "name": "c",        "kind": "index", "range": "Cities" },
  { "name": "Distance", "kind": "parameter", "index": ["c", "Cities"],
    "data": [["Paris", "Berlin", 1050], ["Amsterdam", "Berlin", 650.5], ["Amsterdam", "Paris", 0]] },
  { "name": "Stock",    "kind": "parameter", "storage": "int", "index": ["Hubs", "Years"], "data": [["Rome", 2022, 7]] },
  { "name": "Open",     "kind": "parameter", "storage": "binary", "index": ["Cities"] },
  { "name": "Label",    "kind": "parameter", "values": "string", "index": ["Cities"], "data": [["Paris", "capital"]] },
  { "name": "Nearest",  "kind": "parameter", "values": "element", "range": "Cities", "index": ["Cities"], "data": [["Paris", "Berlin"]] },
  { "name": "Budget",   "kind": "parameter", "data": 3.5 },
  { "name": "Motto",    "kind": "parameter", "values": "string" },
  { "name": "Ref",      "kind": "parameter", "storage": "handle" },
  { "name": "Price",    "kind": "parameter", "values": "unit", "index": ["Cities"] },
  { "name": "x",        "kind": "variable", "index": ["Cities"] },
  { "name": "Route",    "kind": "element variable", "range": "Hubs", "index": ["Cities"] },
  { "name": "lib::Rate","kind": "parameter", "index": ["Cities"] },
  { "name": "Pairs",    "kind": "compound set" },
  { "name": "Arcs",     "kind": "set relation" },
  { "name": "Links",    "kind": "indexed set", "index": ["Cities"] }
] })";

constexpr int kIntegerOffset = 1073741822;

// Gives each test a freshly opened kModel project. A test that needs another model calls open()
// with its own JSON, which replaces the first project.
class EngineTest : public ::testing::Test {
  protected:
    void SetUp() override { open(kModel); }
    void TearDown() override { closeProject(); }

    // The close comes first because the engine refuses a second project while one is open.
    // Replacing m_File then deletes the previous project's file, which is no longer in use by that
    // time.
    void open(const std::string& json) {
        closeProject();
        m_File = std::make_unique<TempFile>(json);
        ASSERT_NE(VorpaServerProjectOpenW(m_File->widePath().c_str(), &m_Project), 0)
            << lastError();
    }
    // Can be called repeatedly: m_Project is set back to 0, so a test may close the project itself
    // and TearDown then does nothing.
    void closeProject() {
        if (m_Project != 0) VorpaProjectClose(m_Project, 0);
        m_Project = 0;
    }

    // The message is narrowed character by character, so tests can search it for ASCII text. The
    // code is passed on only when the caller asks for it.
    static std::string lastError(int* codeOut = nullptr) {
        int code = 0;
        wchar_t message[512];
        VorpaAPILastErrorW(&code, message);
        if (codeOut) *codeOut = code;
        std::wstring wide(message);
        return std::string(wide.begin(), wide.end());
    }

    // A handle the test owns; released in TearDown through the project close.
    static int handle(const wchar_t* name) {
        // Each call gives a new handle, even for a name asked for before, and raises the live
        // count by one. After a failure the test goes on with whatever is in result, which starts
        // as 0.
        int result = 0;
        EXPECT_NE(VorpaIdentifierHandleCreateW(name, nullptr, nullptr, 0, &result), 0)
            << lastError();
        return result;
    }

    // Takes an element number as elements() returns it, not an ordinal.
    static std::wstring elementName(int set, int element) {
        wchar_t buffer[256];
        VorpaStringW record{256, buffer};
        EXPECT_NE(VorpaSetElementToNameW(set, element, &record), 0) << lastError();
        return buffer;
    }

    static std::vector<int> elements(int set) {
        std::vector<int> result;
        int element = 0;
        // Ordinals start at 1, and the first call that fails ends the loop. A failure at ordinal 1
        // therefore looks like an empty set and is not reported.
        for (int ordinal = 1; VorpaSetOrdinalToElement(set, ordinal, &element); ++ordinal)
            result.push_back(element);
        return result;
    }

    static std::vector<std::wstring> labels(int set) {
        std::vector<std::wstring> result;
        for (int element : elements(set)) result.push_back(elementName(set, element));
        return result;
    }

    struct Row {
        std::vector<int> tuple;
        double number;
        // Numbers are compared exactly, so expected values should be ones a double holds exactly,
        // such as 650.5.
        bool operator==(const Row& o) const { return tuple == o.tuple && number == o.number; }
    };

    // All stored values of a double-valued identifier, in the engine's order.
    static std::vector<Row> doubles(int identifier, int dimension) {
        // The dimension must be that of the identifier, as it sizes the tuple the engine writes
        // into.
        std::vector<Row> rows;
        // The extra slot keeps the pointer valid for a scalar, where the dimension is 0; it is
        // left out of the row.
        std::vector<int> tuple(dimension + 1);
        VorpaValueW value{};
        // Puts the engine's read position back to the start, so that the loop below sees the
        // values from the first one on.
        EXPECT_NE(VorpaValueResetHandle(identifier), 0);
        while (VorpaValueNextW(identifier, tuple.data(), &value))
            rows.push_back(
                {std::vector<int>(tuple.begin(), tuple.begin() + dimension), value.Double});
        return rows;
    }

    // Starts from a zeroed record, so the engine gets no leftover values beside the number.
    static VorpaValueW number(double d) {
        VorpaValueW value{};
        value.Double = d;
        return value;
    }
    static VorpaValueW integer(int i) {
        VorpaValueW value{};
        value.Int = i;
        return value;
    }

    // Kept after closeProject(), so a test can still use the path; the file goes when open()
    // replaces it or the fixture is destroyed.
    std::unique_ptr<TempFile> m_File;
    // 0 means that no project is open.
    int m_Project = 0;
};

}  // namespace simtest

#endif
