#include "common/CharSetConverter.h"

#include <langinfo.h>

#include <cerrno>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <cwchar>

namespace Common {

namespace {

const iconv_t kClosed = nullptr;
const iconv_t kIconvOpenFailed = reinterpret_cast<iconv_t>(-1);

// Where an output starts empty (a size factor below 1 / length), doubling alone never makes
// room; it first grows to this many units.
const size_t kMinimumGrowthUnits = 16;

// Narrows a character-set name. Names are plain ASCII, so one byte per wide character is all
// that is accepted; anything else is an error rather than a silently truncated name.
std::string toMbs(const wchar_t* name) {
    const size_t length = std::wcslen(name);
    std::string narrow(length, '\0');  // std::string keeps the terminator iconv_open reads
    errno = 0;
    const size_t count = std::wcstombs(&narrow[0], name, length);
    if (count != length) {
        // A multi-byte character that does not fit stops wcstombs without setting errno.
        throw CharSetConverter::SystemException(count == static_cast<size_t>(-1) ? errno : EILSEQ);
    }
    return narrow;
}

size_t initialUnits(size_t inputLength, double sizeFactor) {
    const double units = std::trunc(sizeFactor * static_cast<double>(inputLength));
    // Negative, NaN or tiny factors start empty and grow; a factor too large to represent is
    // refused instead of being cast (undefined) to a size.
    if (!(units >= 1.0)) return 0;
    if (units >= 9.0e18) throw std::length_error("CharSetConverter: size factor too large");
    return static_cast<size_t>(units);
}

}  // namespace

CharSetConverter::Exception::Exception(const char* message) : std::runtime_error(message) {}

CharSetConverter::MalformedCharacterException::MalformedCharacterException()
    : Exception("input bytes are invalid according to the input charset") {}

CharSetConverter::UnmappableCharacterException::UnmappableCharacterException()
    : Exception("character cannot be represented in the output charset") {}

CharSetConverter::SystemException::SystemException(int errorNumber)
    : Exception(std::strerror(errorNumber)), m_ErrNo(errorNumber) {}

int CharSetConverter::SystemException::errNo() const { return m_ErrNo; }

CharSetConverter::CharSetConverter() : m_Descriptor(kClosed) {}

CharSetConverter::~CharSetConverter() { close(); }

bool CharSetConverter::open(const char* from, const char* to) {
    close();
    if (from == nullptr || to == nullptr) return false;
    const iconv_t descriptor = iconv_open(to, from);
    if (descriptor == kIconvOpenFailed) return false;
    m_Descriptor = descriptor;
    return true;
}

bool CharSetConverter::open(const wchar_t* from, const wchar_t* to) {
    if (from == nullptr || to == nullptr) {
        close();
        return false;
    }
    const std::string narrowFrom = toMbs(from);
    const std::string narrowTo = toMbs(to);
    return open(narrowFrom.c_str(), narrowTo.c_str());
}

void CharSetConverter::close() {
    if (m_Descriptor != kClosed) {
        iconv_close(m_Descriptor);
        m_Descriptor = kClosed;
    }
}

bool CharSetConverter::isOpen() const { return m_Descriptor != kClosed; }

void CharSetConverter::requireOpen() const {
    // iconv dereferences its descriptor unchecked; a converter whose open failed must not
    // reach it.
    if (!isOpen()) throw Exception("character-set converter is not open");
}

CharSetConverter::ConvertResult CharSetConverter::callIconv(char** in, size_t* inLeft, char** out,
                                                            size_t* outLeft) {
    requireOpen();
    if (iconv(m_Descriptor, in, inLeft, out, outLeft) == static_cast<size_t>(-1)) {
        const int error = errno;
        switch (error) {
            case EINVAL:
                throw MalformedCharacterException();
            case EILSEQ:
                throw UnmappableCharacterException();
            case E2BIG:
                return OutputFull;
            default:
                throw SystemException(error);
        }
    }
    return (inLeft != nullptr && *inLeft > 0) ? InputLeft : Complete;
}

CharSetConverter::ConvertResult CharSetConverter::convert(const char*& in, size_t& inLeft,
                                                          char*& out, size_t& outLeft) {
    // iconv's prototype is not const-correct; it never writes through the input.
    return callIconv(const_cast<char**>(&in), &inLeft, &out, &outLeft);
}

CharSetConverter::ConvertResult CharSetConverter::flush(char*& out, size_t& outLeft) {
    return callIconv(nullptr, nullptr, &out, &outLeft);
}

CharSetConverter::ConvertResult CharSetConverter::reset() {
    return callIconv(nullptr, nullptr, nullptr, nullptr);
}

// `out` is resized in its own units (bytes or wide characters); `usedBytes` tracks how much of
// it iconv has filled.
template <class OutString>
void CharSetConverter::convertGrowing(const char* input, size_t inputBytes, OutString& out,
                                      size_t firstUnits) {
    requireOpen();
    using Unit = typename OutString::value_type;
    out.assign(firstUnits, Unit());
    if (inputBytes == 0) {
        out.clear();
        return;
    }

    size_t usedBytes = 0;
    auto grow = [&out]() {
        out.resize(out.empty() ? kMinimumGrowthUnits : out.size() * 2, Unit());
    };
    auto freeStart = [&]() { return reinterpret_cast<char*>(&out[0]) + usedBytes; };
    try {
        const char* in = input;
        size_t inLeft = inputBytes;
        while (inLeft > 0) {
            char* outPtr = freeStart();
            size_t outLeft = out.size() * sizeof(Unit) - usedBytes;
            const CharSetConverter::ConvertResult result = convert(in, inLeft, outPtr, outLeft);
            usedBytes = out.size() * sizeof(Unit) - outLeft;
            switch (result) {
                case CharSetConverter::Complete:
                    break;
                case CharSetConverter::InputLeft:
                    throw CharSetConverter::MalformedCharacterException();
                case CharSetConverter::OutputFull:
                    grow();
                    break;
                default:
                    throw std::runtime_error("unexpected conversion result");
            }
        }
        for (;;) {
            char* outPtr = freeStart();
            size_t outLeft = out.size() * sizeof(Unit) - usedBytes;
            const CharSetConverter::ConvertResult result = flush(outPtr, outLeft);
            usedBytes = out.size() * sizeof(Unit) - outLeft;
            if (result == CharSetConverter::Complete) break;
            if (result != CharSetConverter::OutputFull)
                throw std::runtime_error("unexpected conversion result");
            grow();
        }
    } catch (...) {
        // A stateful target (ISO-2022-JP and the like) would otherwise carry the failed text's
        // shift state into the next conversion and drop its escape sequence.
        try {
            reset();
        } catch (...) {
        }
        throw;
    }
    // Room is cut in whole units; a partial wide character keeps its unit.
    out.resize((usedBytes + sizeof(Unit) - 1) / sizeof(Unit));
}

template void CharSetConverter::convertGrowing(const char*, size_t, std::string&, size_t);
template void CharSetConverter::convertGrowing(const char*, size_t, std::wstring&, size_t);

void CharSetConverter::convert(const std::string& in, std::string& out, double sizeFactor) {
    requireOpen();
    convertGrowing(in.data(), in.size(), out, initialUnits(in.size(), sizeFactor));
}

void CharSetConverter::convert(const std::wstring& in, std::string& out, double sizeFactor) {
    requireOpen();
    convertGrowing(reinterpret_cast<const char*>(in.data()), in.size() * sizeof(wchar_t), out,
                   initialUnits(in.size(), sizeFactor));
}

void CharSetConverter::convert(const std::string& in, std::wstring& out) {
    requireOpen();
    convertGrowing(in.data(), in.size(), out, in.size());
}

bool CharSetConverter::getCurrentLocaleCharSet(std::string& charset) {
    const char* localeName = std::setlocale(LC_CTYPE, nullptr);
    if (localeName != nullptr && getCharSetFromLocaleName(localeName, charset)) return true;
    return getActiveCharSetFromSystem(charset);
}

bool CharSetConverter::getActiveCharSetFromSystem(std::string& charset) {
    const char* lang = std::getenv("LANG");
    if (lang != nullptr && getCharSetFromLocaleName(lang, charset)) return true;
    charset = nl_langinfo(CODESET);
    return true;
}

bool CharSetConverter::getCharSetFromLocaleName(const char* localeName, std::string& charset) {
    if (localeName == nullptr) return false;
    const std::string name(localeName);
    const size_t dot = name.find('.');
    if (dot == std::string::npos || dot + 1 == name.size()) return false;
    std::string found = name.substr(dot + 1);
    const size_t at = found.find('@');
    // A trailing "@" has no modifier to drop and stays part of the name.
    if (at != std::string::npos && at + 1 != found.size()) found.erase(at);
    // "xx_YY.@mod" names no codeset at all; let the next source answer.
    if (found.empty()) return false;
    charset = found;
    return true;
}

}  // namespace Common
