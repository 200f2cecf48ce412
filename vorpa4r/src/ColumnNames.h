// The column names a data frame gets: R's make.names(unique = TRUE) as R applies it in a
// UTF-8 locale, whatever the process locale is, so that a name means the same column in
// every session.
#ifndef VORPA4R_COLUMNNAMES_H
#define VORPA4R_COLUMNNAMES_H

#include <string>
#include <vector>

namespace R {

std::vector<std::wstring> dataFrameColumnNames(const std::vector<std::wstring>& names);

}  // namespace R

#endif
