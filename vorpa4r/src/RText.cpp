#include "RText.h"

#include <iconv.h>
#include <langinfo.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>

#include "TextConversion.h"

namespace R {

namespace {
bool isAscii(const char* text, size_t length) {
    for (size_t i = 0; i < length; ++i)
        if (static_cast<unsigned char>(text[i]) >= 0x80) return false;
    return true;
}

bool isDirectLatin1(const char* text, size_t length) {
    for (size_t i = 0; i < length; ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c >= 0x80 && c < 0xA0) return false;
    }
    return true;
}

// Text in the locale's encoding, converted strictly: bytes that encoding does not define
// are refused, where R's own translation would turn them into escapes such as <ff>.
std::string nativeToUtf8(const char* text, size_t length) {
    const char* codeset = nl_langinfo(CODESET);
    // UTF-8 is checked where it is decoded.
    if (std::strcmp(codeset, "UTF-8") == 0) return std::string(text, length);
    std::unique_ptr<void, int (*)(iconv_t)> converter(iconv_open("UTF-8", codeset), iconv_close);
    if (converter.get() == reinterpret_cast<iconv_t>(-1)) {
        converter.release();
        throw std::runtime_error(std::string("the locale's encoding ") + codeset +
                                 " cannot be converted");
    }
    std::string result(4 * length, '\0');
    char* in = const_cast<char*>(text);
    size_t inLeft = length;
    char* out = &result[0];
    size_t outLeft = result.size();
    if (iconv(converter.get(), &in, &inLeft, &out, &outLeft) == static_cast<size_t>(-1))
        throw std::runtime_error(std::string("invalid text in the locale's encoding ") + codeset);
    result.resize(result.size() - outLeft);
    return result;
}
}  // namespace

std::string charsxpToUtf8(SEXP charsxp) {
    if (charsxp == NA_STRING) return "NA";
    const char* text = CHAR(charsxp);
    const size_t length = static_cast<size_t>(LENGTH(charsxp));
    const cetype_t encoding = Rf_getCharCE(charsxp);
    if (encoding == CE_UTF8 || isAscii(text, length)) return std::string(text, length);
    if (encoding == CE_BYTES)
        throw std::runtime_error("a string declared as \"bytes\" has no text encoding to read");
    if (encoding == CE_NATIVE) return nativeToUtf8(text, length);
    // R translates from latin1; should it fail,
    // its error becomes a C++ exception here instead of a jump across this frame.
    const char* utf8 = nullptr;
    Rcpp::unwindProtect([&] {
        utf8 = Rf_translateCharUTF8(charsxp);
        return R_NilValue;
    });
    return std::string(utf8);
}

std::wstring charsxpToWide(SEXP charsxp) {
    std::wstring wide;
    charsxpToWide(charsxp, wide);
    return wide;
}

void charsxpToWide(SEXP charsxp, std::wstring& wide) {
    // UTF-8 and ASCII strings, nearly all in practice, are decoded where R keeps them.
    if (charsxp != NA_STRING) {
        const char* text = CHAR(charsxp);
        const size_t length = static_cast<size_t>(LENGTH(charsxp));
        if (Rf_getCharCE(charsxp) == CE_UTF8 || isAscii(text, length)) {
            Vorpa::utf8ToWideInto(text, length, wide);
            return;
        }
    }
    // Latin-1 bytes outside 0x80-0x9F are their own code points, whether R reads latin1 as
    // ISO 8859-1 or as Windows-1252; R's translation allocates per string, which cost a write
    // of 10^6 latin1 strings five times one of UTF-8 strings.
    if (charsxp != NA_STRING && Rf_getCharCE(charsxp) == CE_LATIN1) {
        const char* text = CHAR(charsxp);
        const size_t length = static_cast<size_t>(LENGTH(charsxp));
        if (isDirectLatin1(text, length)) {
            wide.resize(length);
            for (size_t i = 0; i < length; ++i)
                wide[i] = static_cast<wchar_t>(static_cast<unsigned char>(text[i]));
            return;
        }
    }
    const std::string utf8 = charsxpToUtf8(charsxp);
    Vorpa::utf8ToWideInto(utf8.data(), utf8.size(), wide);
}

SEXP utf8ToCharsxp(const std::string& text) {
    return Rf_mkCharLenCE(text.data(), static_cast<int>(text.size()), CE_UTF8);
}

SEXP wideToCharsxp(const wchar_t* text, size_t length) {
    // One buffer for all conversions: a read makes a string per value.
    static std::string utf8;
    Vorpa::wideToUtf8Into(text, length, utf8);
    return utf8ToCharsxp(utf8);
}

SEXP wideToCharsxp(const std::wstring& text) { return wideToCharsxp(text.data(), text.size()); }

std::string shownText(SEXP charsxp) {
    constexpr int ShownBytes = static_cast<int>(Vorpa::MessageTextBytes);
    const int length = LENGTH(charsxp);
    std::string shown = "\"";
    const char* text = CHAR(charsxp);
    for (int i = 0; i < std::min(length, ShownBytes); ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c >= 0x20 && c < 0x7f && c != '"' && c != '\\') {
            shown.push_back(static_cast<char>(c));
        } else {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02x", c);
            shown += escaped;
        }
    }
    if (length > ShownBytes) return shown + "...\" (" + std::to_string(length) + " bytes)";
    return shown + "\"";
}

std::string writtenText(SEXP charsxp) {
    std::string text;
    try {
        text = charsxpToUtf8(charsxp);
        Vorpa::utf8ToWide(text.data(), text.size());
    } catch (const std::runtime_error&) {
        return shownText(charsxp);
    }
    const size_t length = text.size();
    if (length > Vorpa::MessageTextBytes) {
        size_t cut = Vorpa::MessageTextBytes;
        while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
        text.resize(cut);
    }
    std::string shown = "\"";
    for (const char byte : text) {
        const unsigned char c = static_cast<unsigned char>(byte);
        // Characters that print as nothing, or would end the quotes, are shown by their code.
        if (c < 0x20 || c == 0x7f || c == '"' || c == '\\') {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02x", c);
            shown += escaped;
        } else {
            shown.push_back(byte);
        }
    }
    if (text.size() < length) return shown + "...\" (" + std::to_string(length) + " bytes)";
    return shown + "\"";
}

namespace {
// What an argument is, for the message that refuses it.
std::string described(SEXP x) {
    if (x == R_NilValue) return "NULL";
    SEXP classes = Rf_getAttrib(x, R_ClassSymbol);
    if (TYPEOF(classes) == STRSXP && XLENGTH(classes) > 0 && STRING_ELT(classes, 0) != NA_STRING)
        return std::string("an object of class ") + CHAR(STRING_ELT(classes, 0));
    return std::string("a value of type ") + Rf_type2char(TYPEOF(x));
}
}  // namespace

// A missing value would otherwise arrive as the two letters NA and name whatever is called
// so: an identifier, a file.
WideTextParameter::WideTextParameter(SEXP x) {
    // Rcpp's message as it is (its std::string constructor would wrap it in "Not compatible").
    auto refuse = [](const std::string& message) {
        throw Rcpp::not_compatible("%s", message.c_str());
    };
    if (TYPEOF(x) != STRSXP) refuse("expecting a string, not " + described(x));
    if (Rf_xlength(x) != 1)
        refuse("expecting a single value, not " + std::to_string(Rf_xlength(x)) + " strings");
    if (STRING_ELT(x, 0) == NA_STRING) refuse("expecting a string, not NA");
    // A name or a path that cannot be read is shown, as the caller may not know which it was.
    try {
        m_Text = charsxpToWide(STRING_ELT(x, 0));
    } catch (const std::runtime_error& e) {
        refuse("Text " + shownText(STRING_ELT(x, 0)) + " cannot be read: " + e.what());
    }
}

}  // namespace R
