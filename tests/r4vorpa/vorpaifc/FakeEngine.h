#pragma once

// A recording stand-in for the engine library, built in three flavours from FakeEngine.cpp.
// Every exported engine function notes its name and arguments in the state below and answers
// from the script, so tests see exactly what an interface object hands the engine.

#include <climits>
#include <optional>
#include <string>
#include <vector>

namespace fake {

// The engine's records, declared here independently of the adapter's.
template <class T>
struct String {
    int Length;
    T* String;
};

template <class T>
union Value {
    struct {
        int Length;
        T* String;
    };
    double Double;
    int Int;
};

constexpr int kNoRecord = INT_MIN;

struct Call {
    std::string function;
    std::vector<long long> ints;  // int and bool arguments, in order
    std::vector<double> doubles;
    std::vector<const void*> pointers;                // every pointer argument, in order
    std::vector<std::optional<std::string>> texts;    // narrow string arguments
    std::vector<std::optional<std::wstring>> wtexts;  // wide string arguments
    std::vector<int> recordLengths;                   // Length of each record as received
    // The String of each input value record, as received (nullopt for a null String).
    std::vector<std::optional<std::string>> valueTexts;
    std::vector<std::optional<std::wstring>> wvalueTexts;
};

struct Script {
    int result = 1;
    // Written into output records, returned by the error-text functions and APILastError.
    std::string text = "x";
    std::wstring wtext = L"x";
    // False: records are neither read nor written (numbers in N operations).
    bool touchRecords = true;
    std::optional<int> reportedLength;  // Length written back instead of the text's + 1
    std::vector<std::string> multiTexts;
    std::vector<std::wstring> wmultiTexts;
    std::optional<int> reportedCount;
    bool returnNull = false;
    int errorCode = 0;
    void* eventBus = nullptr;
};

struct State {
    std::vector<Call> calls;
    Script script;
    void reset() {
        calls.clear();
        script = Script();
    }
};

}  // namespace fake

extern "C" fake::State* FakeEngineState();
