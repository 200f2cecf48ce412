// Reading a project file.
#ifndef VORPA_SIM_PROJECT_READER_H
#define VORPA_SIM_PROJECT_READER_H

#include <memory>
#include <string>

#include "Project.h"

namespace vorpasim {

// Throws EngineError(ProjectFile) naming the file and what was wrong where: the line and
// column of a syntax fault, or the identifier and data row of a content fault.
std::unique_ptr<Project> readProject(const std::wstring& path);

}  // namespace vorpasim

#endif
