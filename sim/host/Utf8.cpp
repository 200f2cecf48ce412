#include "Utf8.h"

#include <iconv.h>

#include <cerrno>

namespace vorpahost {
namespace {

// One iconv descriptor for one conversion call.
class Iconv {
  public:
    Iconv(const char* to, const char* from) : m_Descriptor(iconv_open(to, from)) {
        if (m_Descriptor == reinterpret_cast<iconv_t>(-1))
            throw std::runtime_error(std::string("iconv cannot convert ") + from + " to " + to);
    }
    ~Iconv() { iconv_close(m_Descriptor); }
    Iconv(const Iconv&) = delete;
    Iconv& operator=(const Iconv&) = delete;

    // Converts all of [in, in + inLeft) and appends it to out. A sequence the conversion
    // cannot take is handed to onBad, which returns how many input bytes to skip after
    // appending what it wants; it may also throw.
    template <class Out, class OnBad>
    void run(const char* in, size_t inLeft, Out& out, OnBad onBad) {
        using Unit = typename Out::value_type;
        char buffer[4096];
        while (inLeft > 0) {
            char* next = buffer;
            size_t room = sizeof buffer;
            char* input = const_cast<char*>(in);
            const size_t result = iconv(m_Descriptor, &input, &inLeft, &next, &room);
            const int error = errno;
            in = input;
            out.append(reinterpret_cast<const Unit*>(buffer),
                       static_cast<size_t>(next - buffer) / sizeof(Unit));
            if (result != static_cast<size_t>(-1) || error == E2BIG) continue;
            const size_t skip = onBad(out);
            in += skip;
            inLeft -= skip;
        }
    }

  private:
    iconv_t m_Descriptor;
};

}  // namespace

std::wstring fromUtf8(const std::string& text) {
    static_assert(sizeof(wchar_t) == 4, "wide characters are UTF-32");
    std::wstring out;
    Iconv("UTF-32LE", "UTF-8").run(text.data(), text.size(), out, [](std::wstring&) -> size_t {
        throw NotUtf8();
    });
    return out;
}

std::string toUtf8(const std::wstring& text) {
    std::string out;
    Iconv("UTF-8", "UTF-32LE")
        .run(reinterpret_cast<const char*>(text.data()), text.size() * sizeof(wchar_t), out,
             [](std::string& converted) -> size_t {
                 converted += "\xEF\xBF\xBD";
                 return sizeof(wchar_t);
             });
    return out;
}

}  // namespace vorpahost
