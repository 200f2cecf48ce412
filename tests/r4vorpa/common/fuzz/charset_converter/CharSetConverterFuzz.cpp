// Drives the converter's whole-string conversions with arbitrary bytes, character-set pairs
// and size factors. Besides the sanitizers it checks two properties:
//  - the size factor only changes how the output grows, never the result or the error;
//  - the one-call interface, driven with tiny output buffers, gives the same bytes;
//  - text that converts from UTF-8 to wide characters converts back to the same bytes.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <type_traits>
#include <typeinfo>

#include "common/CharSetConverter.h"

using Common::CharSetConverter;

namespace {

struct CharSetPair {
    const char* from;
    const char* to;
};

// Stateful (ISO-2022-JP, UTF-7), multi-byte, single-byte and wide sets, in both directions.
const CharSetPair kNarrowPairs[] = {
    {"UTF8", "ISO-8859-1"},   {"ISO-8859-1", "UTF8"}, {"UTF-8", "ISO-2022-JP"},
    {"ISO-2022-JP", "UTF-8"}, {"UTF-8", "UTF-7"},     {"UTF-7", "UTF-8"},
    {"SHIFT_JIS", "UTF-8"},   {"UTF-8", "EUC-JP"},    {"UTF-16", "UTF-8"},
    {"UTF-8", "UTF-16"},      {"CP1252", "UTF8"},     {"UTF8", "ASCII"},
};
const char* const kWideCounterparts[] = {"UTF8", "ISO-8859-15", "ISO-2022-JP", "UTF-16LE"};
const double kSizeFactors[] = {0.0, 0.1, 0.5, 1.0, 1.5, 2.0, 4.0, -1.0};

template <class T, size_t N>
const T& pick(const T (&table)[N], uint8_t selector) {
    return table[selector % N];
}

void mustOpen(CharSetConverter& converter, const char* from, const char* to) {
    if (!converter.open(from, to)) __builtin_trap();
}

// The outcome of one conversion: the output, or which converter exception stopped it.
template <class Out, class In>
std::string outcome(CharSetConverter& converter, const In& input, double factor) {
    Out out;
    try {
        if constexpr (std::is_same<Out, std::wstring>::value) {
            (void)factor;
            converter.convert(input, out);
        } else {
            converter.convert(input, out, factor);
        }
    } catch (const CharSetConverter::Exception& e) {
        return std::string("error: ") + typeid(e).name();
    }
    return std::string(reinterpret_cast<const char*>(out.data()),
                       out.size() * sizeof(typename Out::value_type));
}

// The same conversion through the one-call interface, with an output buffer of a few bytes that
// only grows when not even one character fits: the references must advance consistently.
std::string chunked(CharSetConverter& converter, const std::string& input, size_t room) {
    std::string result;
    char buffer[64];
    const char* in = input.data();
    size_t inLeft = input.size();
    auto step = [&](bool flushing) {
        for (;;) {
            char* out = buffer;
            size_t outLeft = room;
            const CharSetConverter::ConvertResult r =
                flushing ? converter.flush(out, outLeft)
                         : converter.convert(in, inLeft, out, outLeft);
            result.append(buffer, out);
            if (r == CharSetConverter::InputLeft)
                throw CharSetConverter::MalformedCharacterException();
            if (r == CharSetConverter::Complete) return;
            if (out == buffer) {
                if (room == sizeof buffer) __builtin_trap();  // no character is that long
                room = std::min(room * 2, sizeof buffer);
            }
            if (!flushing && inLeft == 0) return;
        }
    };
    try {
        if (inLeft > 0) step(false);
        step(true);
    } catch (const CharSetConverter::Exception& e) {
        converter.reset();
        return std::string("error: ") + typeid(e).name();
    }
    return result;
}

void checkSameResult(const std::string& a, const std::string& b) {
    if (a != b) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    const uint8_t mode = data[0] % 3;
    const uint8_t selector = data[0] / 3;
    const double factor = pick(kSizeFactors, data[1]);
    const std::string bytes(reinterpret_cast<const char*>(data + 2), size - 2);

    CharSetConverter converter;
    switch (mode) {
        case 0: {  // bytes to bytes
            const CharSetPair& pair = pick(kNarrowPairs, selector);
            mustOpen(converter, pair.from, pair.to);
            const std::string grown = outcome<std::string>(converter, bytes, factor);
            checkSameResult(grown, outcome<std::string>(converter, bytes, 8.0));
            checkSameResult(grown, chunked(converter, bytes, 1 + data[1] % 7));
            break;
        }
        case 1: {  // wide characters to bytes
            std::wstring wide(bytes.size() / sizeof(wchar_t), L'\0');
            std::memcpy(&wide[0], bytes.data(), wide.size() * sizeof(wchar_t));
            mustOpen(converter, "UTF32LE", pick(kWideCounterparts, selector));
            const std::string grown = outcome<std::string>(converter, wide, factor);
            checkSameResult(grown, outcome<std::string>(converter, wide, 8.0));
            break;
        }
        default: {  // bytes to wide characters, and back when the input was UTF-8
            const char* from = pick(kWideCounterparts, selector);
            mustOpen(converter, from, "UTF32LE");
            std::wstring wide;
            try {
                converter.convert(bytes, wide);
            } catch (const CharSetConverter::Exception&) {
                return 0;
            }
            if (std::strcmp(from, "UTF8") == 0) {
                CharSetConverter back;
                mustOpen(back, "UTF32LE", "UTF8");
                std::string again;
                back.convert(wide, again, factor);
                checkSameResult(again, bytes);
            }
            break;
        }
    }
    return 0;
}
