/*
 * Maps a CharSet to the charset name with which ConverterPair opens its converters.
 */
#include "vorpaifc/iVorpaAdapter.h"

namespace vorpaifc_2_11 {

std::string CharSetName(CharSet charSet) {
    switch (charSet) {
        case CharSet::UTF8:
            return "UTF8";
        case CharSet::UTF32LE:
            return "UTF32LE";  // wchar_t: 4 bytes, UTF-32 in memory
        case CharSet::Locale: {
            std::string name;
            Common::CharSetConverter::getCurrentLocaleCharSet(name);
            return name;
        }
        // Flavours with converters name no None, so ConverterPair never gets here.
        case CharSet::None:
            break;
    }
    return std::string();
}

}  // namespace vorpaifc_2_11
