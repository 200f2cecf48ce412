#include "engine/LocaleText.h"

#include <algorithm>
#include <clocale>
#include <cstdint>
#include <cstdlib>
#include <cwchar>
#include <stdexcept>

namespace r4vorpa {

namespace {
constexpr std::size_t conversionError = static_cast<std::size_t>(-1);
constexpr std::uint32_t lastCodePoint = 0x10FFFF;
}  // namespace

std::string toMultibyte(const std::wstring& text) {
    if (text.empty()) return std::string();
    // In a UTF-8 locale the C library writes values beyond Unicode in UTF-8's old five- and
    // six-byte forms, which no reader of UTF-8 takes (R keeps them as bytes it cannot show);
    // they are no characters, and are refused as surrogates are.
    if (std::any_of(text.begin(), text.end(),
                    [](wchar_t c) { return static_cast<std::uint32_t>(c) > lastCodePoint; }))
        throw std::runtime_error("wcstombs: conversion failed");
    const std::size_t length = std::wcstombs(nullptr, text.c_str(), 0);
    if (length == conversionError) throw std::runtime_error("wcstombs: conversion failed");
    std::string result(length, '\0');
    // std::string keeps room for the terminator behind size(), so length + 1 fits.
    if (std::wcstombs(result.data(), text.c_str(), length + 1) != length)
        throw std::runtime_error("wcstombs: conversion failed");
    return result;
}

std::wstring toWide(const std::string& text) {
    if (text.empty()) return std::wstring();
    const std::size_t length = std::mbstowcs(nullptr, text.c_str(), 0);
    if (length == conversionError) throw std::runtime_error("mbstowcs: conversion failed");
    std::wstring result(length, L'\0');
    if (std::mbstowcs(result.data(), text.c_str(), length + 1) != length)
        throw std::runtime_error("mbstowcs: conversion failed");
    return result;
}

std::wstring toWideLossy(const std::string& text) {
    std::wstring result;
    result.reserve(text.size());
    std::mbstate_t state{};
    const char* next = text.c_str();
    std::size_t left = text.size();
    while (left > 0) {
        wchar_t c = 0;
        const std::size_t used = std::mbrtowc(&c, next, left, &state);
        if (used == conversionError || used == static_cast<std::size_t>(-2)) {
            // Skip one byte and start afresh: a bad byte must not swallow what follows.
            result.push_back(L'\uFFFD');
            state = std::mbstate_t{};
            ++next;
            --left;
            continue;
        }
        if (used == 0) break;  // an embedded NUL ends the C text
        result.push_back(c);
        next += used;
        left -= used;
    }
    return result;
}

std::wstring rsTextToWide(const std::string& text, const std::string& hostsCharacterType) {
    try {
        return toWide(text);
    } catch (const std::runtime_error&) {
    }
    const char* rs = std::setlocale(LC_CTYPE, nullptr);
    if (!hostsCharacterType.empty() && (rs == nullptr || hostsCharacterType != rs)) {
        try {
            const ThreadCharacterType hosts(hostsCharacterType.c_str());
            if (hosts.active()) return toWide(text);
        } catch (const std::runtime_error&) {
        }
    }
    return toWideLossy(text);
}

ThreadCharacterType::ThreadCharacterType(const char* locale)
    : m_Locale(newlocale(LC_CTYPE_MASK, locale, locale_t{})) {
    if (m_Locale != locale_t{}) m_Previous = uselocale(m_Locale);
}

ThreadCharacterType::~ThreadCharacterType() {
    if (m_Locale == locale_t{}) return;
    uselocale(m_Previous);
    freelocale(m_Locale);
}

}  // namespace r4vorpa
