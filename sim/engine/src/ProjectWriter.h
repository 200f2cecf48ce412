// Writing a project's current data back in the project file format.
#ifndef VORPA_SIM_PROJECT_WRITER_H
#define VORPA_SIM_PROJECT_WRITER_H

#include <string>

#include "Project.h"

namespace vorpasim {

// Throws EngineError(ProjectFile) naming the file when it cannot be written; the file is then
// as it was before.
void writeProject(const Project& project, const std::wstring& path);

}  // namespace vorpasim

#endif
