#pragma once

#include <iconv.h>

#include <cstddef>
#include <stdexcept>
#include <string>

namespace Common {

// Owns one iconv conversion descriptor. The conversion state lives in the descriptor and carries
// over from one `convert` call to the next until `flush` or `reset`, so one converter serves one
// thread at a time.
class CharSetConverter {
  public:
    enum ConvertResult {
        Complete = 0,    // no input left
        InputLeft = 1,   // iconv succeeded but stopped early: callers treat this as malformed input
        OutputFull = 2,  // E2BIG: the pointers and counts show how far it got
    };

    class Exception : public std::runtime_error {
      public:
        explicit Exception(const char* message);
    };

    // iconv's EINVAL: an incomplete multi-byte sequence at the end of the input.
    class MalformedCharacterException : public Exception {
      public:
        MalformedCharacterException();
    };

    // iconv's EILSEQ: the input holds a character the target set cannot represent (or an
    // invalid sequence).
    class UnmappableCharacterException : public Exception {
      public:
        UnmappableCharacterException();
    };

    class SystemException : public Exception {
      public:
        explicit SystemException(int errorNumber);
        virtual int errNo() const;

      private:
        int m_ErrNo;
    };

    CharSetConverter();
    virtual ~CharSetConverter();
    CharSetConverter(const CharSetConverter&) = delete;
    CharSetConverter& operator=(const CharSetConverter&) = delete;

    // Closes any descriptor held, then opens one for from -> to. A name iconv does not know, or a
    // null name, gives false and leaves the converter closed.
    bool open(const char* from, const char* to);
    // The names must be one byte per character in the current locale; otherwise SystemException.
    bool open(const wchar_t* from, const wchar_t* to);
    void close();
    bool isOpen() const;

    // One iconv call; the references advance exactly as iconv advances them, also when it throws.
    // On a closed converter these throw Exception ("character-set converter is not open").
    ConvertResult convert(const char*& in, size_t& inLeft, char*& out, size_t& outLeft);
    // Writes the bytes that return the output to its initial shift state.
    ConvertResult flush(char*& out, size_t& outLeft);
    // Returns the descriptor to its initial state without writing anything.
    ConvertResult reset();

    // Whole-string conversions. The output starts at sizeFactor times the input length in
    // characters (or the input length for the wide output) and doubles while iconv reports it
    // full. They replace `out`. On an exception the converter is returned to its initial state
    // and `out` holds the part converted so far, followed by NUL fill.
    void convert(const std::string& in, std::string& out, double sizeFactor);
    // The bytes of `in`, 4 per character in memory order: open the converter from a 4-byte
    // wide encoding ("UTF32LE").
    void convert(const std::wstring& in, std::string& out, double sizeFactor);
    // To 4-byte wide characters: open the converter to "UTF32LE".
    void convert(const std::string& in, std::wstring& out);

    // The loop behind the whole-string conversions, for callers with other input types: converts
    // `inputBytes` bytes and flushes, into `out` (std::string or std::wstring) sized first to
    // `firstUnits` and doubled while iconv reports it full; the same failure contract.
    template <class OutString>
    void convertGrowing(const char* input, size_t inputBytes, OutString& out, size_t firstUnits);

    // The character set of the current locale: the LC_CTYPE locale name's codeset, else that of
    // "LANG", else nl_langinfo(CODESET). Always finds one and returns true.
    static bool getCurrentLocaleCharSet(std::string& charset);
    // Parses language_territory.codeset@modifier. False (charset unchanged) when there is no
    // codeset part.
    static bool getCharSetFromLocaleName(const char* localeName, std::string& charset);
    static bool getActiveCharSetFromSystem(std::string& charset);

  private:
    void requireOpen() const;
    ConvertResult callIconv(char** in, size_t* inLeft, char** out, size_t* outLeft);

    iconv_t m_Descriptor;
};

}  // namespace Common
